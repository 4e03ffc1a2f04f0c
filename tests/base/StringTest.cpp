#include "base/String.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  zqk_string utf16;
};

class Utf8Conversion : public ::testing::TestWithParam<Utf8Case> {};

// Valid text converts both ways unchanged.
TEST_P(Utf8Conversion, RoundTripsBothWays) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(base::FromUtf8(c.utf8), c.utf16);
  EXPECT_EQ(base::ToUtf8(c.utf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Conversion,
    ::testing::Values(Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "Slide 0", u"Slide 0"},
                      Utf8Case{"two_byte", "caf\xC3\xA9", u"caf\u00E9"},
                      Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20AC"},
                      Utf8Case{"surrogate_pair", "\xF0\x9F\x8E\x86", u"\U0001F386"},
                      Utf8Case{"embedded_nul", std::string("a\0b", 3), zqk_string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadUtf8Case {
  const char* name;
  std::string utf8;
  zqk_string expected;
};

class BadUtf8 : public ::testing::TestWithParam<BadUtf8Case> {};

// Malformed input never fails: each bad sequence becomes one U+FFFD and decoding resumes.
TEST_P(BadUtf8, BecomesReplacementCharacters) {
  EXPECT_EQ(base::FromUtf8(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadUtf8,
    ::testing::Values(BadUtf8Case{"lone_continuation", "a\x80z", u"a\uFFFDz"},
                      BadUtf8Case{"overlong_nul", "\xC0\x80", u"\uFFFD\uFFFD"},
                      BadUtf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      BadUtf8Case{"above_10ffff", "\xF4\x90\x80\x80",
                                  u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      BadUtf8Case{"truncated_tail", "ok\xE2\x82", u"ok\uFFFD"},
                      BadUtf8Case{"cut_then_ascii", "\xE2\x82x", u"\uFFFDx"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacementCharacters) {
  const zqk_string lone_high = {u'a', char16_t(0xD800), u'b'};
  const zqk_string lone_low = {char16_t(0xDC00)};
  EXPECT_EQ(base::ToUtf8(lone_high), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(base::ToUtf8(lone_low), "\xEF\xBF\xBD");
}

// Lengths and order are in UTF-16 code units: a character outside the BMP counts two and sorts
// by its high surrogate (below U+E000).
TEST(ZqkString, LengthAndOrderAreInUtf16Units) {
  const zqk_string astral = u"\U0001F386";
  EXPECT_EQ(astral.size(), 2u);
  EXPECT_LT(astral, zqk_string(u"\uE000"));
}

TEST(ZqkString, CutAtNulAndAsciiLower) {
  EXPECT_EQ(base::CutAtNul(zqk_string(u"ab\0cd", 5)), u"ab");
  EXPECT_EQ(base::CutAtNul(u"none"), u"none");
  EXPECT_EQ(base::AsciiLower(u".ZEQ \u00C9"), u".zeq \u00C9");
}

}  // namespace
