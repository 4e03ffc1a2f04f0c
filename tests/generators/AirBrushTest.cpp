// The air brushes: their records (every version, particles with more values than a particle
// holds, hostile counts), the glints' grow-and-shrink cycle with its head start and its
// degenerate cycle, the curtain's waves, the custom brush following its timeline, and clocks
// that move after a month as at start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "base/Random.h"
#include "generators/GenCommon.h"
#include "generators/VQ_AirBrush.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

// One brush particle at (1, 2, 3) with n values: component k is 10 + k (v3: and k + 5 is
// 20 + k).
Bytes Particle(int version, uint32_t n) {
  Bytes b = Cat({F32(1), F32(2), F32(3), U32(n)});
  for (uint32_t k = 0; k < n; ++k) {
    b = Cat({b, F32(10.0f + static_cast<float>(k))});
    if (version >= 3) b = Cat({b, F32(20.0f + static_cast<float>(k))});
  }
  return b;
}

Bytes Brush(int version, uint32_t n = 5) {
  if (version < 2)
    return Cat({Head("VQ_AirBrush", 1), U32(8), I32(1), F32(1), F32(2), F32(3), TexTail()});
  return Cat({Head("VQ_AirBrush", version), U32(8), U32(1), Particle(version, n), TexTail()});
}

// The current record of a brush of size 8 with one particle at (1, 2, 3) and components c.
Bytes BrushWritten(const float (&c)[10]) {
  Bytes b = Cat({Head("VQ_AirBrush", 3), U32(8), U32(1), F32(1), F32(2), F32(3), U32(5)});
  for (int k = 0; k < 5; ++k) b = Cat({b, F32(c[k]), F32(c[k + 5])});
  return Cat({b, TexTail()});
}

// A stand-in for the abstract brush.
class Brushy : public VQ_AirBrush {
 public:
  VQ_ParticleGenerator* Clone() const override { return new Brushy(*this); }
};

TEST(AirBrushRecords, EveryVersionReadsAndWritesTheCurrentOne) {
  const struct {
    const char* name;
    Bytes bytes;
    float c[10];
  } cases[] = {
      {"v1 positions only", Brush(1), {0, 1, 1, 0, 0, 1, 1, 1, 1, 1}},
      {"v2 five values, component 9 cleared", Brush(2), {10, 11, 12, 13, 14, 1, 1, 1, 1, 0}},
      {"v2 seven values fill 0..6", Brush(2, 7), {10, 11, 12, 13, 14, 15, 16, 1, 1, 0}},
      {"v2 twelve values keep 0..9", Brush(2, 12), {10, 11, 12, 13, 14, 15, 16, 17, 18, 0}},
      {"v3 pairs", Brush(3), {10, 11, 12, 13, 14, 20, 21, 22, 23, 24}},
      {"v3 seven pairs keep the first five", Brush(3, 7), {10, 11, 12, 13, 14, 20, 21, 22, 23, 24}},
  };
  for (const auto& c : cases) {
    auto g = ReadRecord<Brushy>(c.bytes);
    ASSERT_EQ(g->brush.size(), 1u) << c.name;
    EXPECT_EQ(g->size.value, 8u) << c.name;
    EXPECT_EQ(g->brush[0].position, (base::Vec3{1, 2, 3})) << c.name;
    EXPECT_EQ(g->brush[0].previous, (base::Vec3{0, 0, 0})) << c.name;
    for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(g->brush[0].c[k], c.c[k]) << c.name << " " << k;
    EXPECT_EQ(Written(*g), BrushWritten(c.c)) << c.name;
  }
}

TEST(AirBrushRecords, SubclassRecordsRoundTrip) {
  const Bytes bling_v2 = Cat({Head("VQ_Bling", 2), U32(50), U32(150), U32(50), U32(7), U32(30),
                              Brush(3)});
  auto bling = ReadRecord<VQ_Bling>(bling_v2);
  EXPECT_FLOAT_EQ(bling->shrinkTime.result, 1.5f);
  EXPECT_FLOAT_EQ(bling->growTime.result, 0.5f);
  EXPECT_FLOAT_EQ(bling->twinkleSpeed.result, 1.0f);
  EXPECT_FLOAT_EQ(bling->rotationSpeed.result, 0.14f);
  EXPECT_FLOAT_EQ(bling->minimumSize.result, 0.3f);
  EXPECT_EQ(Written(*bling), bling_v2);

  // Version 1 keeps the defaults of the last two fields.
  auto old = ReadRecord<VQ_Bling>(
      Cat({Head("VQ_Bling", 1), U32(50), U32(150), U32(50), Brush(3)}));
  EXPECT_EQ(Written(*old), Cat({Head("VQ_Bling", 2), U32(50), U32(150), U32(50), U32(1), U32(0),
                                Brush(3)}));

  const Bytes custom = Cat({Head("VQ_CustomAirBrush", 1), W("dab.png"), U64(9), U32(200),
                            Brush(3)});
  auto brush = ReadRecord<VQ_CustomAirBrush>(custom);
  EXPECT_EQ(brush->brushPicture.value.path, u"dab.png");
  EXPECT_FLOAT_EQ(brush->animationSpeed.result, 2.0f);
  EXPECT_EQ(Written(*brush), custom);

  const Bytes stars = Cat({Head("VQ_TwinklingStars", 1), U32(100), Brush(3)});
  auto twinkling = ReadRecord<VQ_TwinklingStars>(stars);
  EXPECT_FLOAT_EQ(twinkling->twinkleSpeed.result, 2.0f);
  EXPECT_EQ(Written(*twinkling), stars);

  Bytes aurora_bytes = Head("VQ_Aurora", 1);
  for (uint32_t v = 1; v <= 11; ++v) aurora_bytes = Cat({aurora_bytes, U32(v)});
  aurora_bytes = Cat({aurora_bytes, Brush(3)});
  auto aurora = ReadRecord<VQ_Aurora>(aurora_bytes);
  EXPECT_EQ(aurora->height.value, 1u);
  EXPECT_FLOAT_EQ(aurora->heightWave.speed.result, 0.06f);
  EXPECT_FLOAT_EQ(aurora->heightWave.amplitude.result, 0.03f);
  EXPECT_FLOAT_EQ(aurora->heightWave.wavelength.result, 5.0f);
  EXPECT_FLOAT_EQ(aurora->swayWave.amplitude.result, 9.0f);
  EXPECT_EQ(aurora->swayDirection.value, 11u);
  EXPECT_EQ(Written(*aurora), aurora_bytes);
}

TEST(AirBrushRecords, HostileCountsEndInAnErrorNamingTheRecordAndOffset) {
  const struct {
    const char* name;
    Bytes bytes;
    const char* what;
  } cases[] = {
      {"particles past the end", Cat({Head("VQ_AirBrush", 3), U32(8), U32(1000000), F32(1)}),
       "brush particle count"},
      {"v1 negative count", Cat({Head("VQ_AirBrush", 1), U32(8), I32(-1)}),
       "brush particle count"},
      {"values past the end",
       Cat({Head("VQ_AirBrush", 3), U32(8), U32(1), F32(1), F32(2), F32(3), U32(0xFFFFFFFFu)}),
       "brush particle values"},
  };
  for (const auto& c : cases) {
    Reader in(Source::Memory, c.bytes);
    const std::string error = fixture::ErrorOf([&] {
      zqk_string name;
      int32_t version = 0;
      in.ar()->ReadRecordHead(name, version);
      Brushy g;
      g.Read(in.ar(), version);
    });
    EXPECT_NE(error.find(c.what), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("VQ_AirBrush"), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("offset"), std::string::npos) << c.name << ": " << error;
  }
}

// ---- on the recording device ----

class AirBrushNull : public NullScene {
 protected:
  // A bling of size 10 with one glint at (20, 20), factor 1, not turning.
  static VQ_Bling Bling(unsigned grow, unsigned shrink) {
    VQ_Bling g;
    g.size.value = 10;
    g.growTime.SetValue(grow, nullptr);
    g.shrinkTime.SetValue(shrink, nullptr);
    g.twinkleSpeed.SetValue(50, nullptr);  // factor 1
    g.rotationSpeed.SetValue(0, nullptr);
    VQ_GenParticle p(20, 20, 0);
    p.c[9] = 0;
    g.brush.push_back(p);
    return g;
  }
};

TEST_F(AirBrushNull, GlintGrowsShrinksAndRestarts) {
  VQ_Bling g = Bling(50, 150);
  VQ_GenParticle& p = g.brush[0];
  g.ArmParticle(p);
  const struct {
    double at;
    float scale;
  } expected[] = {{0.25, 0.5f}, {0.5, 1.0f}, {1.25, 0.5f}, {1.9, 0.05f}};
  double t = 0;
  g.Update(t, nullptr);
  for (const auto& e : expected) {
    while (t < e.at - 1e-9) g.Update(t += 0.005, nullptr);
    EXPECT_NEAR(p.c[kGenScale], e.scale, 0.02f) << e.at;
  }
  while (t < 1.985) g.Update(t += 0.005, nullptr);
  EXPECT_GT(p.c[kGenLife], 0.99f) << t << " " << g.twinkleSpeed.total;
  g.Update(t += 0.02, nullptr);  // life reaches 1: armed again from 0
  EXPECT_LT(p.c[kGenLife], 0.01f);
  EXPECT_LT(p.c[kGenScale], 0.03f);
}

TEST_F(AirBrushNull, MinimumSize100DrawsFullSizeWhateverTheScale) {
  VQ_Bling g = Bling(50, 150);
  g.minimumSize.SetValue(100, nullptr);
  Attached<VQ_Bling> a(g);
  a.object->Update(0.0f);
  a.object->Update(0.1f);
  ASSERT_EQ(a.object->QuadCount(1), 1u);
  EXPECT_NEAR(a.object->Rectangles(1)[0].width, 10.0f, 1e-4f);
  EXPECT_NEAR(a.object->Rectangles(0)[0].height, 10.0f, 1e-4f);
}

TEST_F(AirBrushNull, SeededHeadStartRepeats) {
  VQ_Bling g = Bling(50, 150);
  for (int i = 0; i < 4; ++i) g.brush.push_back(g.brush[0]);
  base::SRand(77);
  Attached<VQ_Bling> first(g);
  base::SRand(77);
  Attached<VQ_Bling> second(g);
  bool differ = false;
  for (size_t i = 0; i < g.brush.size(); ++i) {
    EXPECT_EQ(first.gen().brush[i].c[kGenScale], second.gen().brush[i].c[kGenScale]) << i;
    differ |= first.gen().brush[i].c[kGenLife] != first.gen().brush[0].c[kGenLife];
  }
  EXPECT_TRUE(differ);  // each glint got its own head start
}

TEST_F(AirBrushNull, NoCycleKeepsTurningGlintsAtMinimumSize) {
  VQ_Bling g = Bling(0, 0);
  g.minimumSize.SetValue(40, nullptr);
  g.rotationSpeed.SetValue(50, nullptr);  // 1 radian per second
  Attached<VQ_Bling> a(g);
  for (int i = 0; i <= 10; ++i) a.object->Update(0.1f * static_cast<float>(i));
  const VQ_GenParticle& p = a.gen().brush[0];
  EXPECT_EQ(p.ruleCount, 0);
  EXPECT_EQ(p.c[kGenScale], 0.0f);
  const std::vector<DX_V::PCT> v = Vertices(*a.object, 1);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(AllFinite(v));
  // A side of 0.4 x 10, turned by 1 radian: the corner is 2 sqrt(2) from the centre.
  EXPECT_NEAR(std::hypot(v[0].x - 20.0f, v[0].y - 20.0f), 4.0f / std::sqrt(2.0f), 1e-3f);
}

TEST_F(AirBrushNull, FlatAuroraDrawsEachDabAtItsPlace) {
  VQ_Aurora g;
  g.size.value = 4;
  g.height.value = 6;
  g.primary.color.value = 0x00336699;
  g.AddParticle({10, 30, 0}, 2.0f, 1.0f, 0.0f, 5.0f);
  g.AddParticle({40, 30, 0}, 1.0f, 1.0f, 0.0f, 9.0f);
  Attached<VQ_Aurora> a(g);
  a.object->Update(0.0f);
  a.object->Update(0.5f);
  ASSERT_EQ(a.object->QuadCount(0), 2u);
  const VQ_ScreenRect expect[] = {{6, 24, 8, 12}, {38, 27, 4, 6}};
  for (int i = 0; i < 2; ++i) {
    const VQ_ScreenRect r = a.object->Rectangles(0)[static_cast<size_t>(i)];
    EXPECT_NEAR(r.x, expect[i].x, 1e-4f) << i;
    EXPECT_NEAR(r.y, expect[i].y, 1e-4f) << i;
    EXPECT_NEAR(r.width, expect[i].width, 1e-4f) << i;
    EXPECT_NEAR(r.height, expect[i].height, 1e-4f) << i;
  }
  for (const DX_V::PCT& v : Vertices(*a.object, 0)) EXPECT_EQ(v.color, 0xFF996633u);
}

TEST_F(AirBrushNull, CustomBrushFollowsItsTimeline) {
  VQ_CustomAirBrush g;
  g.size.value = 8;
  g.brush.emplace_back(10, 10, 0);
  SetTimeline* timeline = GiveTimeline(g, 0.0f, ZQK_Timing::kOff, 2);
  Attached<VQ_CustomAirBrush> a(g);
  // The clone shares the timeline: the value it shows at attach is 0, then it rises.
  EXPECT_EQ(Vertices(*a.object, 0)[0].color >> 24, 0u);
  timeline->value = 1.0f;
  a.object->Update(0.1f);
  EXPECT_EQ(Vertices(*a.object, 0)[0].color >> 24, 255u);
  timeline->value = 0.5f;
  a.object->Update(0.2f);
  EXPECT_EQ(Vertices(*a.object, 0)[0].color >> 24, 128u);
}

TEST_F(AirBrushNull, CustomBrushStepsItsFramesByTheirDelays) {
  VQ_CustomAirBrush g;
  g.animationSpeed.SetValue(100, nullptr);  // factor 1
  Attached<VQ_CustomAirBrush> a(g);
  VQ_TextureSet& frames = a.gen().brushFrames;
  frames = TextureSet();
  frames.frames.push_back(frames.frames[0]);
  frames.delays = {0.1f, 0.1f, 0.1f};  // three delays, two frames: two steps
  std::vector<int> seen;
  for (int i = 0; i <= 12; ++i) {
    a.object->Update(0.05f * static_cast<float>(i));
    seen.push_back(frames.frameIndex);
  }
  // A frame stays while its delay is not exceeded: 0.15 s at 0.05 s updates.
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0}));
}

TEST_F(AirBrushNull, TwinklesAndWavesMoveAfterAMonthAsAtStart) {
  constexpr double kMonth = 30.0 * 86400.0;
  VQ_Bling bling = Bling(0, 0);
  bling.rotationSpeed.SetValue(50, nullptr);
  VQ_Aurora aurora;
  aurora.size.value = 4;
  aurora.height.value = 6;
  aurora.heightWave.amplitude.SetValue(50, nullptr);
  aurora.heightWave.speed.SetValue(100, nullptr);
  aurora.AddParticle({10, 30, 0}, 1.0f, 1.0f, 0.0f, 0.0f);
  for (double start : {0.0, kMonth}) {
    VQ_Bling b = bling;
    VQ_Aurora w = aurora;
    // The clocks stand at `start` in total.
    b.rotationSpeed.total = start;
    w.heightWave.speed.total = start;
    std::vector<float> turns, heights;
    double t = 0;
    b.Update(t, nullptr);
    w.Update(t, nullptr);
    for (int i = 0; i < 5; ++i) {
      t += 0.1;
      b.Update(t, nullptr);
      w.Update(t, nullptr);
      turns.push_back(static_cast<float>(b.rotationSpeed.total));
      heights.push_back(w.heightWave.At(0.0f));
    }
    for (int i = 1; i < 5; ++i) {
      // Every 0.1 s step turns by 0.1 radian and moves the wave on.
      float d = turns[static_cast<size_t>(i)] - turns[static_cast<size_t>(i - 1)];
      if (d < 0) d += 6.2831855f;
      EXPECT_NEAR(d, 0.1f, 1e-3f) << start << " " << i;
      EXPECT_NE(heights[static_cast<size_t>(i)], heights[static_cast<size_t>(i - 1)]) << start;
    }
  }
}

}  // namespace
