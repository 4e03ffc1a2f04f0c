// The strip geometry every line shares: the taper envelope, colour packing, the three quad
// writers (vertex order, miter, the miter's limit across the point's direction, a zero-length
// segment), and the exchange of the two appearances of old records.
#include <gtest/gtest.h>

#include <cmath>

#include "particle_effects/lines/LineStrip.h"
#include "particles/system/ZQK_ParticleAppearance.h"

namespace {

// The four arguments are percentages of the line's length or of full strength, and SetValue also
// derives the fraction the envelope works with, so 25 means t = 0.25.
ZQK_TaperParams Taper(unsigned rise, unsigned fall, unsigned start, unsigned end) {
  ZQK_TaperParams t;
  t.riseEnd.SetValue(rise);
  t.fallStart.SetValue(fall);
  t.startLevel.SetValue(start);
  t.endLevel.SetValue(end);
  return t;
}

// SetEdges comes last because the edges are derived from the position and direction: half a width
// to either side, across the direction. The quad writers start from these edges of the previous
// point.
ZQK_StripPoint Point(base::Vec3 at, base::Vec3 direction, float half) {
  ZQK_StripPoint p;
  p.position = at;
  p.direction = direction;
  SetEdges(p, half);
  return p;
}

TEST(TaperEnvelope, RiseFallAndLevels) {
  const struct {
    const char* name;
    ZQK_TaperParams taper;
    float t, expected;
  } cases[] = {
      {"defaults_start", Taper(0, 100, 0, 0), 0.0f, 1.0f},
      {"defaults_end", Taper(0, 100, 0, 0), 1.0f, 1.0f},
      {"rise_from_zero", Taper(25, 100, 0, 0), 0.0f, 0.0f},
      {"rise_half_way", Taper(25, 100, 0, 0), 0.125f, 0.5f},
      {"rise_done", Taper(25, 100, 0, 0), 0.25f, 1.0f},
      {"rise_from_level", Taper(50, 100, 20, 0), 0.25f, 0.6f},
      {"fall_half_way", Taper(0, 50, 0, 0), 0.75f, 0.5f},
      {"fall_to_level", Taper(0, 50, 0, 40), 1.0f, 0.4f},
      {"past_full_fall_keeps_end_level", Taper(0, 100, 0, 30), 1.5f, 0.3f},
  };
  // For rise_from_level, t = 0.25 is half of the rise to 0.5, so the level is 0.2 + 0.8 * 0.5 =
  // 0.6. A fall starting at 100 has no length: t = 1 still gives 1, and only a t beyond it gives
  // the end level.
  for (const auto& c : cases) EXPECT_NEAR(TaperEnvelope(c.taper, c.t), c.expected, 1e-6f) << c.name;
}

TEST(StripColor, ChannelsClampAndRound) {
  const float a[4] = {1.2f, -0.1f, 0.5f, 1.0f};
  // Input order is red, green, blue, alpha, while the packed value has alpha in the top byte. 0.5
  // * 255 = 127.5 rounds up to 0x80.
  EXPECT_EQ(PackStripColor(a), 0xFFFF0080u);
  const float b[4] = {NAN, 0.0f, 1.0f, 0.5f};
  // NaN has to end up as 0, since it fails ordinary range comparisons.
  EXPECT_EQ(PackStripColor(b), 0x800000FFu);
  // An empty colour list reads as white.
  ZQK_ParticleAppearance look;
  look.colors.colors.value.clear();
  float c[4] = {};
  StripColor(look, 255.0f, c);
  EXPECT_EQ(PackStripColor(c), 0xFFFFFFFFu);
}

TEST(QuadWriters, MitredQuadOrderAndWidth) {
  const ZQK_StripPoint p = Point({0, 0, 0}, {1, 0, 0}, 5.0f);
  ZQK_StripPoint c;
  c.position = {10, 0, 0};
  c.direction = {1, 0, 0};
  c.v = 2.0f;
  DX_V::PCT q[4];
  WriteMitredQuad(q, p, 10.0f, c);
  EXPECT_EQ(c.edgesReady, 1.0f);
  // Columns are x, y, u, v. Rows alternate c and p, first along edge A (u = 1), then along edge B
  // (u = 0); width 10 puts the edges 5 to each side.
  const float expected[4][4] = {{10, 5, 1, 2}, {0, 5, 1, 0}, {10, -5, 0, 2}, {0, -5, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(q[i].u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(q[i].v, expected[i][3]) << i;
  }
  // A segment arriving at 60 degrees to the point's direction widens by 1 / sqrt(1 - d^2).
  ZQK_StripPoint turned;
  turned.position = {5, 5 * std::sqrt(3.0f), 0};
  turned.direction = {1, 0, 0};
  WriteMitredQuad(q, p, 10.0f, turned);
  // The unit segment is (0.5, 0.866), so d^2 = 0.75 and the half width doubles from 5 to 10.
  EXPECT_NEAR(turned.edgeA.y - turned.position.y, 5.0f / std::sqrt(1.0f - 0.75f), 1e-4f);
}

TEST(QuadWriters, MiterAcrossThePointsDirectionIsHeld) {
  const ZQK_StripPoint p = Point({0, 0, 0}, {1, 0, 0}, 5.0f);
  // The first point makes 1 - d^2 exactly 0, a division by zero; the second makes it about 1e-6, a
  // finite widening of about 1000. Both must end at the limit.
  for (const base::Vec3 at : {base::Vec3{0, 10, 0}, base::Vec3{0.01f, 10, 0}}) {
    ZQK_StripPoint c;
    c.position = at;
    c.direction = {1, 0, 0};  // the segment runs straight across it
    DX_V::PCT q[4];
    WriteMitredQuad(q, p, 10.0f, c);
    EXPECT_TRUE(std::isfinite(c.edgeA.y));
    EXPECT_NEAR(c.edgeA.y - c.position.y, 5.0f * kMaxMiter, 1e-3f) << at.x;
  }
}

TEST(QuadWriters, ZeroLengthSegmentRepeatsThePreviousPoint) {
  ZQK_StripPoint p = Point({3, 4, 0}, {0, 1, 0}, 2.0f);
  p.v = 0.5f;
  for (int writer = 0; writer < 2; ++writer) {
    ZQK_StripPoint c;
    c.position = {3, 4, 0};
    c.v = 9.0f;
    DX_V::PCT q[4];
    if (writer == 0) {
      WriteMitredQuad(q, p, 4.0f, c);
    } else {
      WriteSegmentQuad(q, p, 4.0f, c);
    }
    // The 9 set beforehand is overwritten: with no distance covered, the texture coordinate stays
    // at P's.
    EXPECT_EQ(c.v, 0.5f) << writer;
    EXPECT_FLOAT_EQ(q[0].x, q[1].x) << writer;  // degenerate: both ends at P's edges
    EXPECT_FLOAT_EQ(q[2].y, q[3].y) << writer;
  }
}

TEST(QuadWriters, SegmentAndSquareQuads) {
  const ZQK_StripPoint p = Point({0, 0, 0}, {1, 0, 0}, 1.0f);
  ZQK_StripPoint c;
  c.position = {0, 10, 0};
  c.direction = {1, 0, 0};
  DX_V::PCT q[4];
  WriteSegmentQuad(q, p, 4.0f, c);  // the direction follows the segment: no miter
  EXPECT_FLOAT_EQ(c.direction.y, 1.0f);
  // Edge A lies at (-dy, dx) times the half width, so direction (0, 1) and width 4 give x = -2.
  EXPECT_FLOAT_EQ(c.edgeA.x, -2.0f);
  ZQK_StripPoint end;
  end.position = {5, 5, 0};
  end.direction = {0, 1, 0};
  // The segment arrives at 45 degrees, yet the given direction is kept and nothing is widened: 5 -
  // 3 = 2 and 5 + 3 = 8. A miter would have made the half width about 4.24.
  WriteSquareQuad(q, p, 6.0f, end);
  EXPECT_FLOAT_EQ(end.edgeA.x, 2.0f);
  EXPECT_FLOAT_EQ(end.edgeB.x, 8.0f);
}

TEST(Appearances, ExchangeSwapsTheirValues) {
  ZQK_ParticleAppearance a, b;
  a.size.SetValue(11);
  a.blendMode.SetValue(1);
  a.colors.colors.value = {0x112233};
  b.size.SetValue(22);
  b.glowMode.SetValue(2);
  b.opacityEnvelope.riseEnd.SetValue(40);
  // Each side sets fields the other leaves at their defaults, so a copy in just one direction
  // would fail the checks below.
  ExchangeAppearances(a, b);
  EXPECT_EQ(a.size.value, 22u);
  EXPECT_EQ(a.glowMode.value, 2);
  EXPECT_EQ(a.blendMode.value, 0);
  // The derived fraction must travel with the value, as no SetValue runs on a after the exchange.
  EXPECT_FLOAT_EQ(a.opacityEnvelope.riseEnd.result, 0.4f);
  EXPECT_EQ(b.size.value, 11u);
  EXPECT_EQ(b.blendMode.value, 1);
  EXPECT_EQ(b.colors.colors.value, std::vector<COLORREF>{0x112233});
  EXPECT_FLOAT_EQ(b.opacityEnvelope.riseEnd.result, 0.0f);
}

}  // namespace
