// The falling stars, the fireworks and the smoke: records written back identically, the star's
// envelope and drift, the random star count around the rate and its bounds, one burst per
// on-period and the continuous stream, the puffs' opacity, wind and pre-warm, and which of the
// generators draw into the light map.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include "base/Random.h"
#include "generators/VQ_AirBrush.h"
#include "generators/VQ_FallingStars.h"
#include "generators/VQ_Firework.h"
#include "generators/VQ_LightningGN.h"
#include "generators/VQ_Smoke.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;

Bytes Quad12(float base) {
  Bytes b;
  for (int i = 0; i < 12; ++i) b = Cat({b, F32(base + static_cast<float>(i))});
  return b;
}

TEST(GeneratorFxRecords, ReadAndWrittenBackIdentically) {
  const Bytes stars = Cat({Head("VQ_FallingStars", 1), U32(10), U32(50), U32(90), U32(16),
                           U32(25), U32(100), U32(50), U32(50), Quad12(0), TexTail()});
  auto s = ReadRecord<VQ_FallingStars>(stars);
  EXPECT_FLOAT_EQ(s->driftSpeed.result, 80.0f);
  EXPECT_FLOAT_EQ(s->starRate.result, 1.0f);
  EXPECT_NEAR(s->direction.direction.y, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s->glowSize.result, 2.0f);
  EXPECT_FLOAT_EQ(s->showTime.result, 1.0f);
  EXPECT_EQ(s->region.c3.value, (base::Vec3{9, 10, 11}));
  EXPECT_FLOAT_EQ(s->lifetime.scale, 0.01f);
  EXPECT_EQ(Written(*s), stars);

  for (int origin_version : {1, 2}) {
    const Bytes fields = Cat({U32(50), U32(10), U32(3), U32(90)});
    const Bytes origin =
        Cat({Head("VQ_ParticleOriginGenerator", origin_version), fields,
             origin_version >= 2 ? U32(15) : Bytes{}, U32(1), StaticTail()});
    const Bytes current = Cat({Head("VQ_ParticleOriginGenerator", 2), fields,
                               U32(origin_version >= 2 ? 15 : 0), U32(1), StaticTail()});
    const Bytes firework = Cat({Head("VQ_FireworkSimple", 1), U32(20), U32(6), U32(50),
                                U32(25)});
    auto f = ReadRecord<VQ_FireworkSimple>(Cat({firework, origin}));
    EXPECT_EQ(f->sparksPerBurst.value, 20u);
    EXPECT_FLOAT_EQ(f->burstSpeed.result, 200.0f);
    EXPECT_FLOAT_EQ(f->glowSize.result, 2.0f);
    EXPECT_FLOAT_EQ(f->sparkAcceleration.result, 0.0f);
    EXPECT_FLOAT_EQ(f->VQ_ParticleGenerator::rate.offset, 1.0f);
    EXPECT_EQ(Written(*f), Cat({firework, current})) << origin_version;

    const Bytes smoke = Cat({Head("VQ_Smoke", 1), U32(75)});
    auto k = ReadRecord<VQ_Smoke>(Cat({smoke, origin}));
    EXPECT_FLOAT_EQ(k->wind.result, 50.0f);
    EXPECT_EQ(Written(*k), Cat({smoke, current})) << origin_version;
  }
}

// ---- falling stars ----

// A falling-stars object over the region (0, 0)-(100, 50) with T2 0.5 s, T1 1 s, T3 0.5 s.
VQ_FallingStars Stars() {
  VQ_FallingStars g;
  g.region.SetFromSize(100, 50, {50, 25, 0});
  g.fadeInTime.SetValue(50, nullptr);
  g.showTime.SetValue(100, nullptr);
  g.fadeOutTime.SetValue(50, nullptr);
  g.direction.value = 90;
  g.direction.UpdateVectors();
  g.driftSpeed.SetValue(10, nullptr);
  g.starSize.value = 8;
  return g;
}

// A star born from k = 1 (the stream seeded until one came).
VQ_FallingStars OneStar() {
  VQ_FallingStars g = Stars();
  g.starRate.value = 50;
  g.starRate.Recompute();
  for (uint32_t seed = 1; g.stored.size() != 1; ++seed) {
    g.stored.clear();
    g.lastBirth = 0;
    base::SRand(seed);
    g.EmitStars(1.0);
  }
  return g;
}

TEST(FallingStars, StarFadesInHoldsFadesOutAndDiesAtItsAge) {
  VQ_FallingStars g = OneStar();
  const VQ_GenParticle& star = g.stored[0];
  EXPECT_EQ(star.c[kGenOpacity], 0.0f);
  const float expected[] = {0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f};  // ages 0.25 .. 1.75
  for (float opacity : expected) {
    StepParticleList(0.25f, g.stored);
    ASSERT_EQ(g.stored.size(), 1u);
    EXPECT_NEAR(g.stored[0].c[kGenOpacity], opacity, 1e-6f);
  }
  StepParticleList(0.25f, g.stored);  // age 2.0
  EXPECT_TRUE(g.stored.empty());
}

TEST(FallingStars, DirectionNinetyDriftTenMovesUpAtEighty) {
  VQ_FallingStars g = OneStar();
  const VQ_GenParticle& star = g.stored[0];
  const auto& motion = std::get<PKinetic>(star.rules[1]);
  EXPECT_NEAR(motion.velocity.x, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(motion.velocity.y, -80.0f);
  EXPECT_FLOAT_EQ(std::fabs(std::get<PSpin>(star.rules[3]).speed), 0.16f);
  EXPECT_GE(star.position.x, 0.0f);
  EXPECT_LE(star.position.x, 100.0f);
  EXPECT_GE(star.position.y, 0.0f);
  EXPECT_LE(star.position.y, 50.0f);
}

TEST(FallingStars, AtKOneNoneOneAndTwoStarsAreEquallyLikely) {
  VQ_FallingStars g = Stars();
  g.starRate.value = 50;  // one a second
  g.starRate.Recompute();
  base::SRand(2024);
  int seen[3] = {};
  for (int i = 0; i < 3000; ++i) {
    g.stored.clear();
    g.lastBirth = 0;
    g.EmitStars(1.0);
    ASSERT_LE(g.stored.size(), 2u);
    ++seen[g.stored.size()];
    EXPECT_EQ(g.lastBirth, 1.0);
  }
  for (int n : seen) EXPECT_NEAR(n, 1000, 120);
  // Below k = 1 nothing is born and the time keeps adding up.
  g.stored.clear();
  g.lastBirth = 0;
  g.EmitStars(0.9);
  EXPECT_TRUE(g.stored.empty());
  EXPECT_EQ(g.lastBirth, 0.0);
}

TEST(FallingStars, HostileRateStaysWithinTheListBound) {
  VQ_FallingStars g = Stars();
  g.starRate.value = 0xFFFFFFFFu;
  g.starRate.Recompute();
  for (int i = 0; i < 5; ++i) g.EmitStars(1e6 * (i + 1));
  EXPECT_LE(g.stored.size(), VQ_ParticleGenerator::kMaxParticles);
  g.EmitStars(-5.0);  // the clock ran back: nothing, the time follows
  EXPECT_EQ(g.lastBirth, -5.0);
}

class GeneratorFxNull : public NullScene {};

TEST_F(GeneratorFxNull, StarsWithoutTrailsLeaveTheTrailLayersEmpty) {
  for (const int emit : {0, 1}) {
    VQ_FallingStars g = Stars();
    g.starRate.value = 5000;
    g.starRate.Recompute();
    g.emit.value = emit;
    g.rate.SetValue(50, nullptr);  // 100 trails a second
    g.lifetime.SetValue(100, nullptr);
    g.playbackSpeed.SetValue(50, nullptr);
    Attached<VQ_FallingStars> a(g);
    base::SRand(3);
    for (int i = 0; i <= 10; ++i) a.object->Update(0.05f * static_cast<float>(i));
    EXPECT_GT(a.object->QuadCount(0), 0u) << emit;
    EXPECT_EQ(a.object->QuadCount(2), a.object->QuadCount(0)) << emit;
    EXPECT_EQ(a.object->QuadCount(1) > 0, emit != 0) << emit;
    EXPECT_EQ(a.object->QuadCount(3), a.object->QuadCount(1)) << emit;
  }
}

// ---- fireworks ----

VQ_FireworkSimple Firework(unsigned sparks) {
  VQ_FireworkSimple g;
  g.sparksPerBurst.value = sparks;
  g.sparkSize.value = 4;
  g.burstSpeed.SetValue(50, nullptr);
  g.emitterSpeed.SetValue(50, nullptr);  // factor 1
  g.centre.value = {30, 20, 0};
  return g;
}

TEST(Fireworks, OneBurstPerOnPeriod) {
  VQ_FireworkSimple g = Firework(5);
  SetTimeline* timeline = GiveTimeline(g, 1.0f, ZQK_Timing::kOff, 2, 100.0f);
  using S = ZQK_Timing::State;
  const S states[] = {S::kOff,       S::kFadingIn, S::kOn,  S::kFadingOut, S::kOff, S::kOn,
                      S::kOn,        S::kOff,      S::kOff, S::kFadingIn,  S::kOn,  S::kOn};
  size_t bursts = 0, before = 0;
  double t = 0;
  for (S state : states) {
    timeline->state = state;
    g.Update(t += 0.1, nullptr);
    if (g.stored.size() > before) ++bursts;
    before = g.stored.size();
  }
  EXPECT_EQ(bursts, 3u);
  EXPECT_EQ(g.stored.size(), 15u);
  // Sparks leave at the burst speed (200 units per second), over a sphere.
  for (const VQ_GenParticle& spark : g.stored)
    EXPECT_NEAR(base::Vec3Length(std::get<PKinetic>(spark.rules[1]).velocity), 200.0f, 1e-2f);
}

TEST(Fireworks, TimelineStartingOnBurstsInTheFirstFrame) {
  VQ_FireworkSimple g = Firework(7);
  GiveTimeline(g, 1.0f, ZQK_Timing::kOn, 1, 3.0f);
  g.Update(0.0, nullptr);
  ASSERT_EQ(g.stored.size(), 7u);
  EXPECT_FLOAT_EQ(std::get<PLifeConst>(g.stored[0].rules[0]).rate, 1.0f / 3.0f);
}

TEST(Fireworks, ContinuousTimelineStreamsSingleSparks) {
  VQ_FireworkSimple g = Firework(10);
  GiveTimeline(g, 1.0f, ZQK_Timing::kOn, 0);
  double t = 0;
  g.Update(t, nullptr);
  int births = 0;
  for (int i = 0; i < 2000; ++i) {  // 2 s in 1 ms frames
    const double next = g.nextSparkTime;
    g.Update(t += 0.001, nullptr);
    births += g.nextSparkTime != next;
  }
  // A spark every 0.05 s, each living 0.5 s: ten alive at a time.
  EXPECT_NEAR(births, 40, 1);
  EXPECT_NEAR(static_cast<double>(g.stored.size()), 10.0, 1.0);
  EXPECT_FLOAT_EQ(std::get<PLifeConst>(g.stored[0].rules[0]).rate, 2.0f);
}

TEST(Fireworks, NoSparksGivesOneThenNone) {
  VQ_FireworkSimple g = Firework(0);
  GiveTimeline(g, 1.0f, ZQK_Timing::kOn, 0);
  double t = 0;
  g.Update(t, nullptr);
  g.Update(t += 0.01, nullptr);
  EXPECT_EQ(g.stored.size(), 1u);
  for (int i = 0; i < 100; ++i) g.Update(t += 0.01, nullptr);
  EXPECT_TRUE(g.stored.empty());
}

TEST(Fireworks, HostileBurstStopsAtTheListBound) {
  VQ_FireworkSimple g = Firework(0xFFFFFFFFu);
  GiveTimeline(g, 1.0f, ZQK_Timing::kOn, 1, 10.0f);
  g.Update(0.0, nullptr);
  EXPECT_EQ(g.stored.size(), VQ_ParticleGenerator::kMaxParticles);
  EXPECT_EQ(g.armed, 0);
}

TEST_F(GeneratorFxNull, GlowSize25DoublesTheSide) {
  VQ_FireworkSimple g = Firework(3);
  g.glowSize.SetValue(25, nullptr);
  GiveTimeline(g, 1.0f, ZQK_Timing::kOn, 1, 2.0f);
  Attached<VQ_FireworkSimple> a(g);
  a.object->Update(0.0f);
  ASSERT_EQ(a.object->QuadCount(0), 3u);
  ASSERT_EQ(a.object->QuadCount(1), 3u);
  EXPECT_FLOAT_EQ(a.object->Rectangles(0)[0].width, 4.0f);
  EXPECT_FLOAT_EQ(a.object->Rectangles(1)[0].width, 8.0f);
}

// ---- smoke ----

TEST(Smoke, PuffOpacityRisesThenFallsToZeroAtDeath) {
  VQ_Smoke g;
  g.lifetime.SetValue(25, nullptr);  // 1 s
  GiveTimeline(g, 1.0f);
  g.particles.push_back(g.NewParticle());
  const struct {
    int steps;
    float opacity;
  } expected[] = {{20, 0.8f}, {60, 0.4f}, {99, 0.01f}};
  int done = 0;
  for (const auto& e : expected) {
    while (done < e.steps) {
      g.StepOriginParticles(0.01f);
      ++done;
    }
    ASSERT_EQ(g.particles.size(), 1u) << e.steps;
    EXPECT_NEAR(g.particles[0].opacity, e.opacity, 0.011f) << e.steps;
  }
  EXPECT_NEAR(g.particles[0].size, 0.5f + 0.99f, 1e-3f);
  g.StepOriginParticles(0.02f);
  EXPECT_TRUE(g.particles.empty());
}

TEST(Smoke, WindPushesSideways) {
  const struct {
    unsigned value;
    float acceleration;
  } cases[] = {{50, 0.0f}, {0, -100.0f}, {100, 100.0f}};
  for (const auto& c : cases) {
    VQ_Smoke g;
    g.wind.SetValue(c.value, nullptr);
    EXPECT_FLOAT_EQ(g.NewParticle().acceleration.x, c.acceleration) << c.value;
  }
}

TEST(Smoke, ZeroLifetimeGrowsByNothing) {
  VQ_Smoke g;
  GiveTimeline(g, 1.0f);
  const VQ_OriginParticle p = g.NewParticle();
  EXPECT_EQ(p.callbacks[1].k0, 0.0f);
  VQ_OriginParticle q = p;
  OriginGrow(q, 0.0f, q.callbacks[1]);
  EXPECT_TRUE(std::isfinite(q.size));
}

TEST_F(GeneratorFxNull, SmokeIsPrewarmedAndInvisibleAtTimelineZero) {
  VQ_Smoke g;
  g.lifetime.SetValue(25, nullptr);  // 1 s
  g.rate.value = 10;
  g.size.value = 20;
  GiveTimeline(g, 1.0f);
  Attached<VQ_Smoke> a(g);
  // 5 s of emission at 10 a second, of which the last second is alive.
  EXPECT_NEAR(static_cast<double>(a.gen().particles.size()), 10.0, 1.0);
  a.object->Update(0.0f);
  EXPECT_EQ(a.object->QuadCount(0), a.gen().particles.size());
  EXPECT_TRUE(AllFinite(Vertices(*a.object, 0)));

  // Born at timeline value 0 a puff never fades in.
  VQ_Smoke& s = a.gen();
  GiveTimeline(s, 0.0f);
  s.particles.assign(1, s.NewParticle());
  for (int i = 0; i < 30; ++i) s.StepOriginParticles(0.01f);
  s.LayOutPuffs(a.object.get());
  for (const DX_V::PCT& v : Vertices(*a.object, 0)) EXPECT_EQ(v.color >> 24, 0u);

  // When the last puff is gone the layer draws nothing, not the last puffs again.
  s.particles.clear();
  s.LayOutPuffs(a.object.get());
  EXPECT_EQ(a.object->QuadCount(0), 0u);
}

// ---- the light map ----

// Answering 1 makes the slide clear its picture for the generator to draw it back: only a
// generator whose pass can run (or, for the brushes without a target, none) may answer it.
TEST_F(GeneratorFxNull, OnlyGeneratorsWhosePassRunsDrawIntoTheLightMap) {
  VQ_TwinklingStars twinkling;
  VQ_CustomAirBrush custom;
  VQ_Smoke smoke;
  VQ_Bling bling;
  VQ_LightningGN lightning;
  VQ_FallingStars stars;
  VQ_FireworkSimple firework;
  VQ_TexParticleGenerator* all[] = {&twinkling, &custom, &smoke, &bling,
                                    &lightning, &stars,  &firework};
  for (VQ_TexParticleGenerator* g : all) {
    g->blendMode.value = 1;
    EXPECT_EQ(g->DrawsToLightMap(), 0) << base::ToUtf8(g->name);
  }
  // Lightning, stars and fireworks answer 1 with an effect and a target at every blend mode.
  for (VQ_TexParticleGenerator* g : {static_cast<VQ_TexParticleGenerator*>(&lightning),
                                     static_cast<VQ_TexParticleGenerator*>(&stars),
                                     static_cast<VQ_TexParticleGenerator*>(&firework)}) {
    g->effect = GeneratorEffect();
    g->CreateRenderTarget();
    ASSERT_TRUE(g->PassesReady());
    for (int mode : {0, 1, 2, 3}) {
      g->blendMode.value = mode;
      EXPECT_EQ(g->DrawsToLightMap(), 1) << mode;
    }
  }
  bling.effect = GeneratorEffect();
  bling.CreateRenderTarget();
  bling.blendMode.value = 0;
  EXPECT_EQ(bling.DrawsToLightMap(), 0);
  bling.blendMode.value = 2;
  EXPECT_EQ(bling.DrawsToLightMap(), 1);
}

}  // namespace
