// Reader and writer of the settings file's text (see IniFormat.h for the rules).
#include "platform/settings/IniFormat.h"

#include <QIODevice>
#include <QStringList>

namespace platform::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray Trimmed(QByteArray text) {
  int begin = 0, end = static_cast<int>(text.size());
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && (IsBlank(text[end - 1]) || text[end - 1] == '\r')) --end;
  return text.mid(begin, end - begin);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%22Icon%20smoothing%22" -> "\"Icon smoothing\""; a '%' not followed by two hex digits
// stays as it is. '\' separates groups like '/'.
QString DecodeKey(const QByteArray& raw) {
  QByteArray out;
  for (int i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '%' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 &&
        HexDigit(raw[i + 2]) >= 0) {
      out.append(static_cast<char>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2])));
      i += 2;
    } else if (c == '\\') {
      out.append('/');
    } else {
      out.append(c);
    }
  }
  return QString::fromUtf8(out);
}

// Characters that would change how a key line reads back are written as %XX.
QByteArray EncodeKeySegment(const QString& segment) {
  const QByteArray utf8 = segment.toUtf8();
  QByteArray out;
  for (int i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const bool edge_blank = (c == ' ' || c == '\t') && (i == 0 || i == utf8.size() - 1);
    const bool special = c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' ||
                         c == ']' || c == '\\' || c == '/' || (i == 0 && (c == ';' || c == '#'));
    if (special || edge_blank) {
      static const char kHex[] = "0123456789ABCDEF";
      out.append('%').append(kHex[c >> 4]).append(kHex[c & 15]);
    } else {
      out.append(static_cast<char>(c));
    }
  }
  return out;
}

// A value wrapped in double quotes, unescaped; false when `raw` is not one quoted string.
bool Unquote(const QByteArray& raw, QByteArray& out) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return false;
  out.clear();
  for (int i = 1; i < raw.size() - 1; ++i) {
    char c = raw[i];
    if (c == '"') return false;  // `"a", "b"` and the like: not a single quoted string
    if (c != '\\') {
      out.append(c);
      continue;
    }
    if (++i >= raw.size() - 1) return false;  // a lone backslash before the closing quote
    c = raw[i];
    switch (c) {
      case 'n': out.append('\n'); break;
      case 't': out.append('\t'); break;
      case 'r': out.append('\r'); break;
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && i + 1 < raw.size() - 1 && HexDigit(raw[i + 1]) >= 0) {
          value = value * 16 + HexDigit(raw[++i]);
          ++digits;
        }
        if (digits == 0) return false;
        out.append(static_cast<char>(value));
        break;
      }
      default: out.append(c); break;  // \\ \" and any other escaped character
    }
  }
  return true;
}

bool NeedsQuotes(const QByteArray& value) {
  if (value.isEmpty()) return false;
  if (IsBlank(value.front()) || IsBlank(value.back())) return true;
  if (value.front() == '"' && value.back() == '"' && value.size() >= 2) return true;
  for (char c : value) {
    if (c == '\n' || c == '\r' || c == '\t') return true;
  }
  return false;
}

QByteArray Quote(const QByteArray& value) {
  QByteArray out("\"");
  for (char c : value) {
    switch (c) {
      case '\\': out.append("\\\\"); break;
      case '"': out.append("\\\""); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: out.append(c); break;
    }
  }
  return out.append('"');
}

QString ValueText(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? "1" : "0";
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(", ");
  return value.toString();
}

bool ReadDevice(QIODevice& device, QSettings::SettingsMap& map) {
  map = Parse(device.readAll());
  return true;
}

bool WriteDevice(QIODevice& device, const QSettings::SettingsMap& map) {
  const QByteArray text = Write(map);
  return device.write(text) == text.size();
}

}  // namespace

QSettings::SettingsMap Parse(const QByteArray& input) {
  QSettings::SettingsMap map;
  QByteArray text = input;
  if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
  QString section;  // "" for [General] and before any section
  for (const QByteArray& raw_line : text.split('\n')) {
    const QByteArray line = Trimmed(raw_line);
    if (line.isEmpty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const int close = static_cast<int>(line.lastIndexOf(']'));
      if (close < 1) continue;
      const QByteArray name = Trimmed(line.mid(1, close - 1));
      if (name == "General") {
        section.clear();
      } else if (name == "%General") {
        section = "General";
      } else {
        section = DecodeKey(name);
      }
      while (section.endsWith('/')) section.chop(1);
      continue;
    }
    const int equals = static_cast<int>(line.indexOf('='));
    if (equals <= 0) continue;
    const QString name = DecodeKey(Trimmed(line.left(equals)));
    if (name.isEmpty()) continue;
    const QByteArray raw_value = Trimmed(line.mid(equals + 1));
    QByteArray value;
    if (!Unquote(raw_value, value)) value = raw_value;
    const QString key = section.isEmpty() ? name : section + '/' + name;
    map.insert(key, QString::fromUtf8(value));
  }
  return map;
}

QByteArray Write(const QSettings::SettingsMap& map) {
  // Root values first under [General], then one section per top-level group, in key order.
  QByteArray root, sections, current;
  QString open_section;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    QStringList parts = it.key().split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) continue;
    const QString name_part = parts.takeLast();
    const QString section = parts.isEmpty() ? QString() : parts.takeFirst();
    QByteArray key;
    for (const QString& group : parts) key.append(EncodeKeySegment(group)).append('\\');
    key.append(EncodeKeySegment(name_part));
    QByteArray value = ValueText(it.value()).toUtf8();
    if (NeedsQuotes(value)) value = Quote(value);
    const QByteArray line = key + '=' + value + '\n';
    if (section.isEmpty()) {
      root.append(line);
      continue;
    }
    if (section != open_section) {
      if (!sections.isEmpty()) sections.append('\n');
      // A group literally named "General" is written as [%General], as QSettings does.
      sections.append('[')
          .append(section == "General" ? QByteArray("%General") : EncodeKeySegment(section))
          .append("]\n");
      open_section = section;
    }
    sections.append(line);
  }
  QByteArray out;
  if (!root.isEmpty()) out.append("[General]\n").append(root);
  if (!root.isEmpty() && !sections.isEmpty()) out.append('\n');
  out.append(sections);
  return out;
}

QSettings::Format Format() {
  static const QSettings::Format format =
      QSettings::registerFormat("ini", ReadDevice, WriteDevice, Qt::CaseSensitive);
  return format;
}

}  // namespace platform::ini
