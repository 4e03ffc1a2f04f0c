// Emitters and counters against their numbers: the even counter's 0.28 carry, the random
// counter's intervals (and the hostile bounds that used to loop forever), the birth points of
// each shape in draw order, slot reuse of the position array and its use-after-free guard.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ParticleEmitters.h"
#include "scene/registry/StartupObjects.h"
#include "scene/util/GeometryUtils.h"
#include "tests/particles/ParticleFixture.h"

namespace {

float Unit(int r) { return static_cast<float>(r) / 32767.0f; }

TEST(EvenImitter, TwentyPerSecondCarriesTheFraction) {
  ZQK_EvenImitter counter;
  EXPECT_FLOAT_EQ(counter.rate.result, 20.0f);
  const int expected[] = {0, 0, 0, 1};
  for (int n : expected) EXPECT_EQ(counter.Count(0.016f), n);
  EXPECT_NEAR(counter.accumulator * 20.0f, 0.28f, 1e-4f);
  // Rate 0 emits nothing and keeps the accumulator.
  counter.rate.SetValue(0);
  EXPECT_EQ(counter.Count(10.0f), 0);
  EXPECT_NEAR(counter.accumulator * 20.0f, 0.28f, 1e-4f);
}

TEST(EvenImitter, HugeCountsClampToTheRoom) {
  ZQK_EvenImitter counter;
  counter.rate.SetValue(0xFFFFFFFFu);  // ~8.6e8 per second
  EXPECT_EQ(counter.Count(1000.0f, 500), 500);
  EXPECT_EQ(counter.accumulator, 0.0f);  // what did not fit is dropped
  counter.Count(std::numeric_limits<float>::infinity(), 7);
  EXPECT_EQ(counter.Count(1.0f, 7), 7);
}

TEST(RndImitter, FirstPositiveStepThenOnePerInterval) {
  base::SRand(3);
  ZQK_RndImitter counter;
  EXPECT_EQ(counter.Count(0.0f), 0);
  EXPECT_EQ(counter.Count(0.016f), 1);
  base::SRand(3);
  const double first = 0.5 + Unit(base::Rand()) * 1.0f;
  EXPECT_NEAR(counter.next, first, 1e-6);
  // A step of 5 s brings several at once (intervals of at most 1.5 s).
  const int many = counter.Count(5.0f);
  EXPECT_GE(many, 3);
  EXPECT_LE(many, 10);
}

TEST(RndImitter, BoundsThatNeverAdvanceStillEnd) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float lo, hi;
    int first, second;  // counts of two steps of 0.1 s
  } cases[] = {
      {"both_zero_one_per_call", 0, 0, 1, 1},
      {"negative_counts_as_zero", -1, -0.5f, 1, 1},
      {"nan_counts_as_zero", nan, 1, 1, 1},
      {"infinite_counts_as_zero", 0.5f, inf, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_RndImitter counter;
    counter.minimum.value = c.lo;
    counter.maximum.value = c.hi;
    EXPECT_EQ(counter.Count(0.1f), c.first);
    EXPECT_EQ(counter.Count(0.1f), c.second);
    if (std::isnan(c.lo)) {
      EXPECT_TRUE(std::isnan(counter.minimum.value));  // the stored value is kept
    }
  }
  // Tiny intervals: at most the room per call, then the next time catches up.
  ZQK_RndImitter tiny;
  tiny.minimum.value = 1e-30f;
  tiny.maximum.value = 1e-30f;
  EXPECT_EQ(tiny.Count(1.0f, 1000), 1000);
  EXPECT_DOUBLE_EQ(tiny.next, tiny.elapsed);
}

TEST(RndImitter, IntervalsAfterThirtyDaysAsAtStart) {
  ZQK_RndImitter early, late;
  late.elapsed = late.next = 30.0 * 86400.0;
  base::SRand(9);
  std::vector<int> a, b;
  for (int i = 0; i < 200; ++i) a.push_back(early.Count(0.05f));
  base::SRand(9);
  for (int i = 0; i < 200; ++i) b.push_back(late.Count(0.05f));
  EXPECT_EQ(a, b);
}

class EmitTest : public ::testing::Test {
 protected:
  void SetUp() override { base::SRand(1); }
  ZQK_PoolRef pool;
  ZQK_Newborns out;
};

TEST_F(EmitTest, RectDrawsYThenX) {
  ZQK_RectImitter rect;
  rect.area.SetFromSize(200, 100, {100, 50, 7});
  rect.Emit(*pool, out, 1);
  base::SRand(1);
  const float ry = Unit(base::Rand()), rx = Unit(base::Rand());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0]->position.y, 0.0f + ry * 100.0f);
  EXPECT_FLOAT_EQ(out[0]->position.x, 0.0f + rx * 200.0f);
  EXPECT_EQ(out[0]->position.z, 0.0f);
}

TEST_F(EmitTest, CircleAndSectorPlaceAroundTheirCentre) {
  ZQK_CircleImitter circle;
  circle.position.value = {10, 20, 0};
  circle.Emit(*pool, out, 3);  // diameter 0: all at the centre
  for (auto& p : out) EXPECT_EQ(p->position, (base::Vec3{10, 20, 0}));
  out.clear();
  circle.diameter = 40.0f;
  base::SRand(4);
  circle.Emit(*pool, out, 1);
  base::SRand(4);
  const float length = Unit(base::Rand()) * 40.0f / 2.0f;
  base::Vec3 offset;
  RandomDirection2D(offset, length, 0.0f, 360.0f);
  EXPECT_EQ(out[0]->position, (base::Vec3{10, 20, 0} + offset));

  ZQK_SectorImitter sector;
  sector.position.value = {0, 0, 0};
  sector.sector.value = 90;
  sector.sector.spread.value = 20;
  sector.radius.value = 100;
  out.clear();
  base::SRand(6);
  sector.Emit(*pool, out, 1);
  base::SRand(6);
  const float l = Unit(base::Rand()) * 100.0f;
  RandomDirection2D(offset, l, 80.0f, 100.0f);
  EXPECT_EQ(out[0]->position, offset);
}

TEST_F(EmitTest, PointEmitsAtTheCapAndCentresOnTheScene) {
  ZQK_PointImitter point;
  ZQK_RenderContext context;
  context.sceneWidth = 640;
  context.sceneHeight = 480;
  CurrentRenderContextSlot() = &context;
  point.CenterOnScreen();
  CurrentRenderContextSlot() = nullptr;
  EXPECT_EQ(point.position.value, (base::Vec3{320, 240, 0}));
  point.Emit(*pool, out, 0);
  point.Emit(*pool, out, -3);
  EXPECT_TRUE(out.empty());
  point.Emit(*pool, out, ZQK_ParticlePool::kMaxParticles + 10);
  EXPECT_EQ(out.size(), static_cast<size_t>(ZQK_ParticlePool::kMaxParticles));
}

TEST_F(EmitTest, PositionArrayReusesSlotsOfDeadParticles) {
  ZQK_PosArrImitter array;
  array.SetPoints({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  array.Emit(*pool, out, 5);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(array.freeSlots.empty());
  array.Emit(*pool, out, 1);
  EXPECT_EQ(out.size(), 3u);
  const float freed = out[1]->position.x;
  out.erase(out.begin() + 1);  // that particle dies
  ASSERT_EQ(array.freeSlots.size(), 1u);
  array.Emit(*pool, out, 1);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out.back()->position.x, freed);
  for (auto& p : out) EXPECT_TRUE(p->Step(0.1f));  // slot routines keep them alive
}

TEST_F(EmitTest, ParticlesOutlivingTheirPositionArrayLeaveItAlone) {
  {
    ZQK_PosArrImitter array;
    array.SetPoints({{1, 0, 0}, {2, 0, 0}});
    array.Emit(*pool, out, 2);
    ZQK_PosArrImitter copy(array);  // holds none of the particles
    EXPECT_EQ(copy.freeSlots.size(), 2u);
  }
  out.clear();  // the routines must not write into the destroyed emitter (ASan)
}

TEST(PosArrImitterRecord, ReadsPointsAndRefusesHostileCounts) {
  using namespace scenebytes;
  const Bytes good = Cat({I32(2), F32(1), F32(2), F32(3), F32(4), F32(5), F32(6)});
  fixture::Reader r(fixture::Source::File, good);
  ZQK_PosArrImitter array;
  array.Read(r.ar());
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  ASSERT_EQ(array.slots.size(), 2u);
  EXPECT_EQ(array.slots[1].point, (base::Vec3{4, 5, 6}));
  EXPECT_EQ(array.freeSlots, (std::vector<int>{0, 1}));
  particle_test::Writer w;
  array.Write(w.ar());
  EXPECT_EQ(w.Bytes(), good);

  fixture::Reader bad(fixture::Source::File, Cat({I32(1000000), F32(1)}));
  try {
    array.Read(bad.ar());
    FAIL() << "accepted a count past the bytes left";
  } catch (const VQ_Error& e) {
    EXPECT_NE(std::string(e.Detail()).find("position count"), std::string::npos) << e.Detail();
  }
}

}  // namespace
