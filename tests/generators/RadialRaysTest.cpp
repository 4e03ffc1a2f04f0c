// The radial rays: the record written back identically, the fan's angles and rotation modes,
// the fade depth by the fade switch, one seeded fan on its own stream, the count bound, rays of
// no length, the month-long clock, the passes and the light-map answer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Random.h"
#include "generators/VQ_RadialRays.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

constexpr float kPi = 3.14159265f;

TEST(RadialRaysRecord, ReadAndWrittenBackIdentically) {
  const Bytes rays = Cat({Head("VQ_RadialRays", 1), U32(120), U32(16), U32(12), I32(-2), I32(1),
                          U32(77), U32(40), U32(50), I32(2), U32(100), U32(50), StaticTail()});
  Reader in(Source::Memory, rays);
  const int32_t version = in.ar()->ReadRecordVersion();
  VQ_RadialRays g;
  g.Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  EXPECT_EQ(g.rayLength.value, 120u);
  EXPECT_EQ(g.textureIndex.value, -2);
  EXPECT_EQ(g.seed.value, 77u);
  EXPECT_FLOAT_EQ(g.irregularity.result, 0.6f);
  EXPECT_FLOAT_EQ(g.rotationClock.result, 1.0f);
  EXPECT_FLOAT_EQ(g.fadeDepth.result, 0.0f);
  EXPECT_FLOAT_EQ(g.swingAmplitude.result, 1.0f);
  EXPECT_EQ(Written(g), rays);
}

class RadialRaysNull : public NullScene {
 protected:
  // n rays of length 20 and width 4 about (32, 24), not turning.
  static VQ_RadialRays Fan(unsigned n) {
    VQ_RadialRays g;
    g.rayLength.value = 20;
    g.rayWidth.value = 4;
    g.rayCount.value = n;
    g.rotationClock.SetValue(0, nullptr);
    g.centre.value = {32, 24, 0};
    g.keepId = true;
    return g;
  }
  // The direction (degrees in [0, 360)) and length of each ray of layer 0.
  static std::vector<std::pair<float, float>> Rays(VQ_ParticlesObj& object) {
    std::vector<std::pair<float, float>> out;
    const std::vector<DX_V::PCT> v = Vertices(object, 0);
    for (size_t q = 0; q + 3 < v.size(); q += 4) {
      const float sx = (v[q].x + v[q + 1].x) / 2, sy = (v[q].y + v[q + 1].y) / 2;
      const float dx = (v[q + 2].x + v[q + 3].x) / 2 - sx, dy = (v[q + 2].y + v[q + 3].y) / 2 - sy;
      float degrees = std::atan2(dy, dx) * 180.0f / kPi;
      if (degrees < -0.01f) degrees += 360.0f;
      out.push_back({degrees, std::hypot(dx, dy)});
    }
    return out;
  }
};

TEST_F(RadialRaysNull, FourRaysStandAtRightAngles) {
  Attached<VQ_RadialRays> a(Fan(4));
  for (const double t : {0.0, 0.5, 1.0}) {
    a.object->Update(t);
    a.gen().LayOutRays(a.object.get());
    const auto rays = Rays(*a.object);
    ASSERT_EQ(rays.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(rays[static_cast<size_t>(i)].first, 90.0f * static_cast<float>(i), 1e-3f) << t;
      EXPECT_NEAR(rays[static_cast<size_t>(i)].second, 20.0f, 1e-4f);
    }
  }
  // Inset texture coordinates, the primary colour.
  const std::vector<DX_V::PCT> v = Vertices(*a.object, 0);
  EXPECT_FLOAT_EQ(v[0].u, 0.01f);
  EXPECT_FLOAT_EQ(v[0].v, 0.99f);
  EXPECT_FLOAT_EQ(v[3].u, 0.99f);
  EXPECT_FLOAT_EQ(v[3].v, 0.01f);
  EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
}

TEST_F(RadialRaysNull, RotationModesTurnBothWaysOrSwing) {
  const struct {
    int mode;
    double expect_at_half;  // the angle after 0.5 s at 1 rad/s
  } cases[] = {{0, 0.5}, {1, -0.5}, {7, 0.5}, {2, std::sin(0.5)}};
  for (const auto& c : cases) {
    VQ_RadialRays g = Fan(1);
    g.rotationClock.SetValue(50, nullptr);  // 1 rad a second
    g.rotationMode.value = c.mode;
    g.swingAmplitude.SetValue(50, nullptr);  // 1 rad
    Attached<VQ_RadialRays> a(g);
    for (int i = 0; i <= 5; ++i) a.object->Update(0.1 * i);
    EXPECT_NEAR(a.gen().Angle(), c.expect_at_half, 1e-5) << c.mode;
  }
  // The swing stays within its amplitude and reaches both ends.
  VQ_RadialRays g = Fan(1);
  g.rotationClock.SetValue(50, nullptr);
  g.rotationMode.value = 2;
  g.swingAmplitude.SetValue(50, nullptr);
  Attached<VQ_RadialRays> a(g);
  float low = 0, high = 0;
  for (int i = 0; i <= 1000; ++i) {
    a.object->Update(0.01 * i);
    low = std::min(low, a.gen().Angle());
    high = std::max(high, a.gen().Angle());
  }
  EXPECT_NEAR(low, -1.0f, 1e-3f);
  EXPECT_NEAR(high, 1.0f, 1e-3f);
}

TEST_F(RadialRaysNull, FadeDepthShrinksOrFadesByTheFadeSwitch) {
  const struct {
    int fadeSwitch;
    uint32_t depth;
    float timeline;
    float length;
    uint32_t alpha;
  } cases[] = {
      {0, 100, 0.0f, 0.0f, 255},  {0, 100, 0.5f, 10.0f, 255}, {0, 0, 0.0f, 20.0f, 255},
      {1, 100, 0.5f, 20.0f, 127}, {1, 100, 0.0f, 20.0f, 0},   {3, 100, 0.5f, 20.0f, 255},
  };
  for (const auto& c : cases) {
    VQ_RadialRays g = Fan(3);
    g.fadeDepth.SetValue(c.depth, nullptr);
    g.timing.timeMode.value = c.fadeSwitch;
    GiveTimeline(g, c.timeline, ZQK_Timing::kFadingIn);
    Attached<VQ_RadialRays> a(g);
    a.gen().LayOutRays(a.object.get());
    const std::vector<DX_V::PCT> v = Vertices(*a.object, 0);
    ASSERT_EQ(v.size(), 12u);
    // A ray of no length stands at the centre, finite.
    EXPECT_TRUE(AllFinite(v)) << c.fadeSwitch << " " << c.timeline;
    for (const auto& ray : Rays(*a.object)) EXPECT_NEAR(ray.second, c.length, 1e-4f);
    EXPECT_EQ(v[0].color >> 24, c.alpha) << c.fadeSwitch << " " << c.timeline;
  }
  // The default object (length and width 0) lays out finite quads at its centre.
  VQ_RadialRays g;
  g.rayCount.value = 2;
  Attached<VQ_RadialRays> a(g);
  a.gen().LayOutRays(a.object.get());
  EXPECT_TRUE(AllFinite(Vertices(*a.object, 0)));
}

TEST_F(RadialRaysNull, OneSeedOneFanOnItsOwnStream) {
  VQ_RadialRays g = Fan(8);
  g.irregular.value = 1;
  g.seed.value = 1234;
  g.irregularity.SetValue(60, nullptr);  // g = 0.4
  Attached<VQ_RadialRays> a(g);
  base::SRand(99);
  const int expected = base::Rand();
  base::SRand(99);
  a.gen().LayOutRays(a.object.get());
  EXPECT_EQ(base::Rand(), expected);  // the process stream did not move
  const auto first = Rays(*a.object);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_GE(first[i].second, 0.4f * 20.0f - 1e-3f);
    EXPECT_LE(first[i].second, 20.0f + 1e-3f);
  }
  // Uneven: not all lengths alike.
  EXPECT_NE(first[0].second, first[1].second);
  a.object->Update(0.5);
  a.gen().LayOutRays(a.object.get());
  EXPECT_EQ(Rays(*a.object), first);
  // A clone (a reload) lays out the same fan.
  Attached<VQ_RadialRays> b(a.gen());
  b.gen().LayOutRays(b.object.get());
  EXPECT_EQ(Rays(*b.object), first);
}

TEST_F(RadialRaysNull, CountIsBoundedAndZeroDrawsNothing) {
  VQ_RadialRays g = Fan(0xFFFFFFFFu);
  Attached<VQ_RadialRays> a(g);
  EXPECT_EQ(a.object->QuadCount(0), VQ_ParticleGenerator::kMaxParticles);
  a.gen().rayCount.value = 0;
  a.gen().textureSets = {TextureSet()};
  Dev().GetTrace().Clear();
  a.gen().Render(light_.get(), a.object.get());
  EXPECT_EQ(a.object->QuadCount(0), 0u);
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 0);
}

TEST_F(RadialRaysNull, TurnsAfterAMonthAsAtStart) {
  VQ_RadialRays g = Fan(1);
  g.rotationClock.SetValue(50, nullptr);
  Attached<VQ_RadialRays> a(g);
  VQ_RadialRays& r = a.gen();
  const double start = 30.0 * 86400.0;
  r.rotationClock.last = start;
  r.rotationClock.total = start;  // a month of turning at 1 rad a second
  a.object->Update(start);
  const float before = r.Angle();
  EXPECT_GE(before, 0.0f);
  EXPECT_LT(before, 2 * kPi);
  a.object->Update(start + 0.01);
  float step = r.Angle() - before;
  if (step < 0) step += 2 * kPi;
  EXPECT_NEAR(step, 0.01f, 1e-5f);
}

TEST_F(RadialRaysNull, MaskPassAndLightMapOnlyWithEffectAndTarget) {
  VQ_RadialRays g = Fan(4);
  g.blendMode.value = 1;
  Attached<VQ_RadialRays> a(g);
  VQ_RadialRays& r = a.gen();
  r.textureSets = {TextureSet()};
  r.effect = VQ_Effect();
  EXPECT_EQ(r.DrawsToLightMap(), 0);  // drawn straight onto the slide
  r.effect = GeneratorEffect();
  ASSERT_TRUE(r.PassesReady());
  EXPECT_EQ(r.DrawsToLightMap(), 1);
  r.blendMode.value = 0;
  EXPECT_EQ(r.DrawsToLightMap(), 0);
  r.blendMode.value = 1;
  Dev().GetTrace().Clear();
  r.Render(light_.get(), a.object.get());
  EXPECT_EQ(Matching(Calls(), "SetTechnique("),
            (std::vector<std::string>{"Effect generator4011 SetTechnique(BlendMask)",
                                      "Effect generator4011 SetTechnique(Blend_ScreenTex)"}));
  // The mask pass blends the rays over each other as its technique says (SrcAlpha /
  // InvSrcAlpha), it does not replace them: the states in force at the mask's draw.
  std::string src, dest;
  for (const std::string& c : Calls()) {
    if (c.rfind("SetRenderState(SrcBlend, ", 0) == 0) src = c;
    if (c.rfind("SetRenderState(DestBlend, ", 0) == 0) dest = c;
    if (c.rfind("DrawIndexedPrimitive", 0) == 0) break;
  }
  EXPECT_EQ(src, "SetRenderState(SrcBlend, " +
                     std::to_string(static_cast<uint32_t>(gfx::Blend::SrcAlpha)) + ")");
  EXPECT_EQ(dest, "SetRenderState(DestBlend, " +
                      std::to_string(static_cast<uint32_t>(gfx::Blend::InvSrcAlpha)) + ")");
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 1);
  // A negative texture index draws nothing.
  r.textureIndex.value = -1;
  Dev().GetTrace().Clear();
  r.Render(light_.get(), a.object.get());
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 0);
}

}  // namespace
