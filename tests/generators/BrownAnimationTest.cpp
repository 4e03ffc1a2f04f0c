// The Brownian animation: both record versions written back, the count kept at random points of
// the region, no motion at speed 0, the change periods' range, a picture pushed out coming back,
// a clone reading its own settings, the hostile count bound and the draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

#include "base/Random.h"
#include "generators/VQ_BrownAnimation.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

Bytes RegionTail() {
  Bytes b = Head("VQ_ParticleRctRgnGenerator", 1);
  for (const float v : {0.f, 0.f, 0.f, 0.f, 50.f, 0.f, 100.f, 0.f, 0.f, 100.f, 50.f, 0.f})
    b = Cat({b, F32(v)});
  return Cat({b, TexTail()});
}

std::unique_ptr<VQ_BrownAnimation> ReadBrown(const Bytes& bytes) {
  Reader in(Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  auto g = std::make_unique<VQ_BrownAnimation>();
  g->Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  return g;
}

TEST(BrownAnimationRecord, BothVersionsReadAndTheCurrentWrittenBack) {
  const Bytes fields = Cat({U32(5), U32(50), U32(25), U32(100), U32(49)});
  const Bytes v2 = Cat({Head("VQ_BrownAnimation", 2), fields, U32(50), RegionTail()});
  auto g = ReadBrown(v2);
  EXPECT_EQ(g->count.value, 5u);
  EXPECT_FLOAT_EQ(g->pictureSize.result, 0.5f);
  EXPECT_FLOAT_EQ(g->driftSpeed.result, 1.0f);
  EXPECT_FLOAT_EQ(g->changePeriod.result, 8.25f);
  EXPECT_FLOAT_EQ(g->steeringTime.result, 1.0f);
  EXPECT_FLOAT_EQ(g->frameClock.result, 0.5f);
  EXPECT_EQ(g->region.c3.value, (base::Vec3{100, 50, 0}));
  EXPECT_EQ(Written(*g), v2);
  // Version 1 has no frame clock: 100, the frames at their own delays.
  auto old = ReadBrown(Cat({Head("VQ_BrownAnimation", 1), fields, RegionTail()}));
  EXPECT_FLOAT_EQ(old->frameClock.result, 1.0f);
  EXPECT_EQ(Written(*old), Cat({Head("VQ_BrownAnimation", 2), fields, U32(100), RegionTail()}));
}

class BrownNull : public NullScene {
 protected:
  // `n` pictures in the region (0, 0)-(100, 50).
  static VQ_BrownAnimation Drift(unsigned n, uint32_t speedValue = 25) {
    VQ_BrownAnimation g;
    g.count.value = n;
    g.region.SetFromSize(100, 50, {50, 25, 0});
    g.keepId = true;
    g.driftSpeed.SetValue(speedValue, nullptr);
    g.pictureSize.SetValue(100, nullptr);
    return g;
  }
  static bool Inside(const base::Vec3& p) {
    return p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 50;
  }
};

TEST_F(BrownNull, CountFiveAppearsInTheRegionAndStaysFive) {
  VQ_BrownAnimation g = Drift(5);
  g.stored.assign(3, VQ_GenParticle(1, 2, 0));  // dropped at attachment
  Attached<VQ_BrownAnimation> a(g);
  EXPECT_TRUE(a.gen().stored.empty());
  a.gen().textureSets = {TextureSet(8, 6)};
  base::SRand(4);
  a.object->Update(0.0);
  ASSERT_EQ(a.gen().stored.size(), 5u);
  for (const VQ_GenParticle& p : a.gen().stored) EXPECT_TRUE(Inside(p.position));
  for (int i = 1; i <= 300; ++i) a.object->Update(0.02 * i);
  EXPECT_EQ(a.gen().stored.size(), 5u);
  EXPECT_EQ(a.object->QuadCount(0), 5u);
  // A picture is the first picture's size x the size factor, centred on its position.
  const std::vector<DX_V::PCT> v = Vertices(*a.object, 0);
  EXPECT_NEAR(v[2].x - v[0].x, 8.0f, 1e-3f);
  EXPECT_NEAR(v[0].y - v[1].y, 6.0f, 1e-3f);
  // Fewer wanted: the list is cut to the first ones.
  const base::Vec3 first = a.gen().stored[0].position;
  a.gen().count.value = 2;
  a.gen().KeepCount();
  ASSERT_EQ(a.gen().stored.size(), 2u);
  EXPECT_EQ(a.gen().stored[0].position, first);
}

TEST_F(BrownNull, SpeedZeroNeverMoves) {
  Attached<VQ_BrownAnimation> a(Drift(4, 0));
  a.object->Update(0.0);
  std::vector<base::Vec3> start;
  for (const VQ_GenParticle& p : a.gen().stored) start.push_back(p.position);
  for (int i = 1; i <= 200; ++i) a.object->Update(0.05 * i);
  for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(a.gen().stored[i].position, start[i]);
}

// The change period is drawn between half and one and a half times the mean.
TEST_F(BrownNull, ChangePeriodsSpanHalfToOneAndAHalfTheMean) {
  const struct {
    uint32_t value;
    float low, high;
  } cases[] = {{0, 0.125f, 0.375f}, {100, 4.125f, 12.375f}};
  for (const auto& c : cases) {
    VQ_BrownAnimation g = Drift(1);
    g.changePeriod.SetValue(c.value, nullptr);
    Attached<VQ_BrownAnimation> a(g);
    a.object->Update(0.0);
    float low = 1e9f, high = 0;
    // Many draws: re-arm the rule's timer at 0 and step once, reading the timer it drew.
    VQ_GenParticle& p = a.gen().stored[0];
    for (int i = 0; i < 2000; ++i) {
      auto& rule = std::get<PBrownian>(p.rules[0]);
      rule.changeTimer = 0.0f;
      p.position = {50, 25, 0};
      p.Step(0.001f);
      low = std::min(low, rule.changeTimer);
      high = std::max(high, rule.changeTimer);
    }
    EXPECT_GE(low, c.low - 0.01f) << c.value;
    EXPECT_LE(high, c.high + 0.01f) << c.value;
    EXPECT_LT(low, c.low + (c.high - c.low) * 0.1f) << c.value;
    EXPECT_GT(high, c.high - (c.high - c.low) * 0.1f) << c.value;
  }
}

TEST_F(BrownNull, PushedOutAPictureComesBack) {
  Attached<VQ_BrownAnimation> a(Drift(1, 25));
  a.object->Update(0.0);
  a.gen().stored[0].position = {300, 25, 0};
  for (int i = 1; i <= 1500 && !Inside(a.gen().stored[0].position); ++i)
    a.object->Update(0.02 * i);
  EXPECT_TRUE(Inside(a.gen().stored[0].position));
}

TEST_F(BrownNull, CloneReadsItsOwnSettingsAndOutlivesItsSource) {
  auto source = std::make_unique<VQ_BrownAnimation>(Drift(3));
  base::SRand(8);
  source->KeepCount();
  std::unique_ptr<VQ_BrownAnimation> copy(static_cast<VQ_BrownAnimation*>(source->Clone()));
  const PBrownianSettings* block = &copy->brownian;
  EXPECT_EQ(block->region, &copy->region);
  EXPECT_EQ(block->speedFactor, &copy->driftSpeed.result);
  for (const VQ_GenParticle& p : copy->stored)
    EXPECT_EQ(std::get<PBrownian>(p.rules[0]).settings, block);
  source.reset();  // the copy's rules must not read the freed source (ASan)
  for (int i = 0; i < 50; ++i) StepParticleList(0.05f, copy->stored);
  EXPECT_EQ(copy->stored.size(), 3u);
}

TEST_F(BrownNull, HostileCountStopsAtTheListBound) {
  VQ_BrownAnimation g = Drift(0xFFFFFFFFu, 0);
  g.KeepCount();
  EXPECT_EQ(g.stored.size(), VQ_ParticleGenerator::kMaxParticles);
}

TEST_F(BrownNull, DrawsLayerZeroWithTheFirstPictureOrNothing) {
  Attached<VQ_BrownAnimation> a(Drift(3));
  a.object->Update(0.0);
  Dev().GetTrace().Clear();
  a.gen().Render(light_.get(), a.object.get());
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 0);  // no picture
  a.gen().textureSets = {TextureSet()};
  Dev().GetTrace().Clear();
  a.gen().Render(light_.get(), a.object.get());
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 1);
  EXPECT_EQ(a.gen().DrawsToLightMap(), 0);
}

}  // namespace
