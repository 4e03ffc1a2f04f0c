// The ray system on the null device: the life fade, the random draws of a new ray, two steps a
// frame, one ray's twelve vertices worked by hand, the edge fade (also at 0 and past the ends),
// the cap on a huge ray count, no texture and an empty colour list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Random.h"
#include "particle_effects/streams/VQ_RayOfLight.h"
#include "tests/particle_effects/StreamsFixture.h"

namespace {

using streams_test::SystemFixture;

class RayTest : public SystemFixture {
 protected:
  // A trapezoid: top edge (60, 0) to (40, 0), bottom edge (100, 100) to (0, 100); lifetime 1 s.
  VQ_RayOfLight* NewRays(unsigned count) {
    auto* r = new VQ_RayOfLight();
    r->area.c0.value = {40, 0, 0};
    r->area.c2.value = {60, 0, 0};
    r->area.c1.value = {0, 100, 0};
    r->area.c3.value = {100, 100, 0};
    r->rayCount.value = count;
    r->lifetime.SetValue(10);
    r->width.SetValue(10);
    OurLook(r->appearance);
    r->appearance.colors.colors.value = {0x0000FF};
    return r;
  }
  static uint8_t Alpha(const DX_V::PCT& v) { return static_cast<uint8_t>(v.color >> 24); }
};

TEST_F(RayTest, OpacityRisesToOneAtHalfLifeAndFallsToZero) {
  VQ_RayOfLight& r = Run(NewRays(1));
  ZQK_Newborns born;
  r.EmitParticles(0.0f, born);
  ASSERT_EQ(r.particles.size(), 1u);
  ZQK_Particle& p = *r.particles.front();
  EXPECT_EQ(p.values[2], 0.0f);
  const struct {
    int steps;
    float opacity;
  } ages[] = {{2, 0.5f}, {2, 1.0f}, {2, 0.5f}, {2, 0.0f}};  // steps of 1/8 s
  for (const auto& a : ages) {
    for (int i = 0; i < a.steps; ++i) ASSERT_TRUE(p.Step(0.125f));
    EXPECT_NEAR(p.values[2], a.opacity, 1e-5f) << "age " << p.values[0];
  }
  EXPECT_FALSE(p.Step(0.125f));  // past its lifetime
}

TEST_F(RayTest, ANewRayDrawsPlaceLifetimeWidthDriftThenSign) {
  VQ_RayOfLight& r = Run(NewRays(1));
  r.lifetime.jitter.SetValue(50);
  r.width.jitter.SetValue(50);
  r.drift.SetValue(100);
  r.drift.jitter.SetValue(50);
  base::SRand(7);
  const float unit[4] = {base::Rand() / 32767.0f, base::Rand() / 32767.0f,
                         base::Rand() / 32767.0f, base::Rand() / 32767.0f};
  const bool negative = (base::Rand() & 1) != 0;
  base::SRand(7);
  ZQK_Newborns born;
  r.EmitParticles(0.0f, born);
  const ZQK_Particle& p = *r.particles.front();
  EXPECT_FLOAT_EQ(p.position.x, unit[0]);
  EXPECT_FLOAT_EQ(p.values[1], 10.0f * (0.5f + 0.5f * unit[2]));
  EXPECT_FLOAT_EQ(p.velocity.x, (negative ? -0.02f : 0.02f) * (0.5f + 0.5f * unit[3]));
  // The lifetime (unit[1]) shows in the fade's rate: half of it is the top of the rise.
  const float L = 1.0f * (0.5f + 0.5f * unit[1]);
  ZQK_Particle& q = *r.particles.front();
  q.Step(L * 0.5f);
  EXPECT_NEAR(q.values[2], 1.0f, 1e-4f);
}

TEST_F(RayTest, EveryRayIsSteppedTwiceAFrameAndTheListKeepsTheCount) {
  VQ_RayOfLight& r = Run(NewRays(3));
  r.Update(0.1);  // the first frame only tops the list up
  ASSERT_EQ(r.particles.size(), 3u);
  r.Update(0.2);
  for (const ZQK_ParticleHandle& p : r.particles) EXPECT_NEAR(p->values[0], 0.2f, 1e-6f);
  EXPECT_EQ(Mech().QuadCount(0), 9);
}

TEST_F(RayTest, OneRaysTwelveVerticesByHand) {
  VQ_RayOfLight& r = Run(NewRays(0));
  r.head.SetValue(20);
  r.tail.SetValue(30);
  r.bottomWidth.SetValue(20);  // twice as wide at the bottom
  ZQK_ParticleHandle ray = NewParticle(*r.pool, {0.5f, 0, 0});
  ray->values[1] = 10.0f;  // top width
  ray->values[2] = 1.0f;
  DX_V::PCT v[12];
  r.WriteRay(*ray, 1.0f, 0.5f, 0x0000FF, 255.0f, v);
  const struct {
    float x, y, u, v;
    uint8_t alpha;
  } want[12] = {
      // body: P2 - w2, P1 - w1, P2 + w2, P1 + w1
      {41.5f, 70, 0, 0.35f, 255}, {44, 20, 0, 0.1f, 255}, {58.5f, 70, 1, 0.35f, 255},
      {56, 20, 1, 0.1f, 255},
      // head: P1 - w1, T - wT, P1 + w1, T + wT
      {44, 20, 0, 0.1f, 255}, {45, 0, 0, 0, 0}, {56, 20, 1, 0.1f, 255}, {55, 0, 1, 0, 0},
      // tail: B - wB, P2 - w2, B + wB, P2 + w2
      {40, 100, 0, 0.5f, 0}, {41.5f, 70, 0, 0.35f, 255}, {60, 100, 1, 0.5f, 0},
      {58.5f, 70, 1, 0.35f, 255}};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(v[i].x, want[i].x, 1e-4f);
    EXPECT_NEAR(v[i].y, want[i].y, 1e-4f);
    EXPECT_NEAR(v[i].u, want[i].u, 1e-6f);
    EXPECT_NEAR(v[i].v, want[i].v, 1e-6f);
    EXPECT_EQ(Alpha(v[i]), want[i].alpha);
    EXPECT_EQ(v[i].color & 0xFFFFFFu, 0xFF0000u);  // red
  }
}

TEST_F(RayTest, EdgeFadeInsideAtAndPastTheEnds) {
  VQ_RayOfLight& r = Run(NewRays(0));
  const struct {
    unsigned value;  // x 0.005
    float t, fade;
    uint8_t alpha;  // of the body at opacity 1 and byte 255 (0.97 gives 0.29999995 x 255)
  } cases[] = {{20, 0.05f, 0.5f, 128},  {20, 0.97f, 0.3f, 76},  {20, 0.5f, 1.0f, 255},
               {20, -0.1f, -1.0f, 0},   {20, 1.2f, -2.0f, 0},   {0, 0.05f, 1.0f, 255},
               {0, 0.97f, 1.0f, 255},   {0, -0.1f, 0.0f, 0},    {0, 1.2f, 0.0f, 0},
               {0, 0.0f, 1.0f, 255},    {0, 1.0f, 1.0f, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE("edge fade " + std::to_string(c.value) + " at t " + std::to_string(c.t));
    r.edgeFade.SetValue(c.value);
    EXPECT_NEAR(r.EdgeFade(c.t), c.fade, 1e-4f);
    ZQK_ParticleHandle ray = NewParticle(*r.pool, {c.t, 0, 0});
    ray->values[1] = 4.0f;
    ray->values[2] = 1.0f;
    DX_V::PCT v[12];
    r.WriteRay(*ray, 1.0f, 1.0f, 0x00FFFFFF, 255.0f, v);
    EXPECT_EQ(Alpha(v[0]), c.alpha);
  }
  // A NaN opacity draws nothing.
  ZQK_ParticleHandle ray = NewParticle(*r.pool, {0.5f, 0, 0});
  ray->values[2] = std::numeric_limits<float>::quiet_NaN();
  DX_V::PCT v[12];
  r.WriteRay(*ray, 1.0f, 1.0f, 0x00FFFFFF, 255.0f, v);
  EXPECT_EQ(Alpha(v[0]), 0);
}

TEST_F(RayTest, AHugeRayCountStopsAtThePoolsCap) {
  VQ_RayOfLight& r = Run(NewRays(0xFFFFFFFFu));
  r.Update(0.1);
  EXPECT_EQ(static_cast<int>(r.particles.size()), ZQK_ParticlePool::kMaxParticles);
  EXPECT_EQ(Mech().QuadCount(0), 3 * ZQK_ParticlePool::kMaxParticles);
  ASSERT_NE(Mech().Layer(0), nullptr);
  EXPECT_GE(Mech().Layer(0)->QuadCapacity(), 3 * ZQK_ParticlePool::kMaxParticles);
}

TEST_F(RayTest, NoTextureWritesNoQuadAndAnEmptyColourListIsWhite) {
  auto* bare = NewRays(4);
  bare->appearance.textureLink.Assign(VQ_NamedFileLinkData());
  VQ_RayOfLight& r = Run(bare);
  r.Update(0.1);
  r.Update(0.2);
  EXPECT_EQ(r.particles.size(), 4u);  // the rays still run
  EXPECT_EQ(Mech().QuadCount(0), 0);

  VQ_RayOfLight& w = Run(NewRays(1));
  w.appearance.colors.colors.value.clear();
  w.Update(0.1);
  w.Update(0.5);
  ASSERT_EQ(Mech().QuadCount(0), 3);
  const DX_V::PCT* v = Mech().LockQuads(0, 3);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0].color & 0xFFFFFFu, 0xFFFFFFu);
  Mech().UnlockLayer(0);
}

TEST_F(RayTest, NewlyPlacedRaysNarrowTheTopEdge) {
  auto* r = NewRays(0);
  r->keepId = false;
  Run(r);
  EXPECT_EQ(r->area.c1.value, (base::Vec3{20, 90, 0}));
  EXPECT_EQ(r->area.c3.value, (base::Vec3{180, 90, 0}));
  EXPECT_FLOAT_EQ(r->area.c0.value.x, 100.0f - 0.3f * 160.0f);
  EXPECT_FLOAT_EQ(r->area.c2.value.x, 100.0f + 0.3f * 160.0f);
}

}  // namespace
