// assetgen: makes our own resources from code (pictures, picture packs and small meshes as
// text X files), one command per resource, on Qt's offscreen platform (no display needed).
//
//   assetgen --list                 the commands, their files and what they make
//   assetgen NAME OUT               runs one command, writing OUT
//   assetgen --write ROOT [NAME]... runs commands (all by default) into their files under ROOT
//   assetgen --check ROOT [NAME]... exit 1 unless the checked-in files hold what the commands
//                                   make (pixels compared, not file bytes)
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tools/assetgen/AssetCommands.h"
#include "tools/assetgen/TextPictures.h"

namespace {

using assetgen::Command;

const Command* Find(const std::string& name) {
  for (const Command& c : assetgen::Commands())
    if (name == c.name) return &c;
  return nullptr;
}

bool Write(const Command& c, const QString& path) {
  if (c.makeText != nullptr) {
    QFile file(path);
    const std::string text = c.makeText();
    if (file.open(QIODevice::WriteOnly) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
      return true;
  } else if (c.make().save(path, "PNG")) {
    return true;
  }
  std::fprintf(stderr, "assetgen: %s: cannot write %s\n", c.name, qPrintable(path));
  return false;
}

bool Check(const Command& c, const QString& path) {
  if (c.makeText != nullptr) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll().toStdString() == c.makeText()) return true;
    std::fprintf(stderr, "assetgen: %s: %s is missing or differs from what the command makes\n",
                 c.name, qPrintable(path));
    return false;
  }
  const QImage stored(path);
  if (stored.isNull()) {
    std::fprintf(stderr, "assetgen: %s: cannot read %s\n", c.name, qPrintable(path));
    return false;
  }
  const QImage made = c.make();
  if (stored.convertToFormat(made.format()) == made) return true;
  std::fprintf(stderr, "assetgen: %s: %s differs from what the command makes\n", c.name,
               qPrintable(path));
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: assetgen --list | NAME OUT | --write ROOT [NAME]... | --check ROOT "
               "[NAME]...\n"
               "       assetgen text OUT TEXT [FACE [SIZE [WEIGHT [ITALIC [AARRGGBB]]]]]\n");
  return 2;
}

// `text OUT TEXT [FACE [SIZE [WEIGHT [ITALIC [AARRGGBB]]]]]`: one line of text as a picture.
int Text(const std::vector<std::string>& args) {
  assetgen::TextStyle style;
  try {
    if (args.size() > 3) style.face = QString::fromStdString(args[3]);
    if (args.size() > 4) style.size = std::stoi(args[4]);
    if (args.size() > 5) style.weight = std::stoi(args[5]);
    if (args.size() > 6) style.italic = std::stoi(args[6]) != 0;
    if (args.size() > 7) style.color = static_cast<QRgb>(std::stoul(args[7], nullptr, 16));
  } catch (const std::exception&) {
    return Usage();
  }
  if (args.size() > 8 || style.size == 0) return Usage();
  const QImage image = assetgen::TextPicture(QString::fromStdString(args[2]), style);
  if (image.isNull()) {
    std::fprintf(stderr, "assetgen: text: no font for face %s\n", qPrintable(style.face));
    return 1;
  }
  if (image.save(QString::fromStdString(args[1]), "PNG")) return 0;
  std::fprintf(stderr, "assetgen: text: cannot write %s\n", args[1].c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--list") {
    for (const Command& c : assetgen::Commands()) std::printf("%s\t%s\t%s\n", c.name, c.output, c.what);
    return 0;
  }
  if (args.size() >= 2 && (args[0] == "--write" || args[0] == "--check")) {
    std::vector<const Command*> chosen;
    for (size_t i = 2; i < args.size(); ++i) {
      const Command* c = Find(args[i]);
      if (c == nullptr) {
        std::fprintf(stderr, "assetgen: unknown command %s\n", args[i].c_str());
        return 2;
      }
      chosen.push_back(c);
    }
    if (chosen.empty())
      for (const Command& c : assetgen::Commands()) chosen.push_back(&c);
    bool ok = true;
    for (const Command* c : chosen) {
      const QString path = QString::fromStdString(args[1] + "/" + c->output);
      ok = (args[0] == "--write" ? Write(*c, path) : Check(*c, path)) && ok;
    }
    return ok ? 0 : 1;
  }
  if (args.size() >= 3 && args[0] == "text") return Text(args);
  if (args.size() == 2) {
    const Command* c = Find(args[0]);
    if (c == nullptr) return Usage();
    return Write(*c, QString::fromStdString(args[1])) ? 0 : 1;
  }
  return Usage();
}
