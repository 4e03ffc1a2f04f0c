// The Brownian animation and the fireflies: their records (the fireflies' old layouts and how
// their look is split), the steering (back to the centre, heading times, edges, no travel), the
// count from the file, the timelines that leave them empty, and the fireflies' two layers with
// their light-map switches.
#include <gtest/gtest.h>

#include <limits>

#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/ZQK_Firefly.h"
#include "tests/particle_effects/EffectRecordFixture.h"
#include "tests/particles/LatestBaseBytes.h"
#include "tests/particles/NullSystemFixture.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"

using namespace particle_test;

namespace {

// A version-4 system record with `links` pictures ("a.png", "b.png", ...), effect "e.fx" and
// colour 0xAABBCC.
Bytes OldSystem(int links) {
  Bytes list = I32(links);
  for (int i = 0; i < links; ++i) list = Cat({list, Link(std::string(1, char('a' + i)) + ".png", i)});
  return Cat({Head("ZQK_ParticleSystemCtrl", 4), list, I32(1), I32(0), Link("e.fx", 4), U32(12),
              U32(40), I32(0x00AABBCC), U32(10), I32(0), I32(0), I32(0), U32(100)});
}
// Count 30, travel 25, frequency 10, steering 5, the rectangle (0, 0)-(200, 100).
Bytes Animation(const Bytes& system, const Bytes& base) {
  return Cat({Head("ZQK_BrownAnimation", 1), U32(30), U32(25), U32(10), U32(5), F32(0), F32(0),
              F32(0), F32(0), F32(100), F32(0), F32(200), F32(0), F32(0), F32(200), F32(100),
              F32(0), system, base});
}
Bytes LatestTrail() {
  return Cat({I32(4), I32(11), W("Bubble"), AppearanceBytes(11), U32(40), U32(150), U32(60),
              U32(70)});
}
Bytes OldTrail() { return Cat({I32(1), U32(40), U32(150), U32(25), U32(60), U32(70), I32(1)}); }

TEST(BrownianRecords, AnimationReadsAndWritesBack) {
  const Bytes bytes = Animation(LatestSystemRecord(), LatestBaseRecord());
  auto a = ReadRecord<ZQK_BrownAnimation>(bytes);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count.value, 30u);
  EXPECT_FLOAT_EQ(a->travelScale.result, 1.0f);
  EXPECT_FLOAT_EQ(a->headingFrequency.result, 0.3f);
  EXPECT_FLOAT_EQ(a->steeringTime.result, 0.12f);
  EXPECT_EQ(a->area.area.c3.value, (base::Vec3{200, 100, 0}));
  ExpectWrittenBack(*a, bytes);
}

TEST(BrownianRecords, FireflyLatestReadsAndWritesBack) {
  const Bytes bytes =
      Cat({Head("ZQK_Firefly", 2), LatestTrail(), Animation(LatestSystemRecord(), LatestBaseRecord())});
  auto f = ReadRecord<ZQK_Firefly>(bytes);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->count.value, 30u);
  EXPECT_EQ(f->trail.appearance.shapeName.value, u"Bubble");
  EXPECT_FLOAT_EQ(f->trail.lifetime.result, 1.5f);
  EXPECT_EQ(f->appearance.shapeName.value, u"Sphere");
  ExpectWrittenBack(*f, bytes);
}

TEST(BrownianRecords, OldFireflySplitsItsLookBetweenTrailAndSystem) {
  const struct {
    const char* name;
    int version, links;
    const char16_t *trailPicture, *systemPicture;
  } cases[] = {{"v0_two_links", 0, 2, u"a.png", u"b.png"},
               {"v1_two_links", 1, 2, u"a.png", u"b.png"},
               {"v0_one_link_stays_with_the_system_too", 0, 1, u"a.png", u"a.png"},
               {"v0_no_link", 0, 0, nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = ReadRecord<ZQK_Firefly>(
        Cat({Head("ZQK_Firefly", c.version), OldTrail(), Animation(OldSystem(c.links), BaseRecord())}));
    ASSERT_NE(f, nullptr);
    const auto& trailLinks = f->trail.appearance.textureLink.value.links;
    const auto& systemLinks = f->appearance.textureLink.value.links;
    if (c.trailPicture == nullptr) {
      EXPECT_TRUE(trailLinks.empty());
      EXPECT_TRUE(systemLinks.empty());
    } else {
      ASSERT_EQ(trailLinks.size(), 1u);
      EXPECT_EQ(trailLinks[0].value.path, c.trailPicture);
      ASSERT_EQ(systemLinks.size(), 1u);
      EXPECT_EQ(systemLinks[0].value.path, c.systemPicture);
    }
    EXPECT_EQ(f->trail.appearance.colors.colors.value[0], 0x00AABBCCu);
    EXPECT_EQ(f->trail.appearance.colors.colors.value, f->appearance.colors.colors.value);
    EXPECT_EQ(f->trail.appearance.colors.opacity.result, f->appearance.colors.opacity.result);
    EXPECT_EQ(f->trail.appearance.effectLink.value.path, u"e.fx");
  }
  // Version 2 leaves both looks as stored.
  auto f = ReadRecord<ZQK_Firefly>(
      Cat({Head("ZQK_Firefly", 2), OldTrail(), Animation(OldSystem(2), BaseRecord())}));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->trail.appearance.textureLink.value.links.empty());
  EXPECT_EQ(f->appearance.textureLink.value.links.size(), 2u);
}

class BrownianTest : public NullSystemTest {
 protected:
  // `n` wanderers over (0, 0)-(100, 100) on a random timeline (so the reset leaves them to the
  // test), populated.
  template <class T = ZQK_BrownAnimation>
  T& Make(unsigned n, unsigned travel = 25) {
    auto* a = new T();
    a->count.value = n;
    a->travelScale.SetValue(travel);
    a->area.area.SetFromSize(100, 100, {50, 50, 0});
    a->timing.value = 1;
    OurLook(a->appearance);
    Run(a);
    EXPECT_TRUE(a->particles.empty());  // the reset emptied them
    a->Populate();
    return *a;
  }
  static IPR_Brownian& SteeringOf(ZQK_Particle& p) {
    return *static_cast<IPR_Brownian*>(p.routines[0].Get());
  }
};

TEST_F(BrownianTest, AWandererOutsideTurnsBackToTheCentreWithinTheSteeringTime) {
  ZQK_BrownAnimation& a = Make(1, 0);  // no travel: it stays where it is put
  ZQK_Particle& p = *a.particles.front();
  p.position = {150, 50, 0};
  IPR_Brownian& s = SteeringOf(p);
  for (int i = 0; i < 4; ++i) p.Step(0.005f);  // Ts = 0.02 s
  EXPECT_NEAR(s.velocity.x, -100.0f, 1e-2f);
  EXPECT_NEAR(s.velocity.y, 0.0f, 1e-2f);
  for (int i = 0; i < 10; ++i) p.Step(0.005f);  // keeps that heading while outside
  EXPECT_NEAR(s.velocity.x, -100.0f, 1e-2f);
  EXPECT_EQ(p.position, (base::Vec3{150, 50, 0}));
  EXPECT_FALSE(s.wasInside);
}

TEST_F(BrownianTest, EdgesAreInside) {
  ZQK_BrownAnimation& a = Make(1, 0);
  ZQK_Particle& p = *a.particles.front();
  IPR_Brownian& s = SteeringOf(p);
  for (const base::Vec3& edge : {base::Vec3{100, 50, 0}, base::Vec3{0, 0, 0}, base::Vec3{50, 100, 0}}) {
    p.position = edge;
    const base::Vec3 v = s.velocity;
    p.Step(0.01f);
    EXPECT_TRUE(s.wasInside);
    EXPECT_EQ(s.velocity, v);  // not steered
  }
}

TEST_F(BrownianTest, HeadingsChangeEveryFiveToFifteenSecondsAtTheLowestFrequency) {
  ZQK_BrownAnimation& a = Make(200);
  float lo = 100, hi = 0;
  for (const auto& p : a.particles) {
    const float t = SteeringOf(*p).headingTimer;
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  EXPECT_GE(lo, 5.0f);
  EXPECT_LE(hi, 15.0f);
  EXPECT_LT(lo, 6.0f);
  EXPECT_GT(hi, 14.0f);
  for (const auto& p : a.particles) {
    const float speed = base::Vec3Length(SteeringOf(*p).velocity);
    EXPECT_GE(speed, 75.0f - 1e-3f);
    EXPECT_LE(speed, 100.0f + 1e-3f);
  }
}

TEST_F(BrownianTest, NoTravelKeepsThemStillWhileTheirHeadingsChange) {
  ZQK_BrownAnimation& a = Make(5, 0);
  std::vector<base::Vec3> where, heading;
  for (const auto& p : a.particles) {
    where.push_back(p->position);
    heading.push_back(SteeringOf(*p).velocity);
  }
  Frames(*mech_, 0, 20, 1.0 / 60);  // frames shorter than the steering time
  int i = 0;
  for (const auto& p : a.particles) {
    EXPECT_EQ(p->position, where[i]);
    EXPECT_NE(SteeringOf(*p).velocity, heading[i]);
    ++i;
  }
}

TEST_F(BrownianTest, CountsAreCutAndCapped) {
  ZQK_BrownAnimation& a = Make(10);
  EXPECT_EQ(a.particles.size(), 10u);
  a.count.value = 4;
  a.Populate();
  EXPECT_EQ(a.particles.size(), 4u);
  a.count.value = 0;
  a.Populate();
  EXPECT_TRUE(a.particles.empty());
  a.count.value = std::numeric_limits<uint32_t>::max();
  a.Populate();
  EXPECT_EQ(a.particles.size(), static_cast<size_t>(ZQK_ParticlePool::kMaxParticles));
}

TEST_F(BrownianTest, RandomTimelinesLeaveThemEmptyAfterEveryReset) {
  for (bool fireflies : {false, true}) {
    ZQK_BrownAnimation& a = fireflies ? Make<ZQK_Firefly>(12) : Make(12);
    mech_->Reset();
    EXPECT_TRUE(a.particles.empty());
    Frames(*mech_, 0, 1, 0.1);
    EXPECT_TRUE(a.particles.empty());
  }
  // The continuous timeline pre-warms them instead: they have wandered.
  auto* a = new ZQK_BrownAnimation();
  a->count.value = 3;
  a->travelScale.SetValue(25);
  a->area.area.SetFromSize(100, 100, {50, 50, 0});
  Run(a);
  ASSERT_EQ(a->particles.size(), 3u);
}

class FireflyTest : public BrownianTest {
 protected:
  ZQK_Firefly& MakeFireflies(int trailGlow, int glow) {
    ZQK_Firefly& f = Make<ZQK_Firefly>(3);
    OurLook(f.trail.appearance);
    f.trail.appearance.LoadTextures();
    f.trail.appearance.LoadEffects();
    f.trail.emitter.counter.rate.SetValue(100);  // 20 a second per firefly
    f.trail.lifetime.SetValue(100);
    f.trail.appearance.glowMode.value = trailGlow;
    f.appearance.glowMode.value = glow;
    return f;
  }
};

TEST_F(FireflyTest, TheTrailIsDrawnUnderTheFireflies) {
  ZQK_Firefly& f = MakeFireflies(0, 0);
  CountingLight& light = Light();
  Frames(*mech_, 0, 0.5, 0.1);
  const int trailQuads = static_cast<int>(f.trail.trail.size());
  ASSERT_GT(trailQuads, 3);
  EXPECT_EQ(mech_->QuadCount(0), trailQuads);
  EXPECT_EQ(mech_->QuadCount(1), 3);
  device_->GetTrace().Clear();
  int counter = 0;
  mech_->Render(&light, &counter);
  std::vector<std::string> draws;
  for (const auto& d : device_->GetTrace().Find("DrawIndexedPrimitive")) draws.push_back(d.call);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_NE(draws[0].find(", " + std::to_string(2 * trailQuads) + ","), std::string::npos) << draws[0];
  EXPECT_NE(draws[1].find(", 6,"), std::string::npos) << draws[1];
}

TEST_F(FireflyTest, FirefliesTakeTheFirstColour) {
  auto* f = new ZQK_Firefly();
  f->count.value = 2;
  f->appearance.colors.colors.value = {0x0060FFFF, 0x00FF0000};
  OurLook(f->appearance);
  Run(f);
  ASSERT_EQ(f->particles.size(), 2u);
  mech_->Update(0.1);
  const DX_V::PCT* v = mech_->LockQuads(1, 2);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i].color & 0x00FFFFFFu, 0x00FFFF60u) << i;  // not black
  mech_->UnlockLayer(1);
}

TEST_F(FireflyTest, EachGlowingLookSwitchesTheLightMapWithoutReplacing) {
  const struct {
    int trailGlow, glow, count;
  } cases[] = {{0, 0, 0}, {2, 0, 1}, {1, 2, 1}, {2, 2, 2}};
  for (const auto& c : cases) {
    ZQK_Firefly& f = MakeFireflies(c.trailGlow, c.glow);
    EXPECT_EQ(f.DrawsToLightMap(), c.count);
    CountingLight& light = Light();
    Frames(*mech_, 0, 0.2, 0.1);
    int counter = c.count;
    mech_->Render(&light, &counter);
    EXPECT_EQ(light.switches, c.count);
    EXPECT_EQ(light.replaces, 0);
    EXPECT_EQ(counter, 0);
  }
}

}  // namespace
