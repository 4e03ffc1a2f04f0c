// The rain on glass with drops placed by hand (a seeded InitDrop, then position, size and
// flags): the landing, safe from the border and from merges; two landed drops merging and the
// bigger one running; the merged-size cap; the running rules (stop against the fall, drag,
// shrink only above 0.7); directions; landed angles; the drawing order; the pre-warm; a merge
// whose time stands still; the cap on drops that never die.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/Random.h"
#include "particle_effects/streams/VQ_RainOnGlass.h"
#include "tests/particle_effects/StreamsFixture.h"

namespace {

using streams_test::SystemFixture;

class RainTest : public SystemFixture {
 protected:
  // Rain over a 200 x 100 area about (100, 50), running down (270 degrees) at 100 px/s^2,
  // drops 20 pixels wide, no births unless asked.
  VQ_RainOnGlass& NewRain(unsigned rate = 0) {
    auto* r = new VQ_RainOnGlass();
    r->emitter.geometry.area.SetFromSize(200, 100, {100, 50, 0});
    r->emitter.counter.rate.SetValue(rate);
    r->fall.SetValue(100);
    r->direction.SetValue(270);
    OurLook(r->appearance, 2022, 20);
    r->appearance.colors.colors.value = {0x00112233};
    return Run(r);
  }
  // A drop set up at `at`, its landing finished; then of size `size` and flags `flags` there.
  ZQK_ParticleHandle Drop(VQ_RainOnGlass& rain, base::Vec3 at, float size, int32_t flags) {
    ZQK_ParticleHandle p = NewParticle(*rain.pool, at);
    rain.InitDrop(*p);
    p->Step(rain::kLandingTime);
    p->position = at;
    p->velocity = {};
    p->values[1] = size;
    p->flags = flags;
    rain.particles.push_back(p);
    return p;
  }
  static float AngleOf(const ZQK_Particle& p) {
    return std::atan2(p.matrix.m[0][1], p.matrix.m[0][0]) * 180.0f / 3.14159265f;
  }
};

TEST_F(RainTest, ADropLandsIn015SecondsSafeFromBorderAndMerges) {
  VQ_RainOnGlass& rain = NewRain();
  ZQK_ParticleHandle p = NewParticle(*rain.pool, {100, 50, 0});
  rain.InitDrop(*p);
  // Set back by 10 drop widths against the run direction: far outside the area, still alive.
  EXPECT_NEAR(p->position.y, 50.0f - 200.0f, 1e-3f);
  EXPECT_EQ(p->values[2], 0.0f);
  EXPECT_NE(p->flags & rain::kLanding, 0);
  EXPECT_EQ(p->color, 0x00112233u);  // the colour at once
  ASSERT_TRUE(p->Step(0.05f));
  EXPECT_NEAR(p->position.y, 50.0f - 200.0f * 2.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(p->values[2], 1.0f / 3.0f, 1e-5f);
  // A landing drop is not merged into, nor does it merge.
  ZQK_ParticleHandle below = Drop(rain, {100, 50, 0}, 0.8f, 0);
  PRA_RainMerge merge;
  EXPECT_FALSE(merge.Perform(*p, below));
  EXPECT_TRUE(merge.Perform(*below, p));
  EXPECT_EQ(p->flags & rain::kMerging, 0);
  ASSERT_TRUE(p->Step(0.05f));
  ASSERT_TRUE(p->Step(0.05f));  // 0.15 s: in place (a float's worth of time is left)
  EXPECT_NEAR(p->position.y, 50.0f, 1e-3f);
  ASSERT_TRUE(p->Step(0.01f));
  EXPECT_EQ(p->flags & rain::kLanding, 0);
  EXPECT_EQ(p->values[2], 1.0f);
  // Landed, a drop whose centre leaves the area dies.
  p->position = {100, 120, 0};
  p->velocity = {};
  p->flags = 0;
  EXPECT_FALSE(p->Step(0.01f));
}

TEST_F(RainTest, TwoLandedDropsMergeAndTheBiggerOneRuns) {
  VQ_RainOnGlass& rain = NewRain();
  ZQK_ParticleHandle lower = Drop(rain, {100, 48, 0}, 0.8f, 0);
  ZQK_ParticleHandle upper = Drop(rain, {100, 40, 0}, 0.8f, 0);
  lower->cellOffset = {0.5f, 0.5f};
  lower->matrix = base::MatrixRotationZ(0.3f);
  ZQK_Newborns born;
  rain.EmitParticles(0.0f, born);  // sorted (upper first), then the pair merges
  EXPECT_TRUE(born.empty());
  ASSERT_EQ(rain.particles.front().Get(), upper.Get());
  EXPECT_NE(upper->flags & rain::kMerging, 0);
  EXPECT_EQ(lower->flags & rain::kMerging, 0);
  // The upper drop slides in over 0.1 s, fading.
  ASSERT_TRUE(upper->Step(0.05f));
  EXPECT_NEAR(upper->position.y, 44.0f, 1e-4f);
  EXPECT_NEAR(upper->values[2], 0.5f, 1e-5f);
  EXPECT_FALSE(upper->Step(0.06f));  // absorbed
  EXPECT_NEAR(lower->values[1], std::cbrt(2 * 0.512f), 1e-5f);  // about 1.008
  EXPECT_NE(lower->flags & rain::kRunning, 0);
  EXPECT_EQ(lower->cellOffset, (base::Vec2{0, 0}));
  EXPECT_EQ(lower->matrix, base::Matrix::Identity());
  // Above size 1 it runs at the full fall acceleration, undragged.
  lower->velocity = {0, 30, 0};
  ASSERT_TRUE(lower->Step(0.01f));
  EXPECT_NEAR(lower->constantForce.y, 100.0f, 1e-4f);
  EXPECT_NEAR(lower->constantForce.x, 0.0f, 1e-4f);
}

TEST_F(RainTest, MergedSizesStopAt13AndAStillMergeStaysFinite) {
  VQ_RainOnGlass& rain = NewRain();
  ZQK_ParticleHandle a = Drop(rain, {100, 40, 0}, 1.2f, 0);
  ZQK_ParticleHandle b = Drop(rain, {100, 45, 0}, 1.2f, rain::kRunning);
  IPR_RainMerge merge(b, 0.1f);
  EXPECT_FALSE(merge.Step(0.2f, *a));
  EXPECT_FLOAT_EQ(b->values[1], 1.3f);
  // A step equal to the time left, then time standing still: the merge completes.
  ZQK_ParticleHandle c = Drop(rain, {100, 40, 0}, 0.6f, 0);
  IPR_RainMerge still(b, 0.1f);
  EXPECT_TRUE(still.Step(0.1f, *c));
  EXPECT_FALSE(still.Step(0.0f, *c));
  EXPECT_TRUE(std::isfinite(c->position.y) && std::isfinite(c->values[2]));
}

TEST_F(RainTest, RunningDropsStopAgainstTheFallAndShrinkOnlyAbove07) {
  VQ_RainOnGlass& rain = NewRain();
  const struct {
    const char* name;
    float size;
    base::Vec3 velocity;
    bool stops;
    float sizeAfter;
  } cases[] = {
      {"against_the_fall_stops_dead", 0.9f, {0, -5, 0}, true, 0.9f},
      {"along_the_fall_shrinks", 0.8f, {0, 100, 0}, false, 0.8f - 100 * 0.1f * 0.001f},
      {"at_07_keeps_its_size", 0.7f, {0, 100, 0}, false, 0.7f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_ParticleHandle p = Drop(rain, {100, 50, 0}, c.size, rain::kRunning);
    p->velocity = c.velocity;
    IPR_RainDynamic dynamic(base::Vec3{0, 100, 0});
    ASSERT_TRUE(dynamic.Step(0.1f, *p));
    EXPECT_NEAR(p->values[1], c.sizeAfter, 1e-6f);
    if (c.stops) {
      EXPECT_EQ(p->velocity, (base::Vec3{}));
      EXPECT_EQ(p->constantForce, (base::Vec3{}));
    } else {
      // f - v k / s^3: a small drop is dragged.
      const float s = c.size;
      EXPECT_NEAR(p->constantForce.y, 100.0f - 100.0f * dynamic.k / (s * s * s), 1e-2f);
    }
  }
  // Merging, landing or landed drops are not driven.
  for (int32_t flags : {rain::kRunning | rain::kMerging, rain::kRunning | rain::kLanding, 0}) {
    ZQK_ParticleHandle p = Drop(rain, {100, 50, 0}, 0.9f, flags);
    p->velocity = {0, -5, 0};
    IPR_RainDynamic dynamic(base::Vec3{0, 100, 0});
    dynamic.Step(0.1f, *p);
    EXPECT_EQ(p->velocity, (base::Vec3{0, -5, 0})) << "flags " << flags;
  }
}

TEST_F(RainTest, DirectionsRunRightUpAndDown) {
  VQ_RainOnGlass& rain = NewRain();
  const struct {
    unsigned angle;
    base::Vec3 d;
  } cases[] = {{0, {1, 0, 0}}, {90, {0, -1, 0}}, {180, {-1, 0, 0}}, {270, {0, 1, 0}}};
  for (const auto& c : cases) {
    rain.direction.SetValue(c.angle);
    const base::Vec3 d = rain.RunDirection();
    EXPECT_NEAR(d.x, c.d.x, 1e-6f) << c.angle;
    EXPECT_NEAR(d.y, c.d.y, 1e-6f) << c.angle;
  }
  rain.direction.SetValue(0);
  ZQK_ParticleHandle p = Drop(rain, {100, 50, 0}, 1.1f, rain::kRunning);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(p->Step(0.02f));
  EXPECT_GT(p->position.x, 100.0f);  // a running drop runs right at 0 degrees
  EXPECT_NEAR(p->position.y, 50.0f, 1e-4f);
}

TEST_F(RainTest, KindsCellsAndLandedAnglesFromBaseAndSpread) {
  VQ_RainOnGlass& rain = NewRain();
  rain.appearance.baseAngle.value = 5;
  rain.appearance.angleSpread.value = 10;
  std::set<int> landedAngles, kinds;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    base::SRand(seed);
    const int kind = base::Rand() % 4;
    base::SRand(seed);
    ZQK_ParticleHandle p = NewParticle(*rain.pool, {100, 50, 0});
    rain.InitDrop(*p);
    kinds.insert(kind);
    EXPECT_EQ(p->cellSize, (base::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(p->cellOffset, (base::Vec2{kind % 2 * 0.5f, kind / 2 * 0.5f}));
    EXPECT_FALSE(p->primary);  // no lifetime: the age stays 0
    const int angle = static_cast<int>(std::lround(AngleOf(*p)));
    if (kind == 0) {
      EXPECT_NE(p->flags & rain::kRunning, 0);
      EXPECT_EQ(p->values[1], 1.0f);
      EXPECT_EQ(angle, 5);
    } else {
      EXPECT_EQ(p->flags & rain::kRunning, 0);
      EXPECT_GE(p->values[1], 0.5f);
      EXPECT_LE(p->values[1], 0.8f);
      EXPECT_GE(angle, -5);
      EXPECT_LE(angle, 15);
      landedAngles.insert(angle);
    }
  }
  EXPECT_EQ(kinds.size(), 4u);
  EXPECT_TRUE(landedAngles.count(-5) == 1 && landedAngles.count(15) == 1);
}

TEST_F(RainTest, TheListIsSortedTopFirstAndDropsAreSteppedTwiceAFrame) {
  VQ_RainOnGlass& rain = NewRain(500);  // 100 drops per second
  for (int frame = 1; frame <= 10; ++frame) rain.Update(frame * 0.1);
  ASSERT_GT(rain.particles.size(), 20u);
  rain.emitter.counter.rate.SetValue(0);
  ZQK_Newborns born;
  rain.EmitParticles(0.0f, born);
  const float h = 0.45f * 20.0f;
  float last = -1e9f;
  for (const ZQK_ParticleHandle& p : rain.particles) {
    const float top = p->position.y - p->values[1] * h;
    EXPECT_GE(top, last);
    last = top;
  }
  // A frame of 0.05 s steps a landing drop twice: two thirds of its way in.
  ZQK_ParticleHandle p = NewParticle(*rain.pool, {100, 50, 0});
  rain.InitDrop(*p);
  rain.particles.push_back(p);
  rain.Update(1.05);
  EXPECT_NEAR(p->position.y, 50.0f - 200.0f / 3.0f, 1e-2f);
}

TEST_F(RainTest, PrewarmIs150StepsAndDropsThatNeverDieHoldAtTheCap) {
  int steps = 0;
  VQ_RainOnGlass& rain = NewRain();
  EXPECT_EQ(RunPrewarm(rain.GetPrewarmTime(), [&] { ++steps; }), 150);
  EXPECT_EQ(steps, 150);
  auto* big = new VQ_RainOnGlass();
  big->emitter.geometry.area.SetFromSize(200, 100, {100, 50, 0});
  big->emitter.counter.rate.SetValue(500000);  // 100,000 per second, size 0: no merges
  OurLook(big->appearance, 2022, 0);
  VQ_RainOnGlass& capped = Run(big);
  for (int frame = 1; frame <= 8; ++frame) capped.Update(frame * 0.2);
  EXPECT_EQ(static_cast<int>(capped.particles.size()), ZQK_ParticlePool::kMaxParticles);
  EXPECT_EQ(capped.pool->LiveParticles(), ZQK_ParticlePool::kMaxParticles);
}

TEST_F(RainTest, AttachSetsRawSizeAndOpacityAndMakesItsOwnInteraction) {
  auto* scene = new VQ_RainOnGlass();
  OurLook(scene->appearance, 2022, 20);
  scene->interaction = ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_RainInteractionRoutine>(
      scene->pool.Get());
  std::unique_ptr<ZQK_ParticleSystemCtrl> owner(scene);
  auto* clone = static_cast<VQ_RainOnGlass*>(scene->Clone());
  EXPECT_EQ(clone->interaction.Get(), scene->interaction.Get());  // the copy shares it
  VQ_RainOnGlass& running = Run(clone);
  EXPECT_NE(running.interaction.Get(), scene->interaction.Get());
  EXPECT_NE(running.interaction.Get(), nullptr);
  const int raw = ZQK_ParticleAppearance::kRawSize | ZQK_ParticleAppearance::kRawOpacity;
  EXPECT_EQ(running.appearance.flags & raw, raw);
  EXPECT_EQ(Mech().LayerCount(), 1);
}

}  // namespace
