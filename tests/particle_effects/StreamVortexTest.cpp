// The stream and vortex systems on the null device: the stream's edges, spread and jitter, each
// newborn advanced by its share of the step, the smoke's upturned area; the vortex's arms, its
// turn sense and tangential speed, arms 0, the arm turn after a very long run, speed 0.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "particle_effects/streams/VQ_StreamPtclSys.h"
#include "particle_effects/streams/ZQK_VortexPtclSys.h"
#include "particles/system/ParticleRoutines.h"
#include "tests/particle_effects/StreamsFixture.h"

namespace {

using streams_test::SystemFixture;

// Tests here call EmitParticles directly with a chosen step, so the newborn count is rate times
// step and can be worked out by hand.
class StreamTest : public SystemFixture {
 protected:
  // A 100 x 50 stream centred at (100, 50) (top edge y 25), lifetime 10 s, speed 100 px/s.
  VQ_StreamPtclSys* NewStream(unsigned spread, unsigned jitter) {
    auto* s = new VQ_StreamPtclSys();
    s->area.SetFromSize(100, 50, {100, 50, 0});
    s->lifetime.SetValue(1000);
    s->speed.SetValue(50);
    s->speed.jitter.SetValue(jitter);
    s->spread.SetValue(spread);
    // Rate 0 keeps particles out until a test sets its own rate after Run, so the list then holds
    // just the newborns of that test's step.
    s->rate.rate.SetValue(0);
    OurLook(s->appearance);
    return s;
  }
};

// With spread 0 a flight has no sideways part, so x stays where it was drawn on the top edge,
// between 50 and 150. Jitter 100 lets the speed fall anywhere from 0 to the full 100, while jitter
// 0 must give exactly 100.
TEST_F(StreamTest, SpreadZeroRunsParallelAndJitterBoundsTheSpeed) {
  for (unsigned jitter : {0u, 100u}) {
    SCOPED_TRACE("jitter " + std::to_string(jitter));
    VQ_StreamPtclSys& s = Run(NewStream(0, jitter));
    s.rate.rate.SetValue(5000);  // 1000 per second
    ZQK_Newborns born;
    // 1000 per second over 0.05 s makes the 50 particles expected below.
    s.EmitParticles(0.05f, born);
    EXPECT_TRUE(born.empty());  // the newborns are stepped here
    ASSERT_EQ(s.particles.size(), 50u);
    for (const ZQK_ParticleHandle& p : s.particles) {
      EXPECT_NEAR(p->velocity.x, 0.0f, 1e-4f);
      EXPECT_GE(p->velocity.y, 0.0f);
      EXPECT_LE(p->velocity.y, 100.0f + 1e-3f);
      if (jitter == 0) {
        EXPECT_FLOAT_EQ(p->velocity.y, 100.0f);
      }
      EXPECT_GE(p->position.x, 50.0f);
      EXPECT_LE(p->position.x, 150.0f);
    }
  }
}

// The upper bound alone would also hold if spread did nothing, since every slope would then be 0.
// The check on the largest slope shows that some of the 200 draws shift the target by more than
// half an edge. Jitter stays 0 because a speed drawn as 0 would make the slope 0 / 0.
TEST_F(StreamTest, SpreadShiftsTheTargetAlongTheTargetEdge) {
  VQ_StreamPtclSys& s = Run(NewStream(500, 0));  // spread factor 1
  s.rate.rate.SetValue(5000);
  ZQK_Newborns born;
  s.EmitParticles(0.2f, born);
  float largest = 0.0f;
  for (const ZQK_ParticleHandle& p : s.particles) {
    // The slope x / y of the flight reaches up to one edge length (100) over the height (50).
    const float slope = p->velocity.x / p->velocity.y;
    EXPECT_LE(std::fabs(slope), 2.0f + 1e-3f);
    largest = std::max(largest, std::fabs(slope));
  }
  EXPECT_GT(largest, 1.0f);
}

// Newborns of one step are spread evenly over it instead of starting as a clump. With 5 in 0.01 s
// the shares are 0, 0.002, 0.004, 0.006 and 0.008 s, so y runs 25, 25.2, 25.4, 25.6, 25.8. The
// check relies on the list keeping birth order.
TEST_F(StreamTest, NewbornIIsAdvancedByITimesTheStepOverN) {
  VQ_StreamPtclSys& s = Run(NewStream(0, 0));
  s.rate.rate.SetValue(2500);  // 500 per second: 5 in 0.01 s
  ZQK_Newborns born;
  s.EmitParticles(0.01f, born);
  ASSERT_EQ(s.particles.size(), 5u);
  int i = 0;
  for (const ZQK_ParticleHandle& p : s.particles) {
    const float share = static_cast<float>(i++) * 0.01f / 5.0f;
    EXPECT_FLOAT_EQ(p->values[0], share);
    EXPECT_NEAR(p->position.y, 25.0f + 100.0f * share, 1e-4f);
  }
}

TEST_F(StreamTest, NewlyPlacedStreamsFillTheSceneAndSmokeTurnsUpward) {
  auto* stream = NewStream(0, 0);
  // Must be cleared before Run, which is where the default placement replaces the corners set by
  // NewStream.
  stream->keepId = false;
  VQ_StreamPtclSys& s = Run(stream);
  EXPECT_EQ(s.area.c0.value, (base::Vec3{20, 10, 0}));  // 160 x 80 about (100, 50)
  EXPECT_EQ(s.area.c3.value, (base::Vec3{180, 90, 0}));

  auto* smoke = new VQ_PtclSmoke2();
  smoke->keepId = false;
  smoke->speed.SetValue(50);
  smoke->lifetime.SetValue(1000);
  smoke->rate.rate.SetValue(5000);
  OurLook(smoke->appearance);
  VQ_PtclSmoke2& m = Run(smoke);
  // The smoke's corners are the stream's with y swapped: c0 lies at the bottom (90) and c1 at the
  // top (10), which turns the flight upward without a negative speed.
  EXPECT_EQ(m.area.c0.value, (base::Vec3{20, 90, 0}));
  EXPECT_EQ(m.area.c1.value, (base::Vec3{20, 10, 0}));
  ZQK_Newborns born;
  m.EmitParticles(0.01f, born);
  ASSERT_FALSE(m.particles.empty());
  for (const ZQK_ParticleHandle& p : m.particles) {
    EXPECT_FLOAT_EQ(p->velocity.y, -100.0f);  // from the bottom edge up
    // A newborn is advanced by less than the 0.01 s step, so at 100 px/s it has risen less than 1
    // px from the edge.
    EXPECT_NEAR(p->position.y, 90.0f, 1.0f);
  }
}

// With all corners equal the flight has no direction, and normalising a zero vector would give
// NaN. Comparing velocity with zero catches that too, because NaN equals nothing.
TEST_F(StreamTest, ADegenerateAreaAndTheDefaultsStayFinite) {
  auto* s = new VQ_StreamPtclSys();  // corners all 0, lifetime 0, speed 0
  s->rate.rate.SetValue(5000);
  OurLook(s->appearance);
  s->appearance.colors.colorMode.value = 1;  // the life fraction picks the colour: 0 / 0
  Run(s);
  for (int frame = 1; frame <= 5; ++frame) s->Update(frame * 0.02);
  for (const ZQK_ParticleHandle& p : s->particles) {
    EXPECT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
    EXPECT_EQ(p->velocity, (base::Vec3{}));
  }
}

// ---- vortex ----

class VortexTest : public SystemFixture {
 protected:
  // A vortex centred at (100, 50), outward 100 px/s, no arm turn.
  ZQK_VortexPtclSys* NewVortex(unsigned arms, unsigned direction = 0) {
    auto* v = new ZQK_VortexPtclSys();
    v->emitter.position.value = {100, 50, 0};
    v->speed.SetValue(50);
    v->distance.value = 1000;
    v->arms.value = arms;
    v->armDirection.SetValue(direction);
    v->armTurn.SetValue(0);
    // Particles are set up by hand through InitParticle. With rate 0, EmitParticles still advances
    // the arm turn, which the turning test depends on.
    v->rate.rate.SetValue(0);
    OurLook(v->appearance);
    return v;
  }
  // Angle as seen on screen, counter-clockwise from the right: (0, -100) is 90 and (0, 100) is
  // 270. Negative results gain 360, but values down to -0.5 are left alone so that rounding just
  // below 0 does not read as 360.
  static float Degrees(const base::Vec3& v) {
    float a = std::atan2(-v.y, v.x) * 180.0f / 3.14159265f;  // y points down
    return a < -0.5f ? a + 360.0f : a;
  }
};

TEST_F(VortexTest, FourArmsOfWidthZeroLeaveAtRightAngles) {
  ZQK_VortexPtclSys& v = Run(NewVortex(4));
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    ZQK_ParticleHandle p = NewParticle(*v.pool, {100, 50, 0});
    v.InitParticle(*p);
    const float a = Degrees(p->velocity);
    // Rounds to the nearest quarter turn; the modulo folds an angle just under 360 back to arm 0,
    // and the 360 added below matches it.
    const int arm = static_cast<int>(std::lround(a / 90.0f)) % 4;
    EXPECT_NEAR(a, static_cast<float>(arm) * 90.0f + (a > 315.0f ? 360.0f : 0.0f), 1e-3f);
    EXPECT_NEAR(base::Vec3Length(p->velocity), 100.0f, 1e-3f);
    seen.insert(arm);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(VortexTest, ArmsZeroCountAsOne) {
  // Direction 90 instead of 0 shows that the single arm still follows armDirection.
  ZQK_VortexPtclSys& v = Run(NewVortex(0, 90));
  ZQK_ParticleHandle p = NewParticle(*v.pool, {100, 50, 0});
  v.InitParticle(*p);
  EXPECT_NEAR(p->velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p->velocity.y, -100.0f, 1e-4f);  // 90 degrees: up the screen
}

// With y pointing down, the clockwise velocity at offset (x, y) is (-y, x) times the rotation, so
// (0, 20) gives (-20, 0). The starting velocity (3, 4) must be replaced, not added to, except at
// the centre, where the offset gives no direction to turn in.
TEST_F(VortexTest, TurnSenseAndTangentialSpeed) {
  const struct {
    const char* name;
    int reversed;
    base::Vec3 offset;
    base::Vec3 velocity;
  } cases[] = {
      // Rotation 1 rad/s, no outward speed: the tangential speed is rotation x distance.
      {"clockwise_right", 0, {10, 0, 0}, {0, 10, 0}},
      {"clockwise_below", 0, {0, 20, 0}, {-20, 0, 0}},
      {"counter_clockwise_right", 1, {10, 0, 0}, {0, -10, 0}},
      {"at_the_centre_keeps_velocity", 0, {0, 0, 0}, {3, 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_VortexPtclSys& v = Run(NewVortex(1));
    v.speed.SetValue(0);
    v.rotation.SetValue(100);
    v.rotationReversed.value = c.reversed;
    ZQK_ParticleHandle p = NewParticle(*v.pool, v.emitter.position.value + c.offset);
    p->velocity = {3, 4, 0};
    IPR_VortexVel routine(v);
    EXPECT_TRUE(routine.Step(0.01f, *p));
    EXPECT_NEAR(p->velocity.x, c.velocity.x, 1e-4f);
    EXPECT_NEAR(p->velocity.y, c.velocity.y, 1e-4f);
  }
}

// Pins the order inside a step: move first, then recompute the velocity. The other way round, the
// routine would see the particle at distance 0 and the turn's 10 px/s would be absent after this
// step.
TEST_F(VortexTest, AFirstStepMovesWithTheArmVelocityThenFollowsTheSpiral) {
  ZQK_VortexPtclSys& v = Run(NewVortex(1));
  v.rotation.SetValue(100);
  ZQK_ParticleHandle p = NewParticle(*v.pool, {100, 50, 0});
  v.InitParticle(*p);
  ASSERT_TRUE(p->Step(0.1f));
  EXPECT_NEAR(p->position.x, 110.0f, 1e-3f);  // the set-up's velocity (100, 0) moved it
  EXPECT_NEAR(p->position.y, 50.0f, 1e-3f);
  EXPECT_NEAR(p->velocity.x, 100.0f, 1e-3f);  // then outward plus the turn at distance 10
  EXPECT_NEAR(p->velocity.y, 10.0f, 1e-3f);
}

TEST_F(VortexTest, ArmsTurnBySenseAndKeepTurningAfterAVeryLongRun) {
  for (int reversed : {0, 1}) {
    SCOPED_TRACE("reversed " + std::to_string(reversed));
    ZQK_VortexPtclSys& v = Run(NewVortex(1));
    v.armTurn.SetValue(10);  // 20 degrees per second
    v.armTurnReversed.value = reversed;
    ZQK_Newborns born;
    v.EmitParticles(1.0f, born);
    // The angle is reported without sign for both senses; the sense shows in the newborn's
    // direction, 340 for clockwise and 20 for reversed.
    EXPECT_NEAR(v.ArmTurnAngle(), 20.0, 1e-4);
    ZQK_ParticleHandle p = NewParticle(*v.pool, {100, 50, 0});
    v.InitParticle(*p);
    EXPECT_NEAR(Degrees(p->velocity), reversed == 0 ? 340.0f : 20.0f, 1e-3f);
    // Ten million degrees on: a frame's 0.03 degrees still moves the arms.
    v.armTurn.total = 1e7;
    v.EmitParticles(0.0015f, born);
    // The angle goes from 280.03 to 280.06 over the two calls, so no wrap disturbs the difference
    // below. A float total would fail here: near 1e7 its values are 1 apart, and adding 0.03 would
    // change nothing.
    EXPECT_NEAR(v.ArmTurnAngle(), std::fmod(1e7 + 0.03, 360.0), 1e-6);
    const double before = v.ArmTurnAngle();
    v.EmitParticles(0.0015f, born);
    EXPECT_NEAR(v.ArmTurnAngle() - before, 0.03, 1e-6);
    EXPECT_LT(v.ArmTurnAngle(), 360.0);
  }
}

TEST_F(VortexTest, SpeedZeroKeepsParticlesAtTheCentre) {
  const struct {
    const char* name;
    unsigned distance;
    bool infinite;
  } cases[] = {{"distance_0_lives_0", 0, false}, {"distance_100_lives_on", 100, true}};
  // The lifetimes match distance over speed: 100 / 0 is infinite, while 0 / 0 must come out as 0
  // and not NaN.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_VortexPtclSys& v = Run(NewVortex(2));
    v.speed.SetValue(0);
    v.rotation.SetValue(300);
    v.distance.value = c.distance;
    ZQK_ParticleHandle p = NewParticle(*v.pool, {100, 50, 0});
    v.InitParticle(*p);
    EXPECT_EQ(std::isinf(p->Lifetime()), c.infinite);
    if (!c.infinite) {
      EXPECT_EQ(p->Lifetime(), 0.0f);
    }
    p->Step(0.1f);
    // An exact comparison works because nothing may move the particle: there is no outward speed,
    // and at distance 0 the rotation adds none.
    EXPECT_EQ(p->position, (base::Vec3{100, 50, 0}));
  }
}

}  // namespace
