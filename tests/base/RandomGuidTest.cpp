#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/Guid.h"
#include "base/Random.h"

namespace {

// The numbers scenes were authored against (the classic C-library stream).
TEST(Rand, PinnedSequences) {
  struct Case {
    uint32_t seed;
    std::vector<int> first;
  };
  const Case cases[] = {{1, {41, 18467, 6334, 26500, 19169, 15724}},
                        {0, {38, 7719, 21238, 2437}},
                        {12345, {7584, 19164, 25795, 22125}}};
  for (const Case& c : cases) {
    base::SRand(c.seed);
    std::vector<int> got;
    for (size_t i = 0; i < c.first.size(); ++i) got.push_back(base::Rand());
    EXPECT_EQ(got, c.first) << "seed " << c.seed;
  }
}

// A private stream gives the process stream's numbers for the same seed and leaves the process
// stream where it was.
TEST(LcgStream, MatchesTheProcessStreamWithoutMovingIt) {
  for (const uint32_t seed : {1u, 0u, 12345u, 0xFFFFFFFFu}) {
    base::SRand(seed);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i) expected.push_back(base::Rand());

    base::SRand(77);
    const int next_of_process = base::Rand();
    base::SRand(77);
    base::LcgStream stream(seed);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(stream.Next());
    EXPECT_EQ(got, expected) << "seed " << seed;
    EXPECT_EQ(base::Rand(), next_of_process) << "the process stream moved";

    stream.Seed(seed);
    EXPECT_EQ(stream.Next(), expected[0]);
  }
  base::LcgStream unit(1);
  EXPECT_FLOAT_EQ(unit.NextUnit(), 41.0f / 32767.0f);
}

TEST(Rand, StaysInRange) {
  base::SRand(7);
  for (int i = 0; i < 100000; ++i) {
    const int r = base::Rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, base::kRandMax);
  }
}

TEST(GuidText, FormatsBracedUpperCaseFromTheFields) {
  base::Guid g;
  g.data1 = 0x0123ABCD;
  g.data2 = 0x4567;
  g.data3 = 0x89EF;
  const uint8_t tail[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  std::copy(tail, tail + 8, g.data4);
  EXPECT_EQ(base::GuidToString(g), u"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  EXPECT_EQ(base::GuidFromString(u"{0123abcd-4567-89ef-fedc-ba9876543210}"), g);
}

TEST(GuidText, TextThatDoesNotParseGivesTheZeroId) {
  const char16_t* bad[] = {
      u"",
      u"0123ABCD-4567-89EF-FEDC-BA9876543210",     // no braces
      u"{0123ABCD-4567-89EF-FEDC-BA987654321}",    // one digit short
      u"{0123ABCD-4567-89EF-FEDC-BA98765432100}",  // one too many
      u"{0123ABCD_4567-89EF-FEDC-BA9876543210}",   // wrong separator
      u"{0123ABCG-4567-89EF-FEDC-BA9876543210}",   // not hex
      u"{+123ABCD-4567-89EF-FEDC-BA9876543210}",
  };
  for (const char16_t* text : bad) {
    EXPECT_TRUE(base::GuidFromString(text).IsZero()) << base::ToUtf8(text);
    base::Guid kept = base::NewGuid();
    const base::Guid before = kept;
    EXPECT_FALSE(base::ParseGuid(text, kept));
    EXPECT_EQ(kept, before);
  }
}

// The tables are ordered by the 16 stored bytes, data1 little-endian first: 0x00000100 sorts
// before 0x00000001 because its first byte is 00.
TEST(GuidOrder, IsTheOrderOfTheStoredBytes) {
  const base::Guid one = base::GuidFromString(u"{00000001-0000-0000-0000-000000000000}");
  const base::Guid big = base::GuidFromString(u"{00000100-0000-0000-0000-000000000000}");
  EXPECT_LT(big, one);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&one);
  EXPECT_EQ(bytes[0], 1);
  const base::Guid tail = base::GuidFromString(u"{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&tail)[15], 1);
}

TEST(GuidNew, RandomVersion4IdsThatRoundTripThroughText) {
  std::set<base::Guid> seen;
  for (int i = 0; i < 1000; ++i) {
    const base::Guid g = base::NewGuid();
    EXPECT_EQ(g.data3 >> 12, 4);
    EXPECT_EQ(base::GuidFromString(base::GuidToString(g)), g);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
