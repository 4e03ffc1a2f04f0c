// The text form of the settings file. An INI file in the layout QSettings uses (root values
// under [General], one section per top-level group, deeper groups as "Sub\Name" keys), with
// one difference that matters for files people write by hand: a value is the rest of its
// line, taken as it stands. Commas, semicolons, '#', backslashes and inner spaces are part of
// the value; only a value wrapped in double quotes is unescaped (\\ \" \n \t \r \xHH), which
// is also how values with leading or trailing blanks are written.
#pragma once

#include <QByteArray>
#include <QSettings>

namespace platform::ini {

// Parses the file's bytes (UTF-8, an optional byte-order mark) into "group/sub/name" keys.
// Lines that are neither a section, nor a "name=value" pair, nor a comment are skipped.
QSettings::SettingsMap Parse(const QByteArray& text);
// The file's bytes for `map`; Parse(Write(map)) gives `map` back for any string values.
QByteArray Write(const QSettings::SettingsMap& map);

// The QSettings format registered under the extension "ini".
QSettings::Format Format();

}  // namespace platform::ini
