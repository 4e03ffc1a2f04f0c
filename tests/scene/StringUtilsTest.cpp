// Formatting into wide text and path extensions.
#include <gtest/gtest.h>

#include "scene/util/StringUtils.h"

namespace {

TEST(StringUtils, FormatString) {
  zqk_string out = u"old";
  FormatString(out, "File%.3d", 7);
  EXPECT_EQ(out, u"File007");
  FormatString(out, "%s-%d", "Glimvane", -1);
  EXPECT_EQ(out, u"Glimvane--1");
  FormatString(out, "%s", "gr\xC3\xBC\xC3\x9F");  // UTF-8 arguments become UTF-16
  EXPECT_EQ(out, u"gr\u00FC\u00DF");
  const char* null_format = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  FormatString(out, null_format);
#pragma GCC diagnostic pop
  EXPECT_TRUE(out.empty());
  out = u"old";
  FormatString(out, "%s", "");  // nothing formatted: empty
  EXPECT_TRUE(out.empty());
}

TEST(StringUtils, ExtensionOf) {
  struct Case {
    const char16_t* path;
    const char16_t* extension;
  } cases[] = {
      {u"scene.zeq", u".zeq"},
      {u"C:\\Scenes\\Autumn.ZEQ", u".zeq"},
      {u"/home/u/my.scenes/noext", u".scenes/noext"},  // the last dot wins, folder or not
      {u"noext", u""},
      {u"archive.tar.GZ", u".gz"},
      {u"trailing.", u"."},
      {u"\u00C4.\u00C4B", u".\u00C4b"},  // only A to Z are lowered
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionOf(c.path), c.extension);
}

}  // namespace
