// The burst family running: emission under a scripted timeline (fades, off and on, resets),
// even rates thinned by the visibility, pre-warm steps, each particle's set-up in both aim
// modes, the effects' set-ups (fire's force, smoke's wind), the attach step, and the births the
// pool's cap holds (a four-billion burst, immortal fountains and sprays) with memory flat.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/Random.h"
#include "particle_effects/FountainEffects.h"
#include "particle_effects/SprayEffects.h"
#include "particles/system/ParticleRoutines.h"
#include "tests/particles/NullSystemFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

void Script(ZQK_ParticleSystemCtrl& system, int state, float value) {
  ZQK_Timing* t = system.timing.Current();
  ASSERT_NE(t, nullptr);
  t->state = state;
  t->value = value;
}

// Births of one step (the newborns are stepped, so the count is what Simulate added).
int Births(ZQK_ParticleSystemCtrl& system, float step = 0.1f) {
  const size_t before = system.particles.size();
  system.Simulate(step);
  return static_cast<int>(system.particles.size() - before);
}

// The screen angle of v in degrees (counter-clockwise, y down).
float ScreenAngle(const base::Vec3& v) { return std::atan2(-v.y, v.x) * 180.0f / kPi; }

template <class Base>
class CountingSteps : public Base {
 public:
  ZQK_ParticleSystemCtrl* Clone() const override { return new CountingSteps(*this); }
  void EmitParticles(float step, ZQK_Newborns& born) override {
    ++steps;
    Base::EmitParticles(step, born);
  }
  int steps = 0;
};

TEST(BurstEmission, ScriptedTimelineForBurstAndSplash) {
  const struct {
    int state;
    float value;
    int births;
    int64_t emitted;
  } script[] = {
      {ZQK_Timing::kFadingIn, 0.5f, 3, 3},   // 3.5 truncated
      {ZQK_Timing::kFadingIn, 0.5f, 0, 3},   // nothing more at the same visibility
      {ZQK_Timing::kOn, 1.0f, 4, 7},         // the rest of the count
      {ZQK_Timing::kOn, 1.0f, 0, 7},
      {ZQK_Timing::kFadingOut, 0.5f, 0, 7},  // a negative difference emits nothing
      {ZQK_Timing::kOff, 0.0f, 0, 0},        // off starts a fresh burst
      {ZQK_Timing::kFadingIn, 0.0f, 0, 0},
      {ZQK_Timing::kOn, 1.0f, 7, 7},
  };
  ZQK_BurstPtclSys burst;
  ZQK_SplashPtclSys splash;
  burst.count.value = 7;
  splash.count.value = 7;
  burst.range.value = 1000;  // long lives: births are not hidden by deaths
  burst.speed.SetValue(1);
  splash.lifetime.SetValue(100000);
  for (size_t i = 0; i < std::size(script); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const auto& s = script[i];
    Script(burst, s.state, s.value);
    Script(splash, s.state, s.value);
    EXPECT_EQ(Births(burst), s.births);
    EXPECT_EQ(burst.emitted, s.emitted);
    EXPECT_EQ(Births(splash), s.births);
    EXPECT_EQ(splash.emitted, s.emitted);
  }
}

TEST(BurstEmission, ResetRefiresAndNeverPrewarms) {
  CountingSteps<ZQK_BurstPtclSys> burst;
  CountingSteps<ZQK_SplashPtclSys> splash;
  for (ZQK_ParticleSystemCtrl* s : {static_cast<ZQK_ParticleSystemCtrl*>(&burst),
                                    static_cast<ZQK_ParticleSystemCtrl*>(&splash)}) {
    s->Reset();  // the continuous timeline, yet no pre-warm
  }
  EXPECT_EQ(burst.steps, 0);
  EXPECT_EQ(splash.steps, 0);
  burst.count.value = 5;
  burst.range.value = 100;
  burst.speed.SetValue(1);
  EXPECT_EQ(Births(burst), 5);
  EXPECT_EQ(Births(burst), 0);
  burst.Reset();
  EXPECT_TRUE(burst.particles.empty());
  EXPECT_EQ(burst.emitted, 0);
  EXPECT_EQ(Births(burst), 5);
  burst.Reset();
  EXPECT_EQ(Births(burst), 5);
}

TEST(BurstEmission, FountainsAndSpraysPrewarmAndFollowTheVisibility) {
  CountingSteps<ZQK_FontainPtclSys> fountain;
  CountingSteps<ZQK_SprayPtclSys> spray;
  CountingSteps<VQ_PtclFog> fog;
  fountain.Reset();
  spray.Reset();
  fog.Reset();
  EXPECT_EQ(fountain.steps, 51);
  EXPECT_EQ(spray.steps, 51);
  EXPECT_EQ(fog.steps, 81);
  // Rate value 100: 20 per second, 10 at half visibility.
  for (float value : {1.0f, 0.5f}) {
    ZQK_FontainPtclSys f;
    ZQK_SprayPtclSys s;
    f.range.value = 1000;
    f.speed.SetValue(1);
    s.lifetime.SetValue(100000);
    Script(f, ZQK_Timing::kOn, value);
    Script(s, ZQK_Timing::kOn, value);
    EXPECT_EQ(Births(f, 1.0f), static_cast<int>(20 * value)) << value;
    EXPECT_EQ(Births(s, 1.0f), static_cast<int>(20 * value)) << value;
  }
}

// A burst at (100, 50) of 200 particles, speed 25 (100 px/s), range 400.
ZQK_BurstPtclSys Burst(int aim, unsigned direction, unsigned spread, unsigned radius, int threeD) {
  ZQK_BurstPtclSys b;
  b.emitter.position.value = {100, 50, 0};
  b.count.value = 200;
  b.speed.SetValue(25);
  b.range.value = 400;
  b.aimMode.value = aim;
  b.direction.SetValue(direction);
  b.direction.spread.value = spread;
  b.radius.value = radius;
  b.threeD.value = threeD;
  return b;
}

TEST(BurstSetUp, AimZeroStaysInTheConeAndStartsAlongIt) {
  for (int threeD : {0, 1}) {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    base::SRand(7);
    ZQK_BurstPtclSys b = Burst(0, 90, 30, 20, threeD);
    b.EmitBatch(200, b.newborns);
    ASSERT_EQ(b.particles.size(), 200u);
    bool anyDepth = false;
    for (const ZQK_ParticleHandle& p : b.particles) {
      EXPECT_NEAR(base::Vec3Length(p->velocity), 100.0f, 1e-3f);
      const base::Vec3 offset = p->position - base::Vec3{100, 50, 0};
      const float along = base::Vec3Length(offset);
      EXPECT_LE(along, 20.0f + 1e-3f);
      // The start lies on the particle's own ray.
      EXPECT_NEAR(base::Vec3Length(base::Vec3Cross(offset, p->velocity)), 0.0f, 1e-2f);
      const base::Vec3 flat{p->velocity.x, p->velocity.y, 0};
      EXPECT_NEAR(ScreenAngle(flat), 90.0f, 15.0f + 1e-3f);  // up the screen, within the cone
      anyDepth = anyDepth || std::fabs(p->velocity.z) > 1.0f;
      EXPECT_EQ(p->values[2], 0.0f);  // the opacity sample never dims a burst
      EXPECT_FLOAT_EQ(p->Lifetime(), 4.0f);
    }
    EXPECT_EQ(anyDepth, threeD != 0);
  }
}

TEST(BurstSetUp, AimedParticlesMeetAtTheFocus) {
  base::SRand(3);
  ZQK_BurstPtclSys b = Burst(1, 0, 60, 50, 0);
  b.EmitBatch(100, b.newborns);
  // h = 50 / sin 30 = 100 along d = (1, 0, 0).
  const base::Vec3 focus{200, 50, 0};
  for (const ZQK_ParticleHandle& p : b.particles) {
    EXPECT_LE(base::Vec3Length(p->position - base::Vec3{100, 50, 0}), 50.0f + 1e-3f);
    const base::Vec3 to = base::Vec3Normalize(focus - p->position);
    const base::Vec3 v = p->velocity * (1.0f / 100.0f);
    EXPECT_NEAR(v.x, to.x, 1e-4f);
    EXPECT_NEAR(v.y, to.y, 1e-4f);
  }
  // Spread 0 (or radius 0): a parallel beam along d; radius 0 starts every one at the emitter.
  for (const auto& [spread, radius] : {std::pair{0u, 50u}, std::pair{60u, 0u}}) {
    ZQK_BurstPtclSys beam = Burst(1, 90, spread, radius, 0);
    beam.EmitBatch(20, beam.newborns);
    for (const ZQK_ParticleHandle& p : beam.particles) {
      EXPECT_NEAR(p->velocity.x, 0.0f, 1e-4f);
      EXPECT_NEAR(p->velocity.y, -100.0f, 1e-3f);
      if (radius == 0) {
        EXPECT_EQ(p->position, (base::Vec3{100, 50, 0}));
      }
    }
  }
}

TEST(BurstSetUp, SpreadZeroUpwardsLivesItsRange) {
  ZQK_BurstPtclSys b = Burst(0, 90, 0, 0, 0);
  b.count.value = 1;
  Script(b, ZQK_Timing::kOn, 1.0f);
  b.Simulate(0.1f);
  ASSERT_EQ(b.particles.size(), 1u);
  const ZQK_Particle& p = *b.particles.front();
  EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.velocity.y, -100.0f);  // 90 degrees flies up the screen
  for (int i = 0; i < 39; ++i) b.Simulate(0.1f);  // 3.9 s more: age 3.9
  ASSERT_EQ(b.particles.size(), 1u);
  EXPECT_NEAR(b.particles.front()->position.y, 50.0f - 390.0f, 0.1f);
  b.Simulate(0.2f);
  EXPECT_TRUE(b.particles.empty());
}

TEST(BurstSetUp, SplashKeepsTheAppearancesOpacityDrawAndFliesAtItsSpeed) {
  base::SRand(5);
  ZQK_SplashPtclSys s;
  s.area.area.SetFromSize(100, 50, {50, 25, 0});
  s.direction.value = 0;
  s.direction.spread.value = 0;
  s.speed.SetValue(60);
  s.lifetime.SetValue(100);
  s.EmitBatch(50, s.newborns);
  bool anyOpacity = false;
  for (const ZQK_ParticleHandle& p : s.particles) {
    anyOpacity = anyOpacity || p->values[2] > 0.0f;
    EXPECT_NEAR(p->velocity.x, 60.0f, 1e-4f);
    EXPECT_NEAR(p->velocity.y, 0.0f, 1e-4f);
    EXPECT_GE(p->position.x, 0.0f);
    EXPECT_LE(p->position.x, 100.0f);
    EXPECT_GE(p->position.y, 0.0f);
    EXPECT_LE(p->position.y, 50.0f);
    EXPECT_FLOAT_EQ(p->Lifetime(), 1.0f);
  }
  EXPECT_TRUE(anyOpacity);
  // The sector when the choice is set: within radius 30 of (10, 10), half the spread each side.
  s.particles.clear();
  s.emitterChoice.value = 1;
  s.sector.position.value = {10, 10, 0};
  s.sector.radius.value = 30;
  s.sector.sector.value = 0;
  s.sector.sector.spread.value = 90;
  s.EmitBatch(50, s.newborns);
  for (const ZQK_ParticleHandle& p : s.particles) {
    const base::Vec3 o = p->position - base::Vec3{10, 10, 0};
    EXPECT_LE(base::Vec3Length(o), 30.0f + 1e-3f);
    if (base::Vec3Length(o) > 1e-3f) {
      EXPECT_LE(std::fabs(ScreenAngle(o)), 45.0f + 1e-3f);
    }
  }
}

TEST(FountainEffectsSetUp, FireIsPushedAlongItsDirectionWhateverTheForcesFlag) {
  for (unsigned gravity : {0u, 4u}) {
    VQ_PtclFire fire;
    fire.direction.SetValue(90);
    fire.range.value = 100;
    fire.speed.SetValue(10);
    fire.appearance.gravity.SetValue(gravity);  // g = value x 5
    fire.appearance.flags = 0;
    fire.EmitBatch(3, fire.newborns);
    for (const ZQK_ParticleHandle& p : fire.particles) {
      EXPECT_NEAR(p->constantForce.x, 0.0f, 1e-5f);
      EXPECT_FLOAT_EQ(p->constantForce.y, -5.0f * static_cast<float>(gravity));
    }
  }
}

TEST(FountainEffectsSetUp, SmokeWindComesFirstAndTheForcesGoOff) {
  VQ_PtclSmoke smoke;
  smoke.wind.SetValue(100);
  smoke.appearance.airResistance.SetValue(30);  // k = 0.3
  smoke.appearance.flags = ZQK_ParticleAppearance::kForces;
  smoke.appearance.gravityMode.value = 1;
  smoke.appearance.gravity.SetValue(4);
  smoke.range.value = 100;
  smoke.speed.SetValue(10);
  smoke.EmitBatch(2, smoke.newborns);
  EXPECT_EQ(smoke.appearance.flags & ZQK_ParticleAppearance::kForces, 0);
  for (const ZQK_ParticleHandle& p : smoke.particles) {
    ASSERT_GE(p->routines.Size(), 2);
    const auto* wind = dynamic_cast<const IPR_Wind*>(p->routines[0].Get());
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->wind, (base::Vec3{500, 0, 0}));
    EXPECT_FLOAT_EQ(wind->strength, 0.3f);
    EXPECT_EQ(p->constantForce, (base::Vec3{0, 0, 0}));  // no gravity, no air resistance
    for (int i = 0; i < p->routines.Size(); ++i)
      EXPECT_EQ(dynamic_cast<const IPR_AirResist*>(p->routines[i].Get()), nullptr);
  }
}

TEST(BurstFaults, NoLifeIsZeroNotNaNAndColoursStayInTheList) {
  // Range 0 at speed 0 was 0 / 0; a splash's lifetime 0 gives the colour routine 0 / 0.
  for (int mode : {1, 2}) {
    SCOPED_TRACE("colour mode " + std::to_string(mode));
    ZQK_BurstPtclSys burst;
    ZQK_SplashPtclSys splash;
    for (ZQK_ParticleAppearance* a : {&burst.appearance, &splash.appearance}) {
      a->colors.colorMode.value = mode;
      a->colors.colors.value = mode == 1 ? std::vector<COLORREF>{0x0000FF, 0x00FF00}
                                         : std::vector<COLORREF>{1, 2, 3, 4, 5};
    }
    burst.EmitBatch(10, burst.newborns);
    splash.EmitBatch(10, splash.newborns);
    for (const ZQK_ParticleList* list : {&burst.particles, &splash.particles}) {
      ASSERT_EQ(list->size(), 10u);
      for (const ZQK_ParticleHandle& p : *list) {
        EXPECT_EQ(p->Lifetime(), 0.0f);
        EXPECT_EQ(p->color, mode == 1 ? 0x0000FFu : 1u);
      }
    }
    burst.Simulate(0.1f);
    splash.Simulate(0.1f);
    EXPECT_TRUE(burst.particles.empty());  // still dead at the first step
    EXPECT_TRUE(splash.particles.empty());
  }
}

TEST(BurstFaults, TheCapHoldsEndlessBirthsForTenMinutes) {
  ZQK_BurstPtclSys huge;  // four billion at once, living for ever
  huge.count.value = 0xFFFFFFFFu;
  huge.range.value = 100;
  huge.speed.SetValue(0);
  ZQK_FontainPtclSys fountain;  // 20,000 per second, living for ever
  fountain.rate.rate.SetValue(100000);
  fountain.range.value = 100;
  fountain.speed.SetValue(0);
  ZQK_SprayPtclSys spray;  // 4.3e7 s lives
  spray.rate.rate.SetValue(100000);
  spray.lifetime.SetValue(0xFFFFFFFFu);
  for (ZQK_ParticleSystemCtrl* s : {static_cast<ZQK_ParticleSystemCtrl*>(&huge),
                                    static_cast<ZQK_ParticleSystemCtrl*>(&fountain),
                                    static_cast<ZQK_ParticleSystemCtrl*>(&spray)}) {
    s->Simulate(10.0f);
    ASSERT_EQ(s->pool->LiveParticles(), ZQK_ParticlePool::kMaxParticles);
    const int64_t pieces = s->pool->LivePieces();
    for (int i = 0; i < 59; ++i) s->Simulate(10.0f);  // ten minutes in all
    EXPECT_EQ(s->pool->LiveParticles(), ZQK_ParticlePool::kMaxParticles);
    EXPECT_EQ(s->pool->LivePieces(), pieces);
  }
  EXPECT_TRUE(std::isinf(huge.particles.front()->Lifetime()));
  // The whole count (2^32 in single precision) is counted: the burst is done until its
  // timeline goes off again.
  EXPECT_EQ(huge.emitted, int64_t{1} << 32);
  huge.particles.clear();
  EXPECT_EQ(Births(huge), 0);
  Script(huge, ZQK_Timing::kOff, 0.0f);
  EXPECT_EQ(Births(huge), 0);
  Script(huge, ZQK_Timing::kOn, 1.0f);
  EXPECT_EQ(Births(huge), ZQK_ParticlePool::kMaxParticles);
}

// The attach step on the recording device, for objects placed and never placed.
using BurstAttach = particle_test::NullSystemTest;

TEST_F(BurstAttach, WavesOneLayerAndTheScreenForObjectsNeverPlaced) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "placed" : "never placed");
    auto* burst = new ZQK_BurstPtclSys();
    burst->keepId = keep;
    burst->emitter.position.value = {1, 2, 3};
    ZQK_ParticleSystemMech& burstMech = Run(burst);
    EXPECT_NE(burst->appearance.flags & ZQK_ParticleAppearance::kWaves, 0);
    EXPECT_EQ(burstMech.LayerCount(), 1);
    EXPECT_EQ(burstMech.QuadCount(0), 0);
    EXPECT_EQ(burst->emitter.position.value,
              (keep ? base::Vec3{1, 2, 3} : base::Vec3{100, 50, 0}));

    auto* spray = new ZQK_SprayPtclSys();
    spray->keepId = keep;
    spray->lifetime.SetValue(100);
    ZQK_ParticleSystemMech sprayMech(spray);
    EXPECT_NE(spray->appearance.flags & ZQK_ParticleAppearance::kWaves, 0);
    EXPECT_EQ(sprayMech.LayerCount(), 1);
    EXPECT_EQ(spray->area.area.c3.value, (keep ? base::Vec3{} : base::Vec3{200, 100, 0}));
    EXPECT_EQ(spray->sector.position.value, (keep ? base::Vec3{} : base::Vec3{100, 50, 0}));
    EXPECT_EQ(spray->sector.radius.value, keep ? 0u : 100u);
    EXPECT_EQ(spray->sector.sector.spread.value, keep ? 0u : 90u);
    // Under the continuous timeline the spray was pre-warmed as it was attached.
    EXPECT_FALSE(spray->particles.empty());
  }
}

}  // namespace
