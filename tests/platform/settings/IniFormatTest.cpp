// The settings file's text form: what people write by hand, what QSettings writes, and
// round trips of awkward values.
#include "platform/settings/IniFormat.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/settings/SettingsFile.h"

namespace {

using platform::ini::Parse;
using platform::ini::Write;

TEST(IniFormat, HandWrittenValuesAreTakenAsTheyStand) {
  const QByteArray text =
      "\xEF\xBB\xBF"
      "; a comment\r\n"
      "# another\n"
      "SleepTime = 3\n"
      "\"Icon smoothing\"=1\n"
      "[Monitor0]\n"
      "PlayList\\File000=/home/u/My Scenes/a,b.zeq\n"
      "PlayList\\File001=/home/u/a, b ,c.zeq\n"
      "PlayList\\File002=/p/q;r#s.zeq\n"
      "PlayList\\File003=C:\\dir\\x.zeq\n"
      "PlayList\\File004=\"  lead and trail  \"\n"
      "PlayList\\File005=\"quoted \\\"inner\\\" \\\\ back\"\n"
      "wallpaper=   /home/u/sea waves.zeq   \n"
      "not a pair\n"
      "=no name\n"
      "[Monitor1/PlayList]\n"
      "File000=/m1.zeq\n"
      "[General]\n"
      "Lang=fr\n";
  const QSettings::SettingsMap map = Parse(text);
  const std::vector<std::pair<QString, QString>> expected = {
      {"SleepTime", "3"},
      {"\"Icon smoothing\"", "1"},
      {"Monitor0/PlayList/File000", "/home/u/My Scenes/a,b.zeq"},
      {"Monitor0/PlayList/File001", "/home/u/a, b ,c.zeq"},
      {"Monitor0/PlayList/File002", "/p/q;r#s.zeq"},
      {"Monitor0/PlayList/File003", "C:\\dir\\x.zeq"},
      {"Monitor0/PlayList/File004", "  lead and trail  "},
      {"Monitor0/PlayList/File005", "quoted \"inner\" \\ back"},
      {"Monitor0/wallpaper", "/home/u/sea waves.zeq"},
      {"Monitor1/PlayList/File000", "/m1.zeq"},
      {"Lang", "fr"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(map.contains(key)) << key.toStdString();
    EXPECT_EQ(map.value(key).toString(), value) << key.toStdString();
  }
  EXPECT_EQ(map.size(), static_cast<qsizetype>(expected.size()));
}

TEST(IniFormat, ReadsWhatQSettingsWrites) {
  // QSettings' own INI form: percent-encoded keys, quoted values with escapes, [%General].
  const QByteArray text =
      "[General]\n"
      "%22Icon%20smoothing%22=true\n"
      "\n"
      "[%General]\n"
      "x=1\n"
      "\n"
      "[Monitor0]\n"
      "PlayList\\File000=\"/a b/c,d\\\\e.zeq\"\n"
      "last_wallpaper=\"tab\\there\\x41\"\n";
  const QSettings::SettingsMap map = Parse(text);
  EXPECT_EQ(map.value("\"Icon smoothing\"").toString(), "true");
  EXPECT_EQ(map.value("General/x").toString(), "1");
  EXPECT_EQ(map.value("Monitor0/PlayList/File000").toString(), "/a b/c,d\\e.zeq");
  EXPECT_EQ(map.value("Monitor0/last_wallpaper").toString(), "tab\there\x41");
}

TEST(IniFormat, AwkwardValuesAndKeysSurviveARoundTrip) {
  const QStringList values = {
      "",
      "plain",
      "/home/u/My Scenes/a,b;c#d.zeq",
      "C:\\Users\\x\\new",
      "  leading",
      "trailing  ",
      "\"starts and ends with quotes\"",
      "\"only at the start",
      "line\nbreak\rand\ttab",
      "=equals=",
      "[brackets]",
      "; not a comment",
      QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE5\xA3\x81\xE7\xBA\xB8.zeq"),
  };
  QSettings::SettingsMap map;
  for (int i = 0; i < values.size(); ++i) {
    map.insert(QString("Monitor%1/PlayList/File%2").arg(i % 2).arg(i), values[i]);
  }
  map.insert("\"Icon smoothing\"", "1");
  map.insert("General/odd key=%", "x");
  map.insert("SleepTime", "2");
  const QSettings::SettingsMap back = Parse(Write(map));
  EXPECT_EQ(back.size(), map.size());
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    ASSERT_TRUE(back.contains(it.key())) << it.key().toStdString() << "\n"
                                         << Write(map).toStdString();
    EXPECT_EQ(back.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
  }
}

TEST(SettingsFile, WritesThroughAndSeesOtherWriters) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/Glimvane.ini").toStdString();
  {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Monitor0]\nPlayList\\File000=/a;b.zeq\nPlayList\\File001=/c.zeq\n");
  }
  platform::SettingsFile file(path);
  EXPECT_EQ(file.Read("Monitor0/PlayList", "File000"), "/a;b.zeq");
  EXPECT_EQ(file.Read("Monitor0", "missing"), std::nullopt);
  EXPECT_EQ(file.CountValues("Monitor0/PlayList"), 2u);
  EXPECT_EQ(file.CountValues("Monitor0"), 0u) << "a subgroup is not a value";
  EXPECT_TRUE(file.Write("Monitor0", "Mute", "0"));

  platform::SettingsFile other(path);
  EXPECT_EQ(other.Read("Monitor0", "Mute"), "0") << "written through at once";
  EXPECT_EQ(other.Read("Monitor0/PlayList", "File000"), "/a;b.zeq") << "kept on rewrite";
  EXPECT_TRUE(other.Write("Monitor0", "Mute", "1"));
  file.Reload();
  EXPECT_EQ(file.Read("Monitor0", "Mute"), "1");
}

TEST(SettingsFile, UserFileIsNamedAfterOrganisationAndApplication) {
  const std::string path = platform::SettingsFile::DefaultPath();
  EXPECT_NE(path.find("/Tessavo/Glimvane.ini"), std::string::npos) << path;
}

}  // namespace
