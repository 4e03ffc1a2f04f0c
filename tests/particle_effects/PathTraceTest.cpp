// The particle path and the particle trace: their records, the path's births, speed factors,
// band ramps and bounded pre-warm, the trace's drops (their pace along the path, the timelines
// and counts that drop nothing, counts so large the float spacing stops counting), and a
// lifetime of 0 with a colour ramp.
#include <gtest/gtest.h>

#include <limits>

#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/ZQK_ParticlePath.h"
#include "particle_effects/ZQK_ParticleTrace.h"
#include "particles/system/ParticleRoutines.h"
#include "tests/particle_effects/EffectRecordFixture.h"
#include "tests/particles/LatestBaseBytes.h"
#include "tests/particles/NullSystemFixture.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"

using namespace particle_test;

namespace {

Bytes Vec(float x, float y, float z) { return Cat({F32(x), F32(y), F32(z)}); }
// Two Bezier points: (10, 20) with an out handle, (300, 40) with an in handle.
Bytes TwoPoints() {
  return Cat({I32(2), I32(1), Vec(10, 20, 0), Vec(30, 0, 0), Vec(0, 0, 0), I32(1),
              Vec(300, 40, 0), Vec(0, 0, 0), Vec(-30, 0, 0)});
}

TEST(PathRecords, PathReadsAndWritesBack) {
  const Bytes bytes = Cat({Head("ZQK_ParticlePath", 1), TwoPoints(), U32(50), U32(120), U32(30),
                           U32(40), I32(1), U32(2500), U32(10), U32(20), U32(15), U32(85),
                           LatestSystemRecord(), LatestBaseRecord()});
  auto path = ReadRecord<ZQK_ParticlePath>(bytes);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->path.GetCount(), 2);
  EXPECT_EQ(path->path.points[1]->value, (base::Vec3{300, 40, 0}));
  EXPECT_EQ(path->path.points[0]->outHandle.value, (base::Vec3{30, 0, 0}));
  EXPECT_FLOAT_EQ(path->birthRate.rate.result, 10.0f);
  EXPECT_FLOAT_EQ(path->speed.result, 120.0f);
  EXPECT_FLOAT_EQ(path->speedSpread.result, 0.7f);
  EXPECT_EQ(path->bandWidth.value, 40u);
  EXPECT_EQ(path->wanderMode.value, 1);
  EXPECT_FLOAT_EQ(path->waveFrequency.result, 1.0f);
  EXPECT_FLOAT_EQ(path->startWidth.result, 0.1f);
  EXPECT_FLOAT_EQ(path->endWidth.result, 0.2f);
  EXPECT_FLOAT_EQ(path->swellInEnd.result, 0.15f);
  EXPECT_FLOAT_EQ(path->swellOutStart.result, 0.85f);
  ExpectWrittenBack(*path, bytes);
}

TEST(PathRecords, TraceReadsAndWritesBack) {
  const Bytes bytes = Cat({Head("ZQK_ParticleTrace", 1), TwoPoints(), U32(11), U32(150), U32(6),
                           U32(25), LatestSystemRecord(), LatestBaseRecord()});
  auto trace = ReadRecord<ZQK_ParticleTrace>(bytes);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->path.GetCount(), 2);
  EXPECT_EQ(trace->dropCount.value, 11u);
  EXPECT_FLOAT_EQ(trace->lifetime.result, 1.5f);
  EXPECT_EQ(trace->scatterRadius.value, 6u);
  EXPECT_FLOAT_EQ(trace->driftSpeed.result, 25.0f);
  ExpectWrittenBack(*trace, bytes);
}

TEST(PathRecords, ControlPointCountsPastTheEndNameTheClassAndOffset) {
  for (const char* name : {"ZQK_ParticlePath", "ZQK_ParticleTrace"}) {
    const std::string error = ReadError(Cat({Head(name, 1), I32(5000), I32(1), F32(0)}));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("offset"), std::string::npos) << error;
  }
}

// A straight path from (0, 50) to (length, 50).
void StraightPath(SplinePath& path, float length) {
  path.points.clear();
  for (float x : {0.0f, length}) path.points.emplace_back(new DX_BSplinePnt(DX_SmartPnt({x, 50, 0})));
}

// A path that counts its simulation steps.
class CountingPath : public ZQK_ParticlePath {
 public:
  ZQK_ParticleSystemCtrl* Clone() const override { return new CountingPath(*this); }
  void EmitParticles(float step, ZQK_Newborns& born) override {
    ++steps;
    ZQK_ParticlePath::EmitParticles(step, born);
  }
  int steps = 0;
};

class PathTest : public NullSystemTest {
 protected:
  // A straight path of `length` at `speed`, births at `rate` x 0.2 per second.
  CountingPath& Make(float length, unsigned speed, unsigned rate, int timeline = 0) {
    auto* p = new CountingPath();
    StraightPath(p->path, length);
    p->speed.SetValue(speed);
    p->birthRate.rate.SetValue(rate);
    p->timing.value = timeline;
    OurLook(p->appearance);
    Run(p);
    return *p;
  }
};

TEST_F(PathTest, PrewarmRunsForTheLengthAtTheSpeedWithinItsBounds) {
  const struct {
    const char* name;
    float length;
    unsigned speed, rate;
    int steps;
  } cases[] = {{"speed_0", 1000, 0, 5, 0},
               {"ten_million_units_stop_at_the_cap", 1e7f, 100, 0, kMaxPrewarmSteps},
               {"twenty_seconds", 2000, 100, 0, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Make(c.length, c.speed, c.rate).steps, c.steps);
  }
  // Fewer than two points: no length, no step, no birth.
  auto* one = new CountingPath();
  one->path.points.emplace_back(new DX_BSplinePnt());
  Run(one);
  EXPECT_EQ(one->steps, 0);
  Frames(*mech_, 0, 1, 0.1);
  EXPECT_TRUE(one->particles.empty());
}

TEST_F(PathTest, ALongSlowPathIsFilledAtTheFirstFrame) {
  CountingPath& p = Make(2000, 1, 5);  // one birth a second, 2,000 s along the path
  EXPECT_EQ(p.steps, 20004);
  ASSERT_GE(p.particles.size(), 1998u);
  EXPECT_LE(p.particles.size(), 2001u);
  EXPECT_GT(p.particles.front()->position.x, 1990.0f);  // the oldest near the end
  EXPECT_LT(p.particles.back()->position.x, 1.0f);      // the youngest at the start
}

TEST_F(PathTest, BirthsFollowTheTimelineAndStartAtTheFirstPoint) {
  CountingPath& p = Make(1000, 10, 50, 1);  // 10 per second, not pre-warmed
  ZQK_Timing* timeline = p.timing.Current();
  ASSERT_NE(timeline, nullptr);
  timeline->value = 0.5f;
  p.Simulate(1.0f);
  EXPECT_EQ(p.particles.size(), 5u);
  // Newborn i of 5 caught up by i / 5 of the step: i x 2 units along at speed 10.
  int i = 0;
  for (const auto& q : p.particles) EXPECT_NEAR(q->values[0], 2.0f * i++, 1e-4f);
}

TEST_F(PathTest, NoSpreadGivesEverySpeedFactorOne) {
  CountingPath& p = Make(1000, 10, 50, 1);
  p.Simulate(1.0f);
  ASSERT_FALSE(p.particles.empty());
  for (const auto& q : p.particles)
    EXPECT_EQ(static_cast<IPR_PathTracker*>(q->primary.Get())->speedFactor, 1.0f);
}

TEST_F(PathTest, BandRampsFollowTheSwellFractions) {
  CountingPath& p = Make(1000, 10, 0, 1);
  ZQK_Particle& q = *AddParticle(p.particles, {0, 50, 0});
  const auto bandAt = [&](float age) {
    q.values[0] = age;
    q.factors[6] = 1.0f;
    q.routines[1]->Step(0, q);
    q.routines[2]->Step(0, q);
    return q.factors[6];
  };
  const struct {
    unsigned swellIn, swellOut, start, end;
    float ages[5], band[5];
  } cases[] = {
      // The band grows from nothing over the first 10 % and closes over the last 10 %.
      {10, 90, 0, 0, {0, 50, 100, 500, 950}, {0, 0.5f, 1, 1, 0.5f}},
      {10, 90, 50, 20, {0, 50, 500, 950, 1000}, {0.5f, 0.75f, 1, 0.6f, 0.2f}},
      // Swell-out before swell-in: both ends 0.
      {60, 40, 50, 20, {0, 300, 500, 700, 1000}, {0, 0.5f, 25 / 36.0f, 0.5f, 0}},
  };
  for (const auto& c : cases) {
    p.swellInEnd.SetValue(c.swellIn);
    p.swellOutStart.SetValue(c.swellOut);
    p.startWidth.SetValue(c.start);
    p.endWidth.SetValue(c.end);
    q.routines.Clear();
    q.primary = {};
    p.InitPathParticle(q);
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(bandAt(c.ages[i]), c.band[i], 1e-5f) << c.swellIn << "/" << c.swellOut << " at "
                                                       << c.ages[i];
  }
}

TEST_F(PathTest, WanderModesSetTheLateralOffset) {
  CountingPath& p = Make(1000, 10, 0, 1);
  p.waveFrequency.SetValue(2500);  // 1 radian per unit
  ZQK_Particle& q = *AddParticle(p.particles, {0, 50, 0});
  p.wanderMode.value = 1;
  p.InitPathParticle(q);
  EXPECT_EQ(q.values[6], 1.0f);
  EXPECT_NE(dynamic_cast<IPR_Perlin*>(q.routines[0].Get()), nullptr);
  ZQK_Particle& h = *AddParticle(p.particles, {0, 50, 0});
  p.wanderMode.value = 0;
  p.InitPathParticle(h);
  EXPECT_GE(h.values[6], -0.5f);
  EXPECT_LE(h.values[6], 0.5f);
  auto* wave = dynamic_cast<IPR_Harmonic*>(h.routines[0].Get());
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(std::fabs(wave->frequency), 1.0f);
  // Applied once at once: the factor holds cos(phase).
  EXPECT_NEAR(h.factors[6], std::cos(wave->phase), 1e-6f);
}

// A timeline that is on with a cycle of its own length (0: none).
class CycleTimeline : public ZQK_Timing {
 public:
  explicit CycleTimeline(float length) : length_(length) {}
  float GetCycleLength() const override { return length_; }

 private:
  float length_;
};

class TraceTest : public NullSystemTest {
 protected:
  ZQK_ParticleTrace& Make(unsigned drops, float cycle, float length = 1000) {
    auto* t = new ZQK_ParticleTrace();
    StraightPath(t->path, length);
    t->dropCount.value = drops;
    t->lifetime.SetValue(10000);
    t->timing.SetTiming(new CycleTimeline(cycle));
    OurLook(t->appearance);
    Run(t);
    return *t;
  }
};

TEST_F(TraceTest, DropsEveryTenthOfThePathOnceASecond) {
  ZQK_ParticleTrace& t = Make(11, 10.0f);
  EXPECT_TRUE(t.particles.empty());  // no pre-warm
  mech_->Update(0.1);
  ASSERT_EQ(t.particles.size(), 1u);  // the first at the start
  EXPECT_NEAR(t.particles.back()->position.x, 0.0f, 1e-3f);
  size_t drops = 1;
  for (int frame = 2; frame <= 30; ++frame) {
    mech_->Update(0.1 * frame);
    if (t.particles.size() != drops) {
      drops = t.particles.size();
      EXPECT_EQ(frame % 10, 1) << "a drop at frame " << frame;
      EXPECT_NEAR(t.particles.back()->position.x, 100.0f * (drops - 1), 1e-2f);
    }
  }
  EXPECT_EQ(drops, 3u);
  // Off: the run is cancelled and starts again from the path's start.
  t.timing.Current()->state = ZQK_Timing::kOff;
  mech_->Update(3.1);
  EXPECT_EQ(t.runDistance, 0.0f);
  t.timing.Current()->state = ZQK_Timing::kOn;
  mech_->Update(3.2);
  EXPECT_NEAR(t.particles.back()->position.x, 0.0f, 1e-3f);
}

TEST_F(TraceTest, NothingDropsWithOneDropOrWithoutACycle) {
  for (const auto& [drops, cycle] : {std::pair{1u, 10.0f}, std::pair{11u, 0.0f}}) {
    ZQK_ParticleTrace& t = Make(drops, cycle);
    Frames(*mech_, 0, 3, 0.1);
    EXPECT_TRUE(t.particles.empty()) << drops << " " << cycle;
  }
}

TEST_F(TraceTest, HugeDropCountsEndTheFrame) {
  // Spacings of 1e-4 fall by the float until the cap; 2.3e-7 do not fall at all.
  for (unsigned drops : {10000000u, std::numeric_limits<unsigned>::max()}) {
    ZQK_ParticleTrace& t = Make(drops, 10.0f);
    mech_->Update(0.0);
    mech_->Update(0.1);
    EXPECT_LE(t.particles.size(), static_cast<size_t>(ZQK_ParticlePool::kMaxParticles)) << drops;
    EXPECT_GE(t.particles.size(), 2u) << drops;
  }
}

TEST_F(TraceTest, DriftIsPerpendicularToThePath) {
  ZQK_ParticleTrace& t = Make(11, 1.0f);
  t.driftSpeed.SetValue(20);
  Frames(*mech_, 0, 0.5, 0.1);
  ASSERT_FALSE(t.particles.empty());
  for (const auto& p : t.particles) {
    EXPECT_NEAR(p->velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(base::Vec3Length(p->velocity), 20.0f, 1e-3f);
  }
}

TEST_F(TraceTest, LifetimeZeroWithAColourRampIsTheFirstColour) {
  for (int mode : {1, 2}) {
    ZQK_ParticleTrace& t = Make(101, 1.0f);
    t.lifetime.SetValue(0);
    t.appearance.colors.colorMode.value = mode;
    t.appearance.colors.colors.value = {0x0000FF, 0x00FF00, 0xFF0000};
    ZQK_Newborns none;
    t.EmitParticles(0.05f, none);
    ASSERT_FALSE(t.particles.empty());
    for (const auto& p : t.particles) EXPECT_EQ(p->color, 0x0000FFu) << mode;
    Frames(*mech_, 0, 0.3, 0.1);  // they die and new ones come, without a fault
  }
}

}  // namespace
