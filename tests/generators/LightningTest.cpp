// The lightning bolt: seeded bolts that repeat without touching the process stream, the point
// counts of the displacement passes and corner cutting, widths, the branch plan, the
// brightness table of the timeline states, the layers' quad counts, the bounds on sizes from
// the file, degenerate bolts without NaN, the records and the old record's random timeline.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/Random.h"
#include "generators/VQ_LightningGN.h"
#include "scene/timing/TimeLines.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;

VQ_LightningGN Bolt(unsigned subdivisions, unsigned jagged = 0) {
  VQ_LightningGN g;
  g.start.value = {0, 0, 0};
  g.end.value = {100, 0, 0};
  g.subdivisions.value = subdivisions;
  g.jaggedness.SetValue(jagged, nullptr);
  g.coreWidth.value = 4;
  g.glowWidth.value = 10;
  g.branchLength.SetValue(50, nullptr);
  g.branchAngle.SetValue(50, nullptr);
  return g;
}

size_t Branches(const std::vector<VQ_BoltPoint>& points, int depth,
                std::function<void(int)> seen = nullptr) {
  size_t n = 0;
  for (const VQ_BoltPoint& p : points) {
    if (p.branch.empty()) continue;
    ++n;
    if (seen) seen(depth);
    n += Branches(p.branch, depth + 1, seen);
  }
  return n;
}

unsigned Segments(const std::vector<VQ_BoltPoint>& points) {
  unsigned n = static_cast<unsigned>(points.size()) - 1;
  for (const VQ_BoltPoint& p : points)
    if (!p.branch.empty()) n += Segments(p.branch);
  return n;
}

bool SameBolt(const std::vector<VQ_BoltPoint>& a, const std::vector<VQ_BoltPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i].position == b[i].position) || a[i].width != b[i].width ||
        !SameBolt(a[i].branch, b[i].branch))
      return false;
  return true;
}

TEST(Lightning, SeededBoltsRepeatAndLeaveTheProcessStreamAlone) {
  VQ_LightningGN g = Bolt(5, 100);
  g.seed.value = 7;
  g.branches.value = 3;
  g.subBranches.value = 2;
  g.twigs.value = 4;
  base::SRand(99);
  const int expected = base::Rand();
  base::SRand(99);
  g.GenerateBolt();
  const std::vector<VQ_BoltPoint> first = g.bolt;
  g.GenerateBolt();
  EXPECT_TRUE(SameBolt(first, g.bolt));
  EXPECT_EQ(base::Rand(), expected);  // the process stream did not move

  g.random.value = 1;
  g.GenerateBolt();
  const std::vector<VQ_BoltPoint> one = g.bolt;
  g.GenerateBolt();
  EXPECT_FALSE(SameBolt(one, g.bolt));
}

TEST(Lightning, PassesAndCornerCuttingGiveThePointCounts) {
  VQ_LightningGN straight = Bolt(0);
  straight.GenerateBolt();
  ASSERT_EQ(straight.bolt.size(), 2u);
  EXPECT_EQ(straight.bolt[0].position, (base::Vec3{0, 0, 0}));
  EXPECT_NEAR(straight.bolt[1].position.x, 67.0f, 1e-4f);
  EXPECT_FLOAT_EQ(straight.bolt[0].along, 1.0f);
  EXPECT_FLOAT_EQ(straight.bolt[1].along, 0.0f);

  VQ_LightningGN three = Bolt(3, 100);
  three.GenerateBolt();
  EXPECT_EQ(three.bolt.size(), 16u);  // 9 points before cutting the corners
  for (const VQ_BoltPoint& p : three.bolt) EXPECT_FLOAT_EQ(p.width, 1.0f);  // taper 0

  VQ_LightningGN tapered = Bolt(3);
  tapered.taper.SetValue(50, nullptr);
  tapered.GenerateBolt();
  EXPECT_FLOAT_EQ(tapered.bolt.back().width, 0.5f);  // thinnest at the end
  EXPECT_GT(tapered.bolt.front().width, tapered.bolt.back().width);
}

TEST(Lightning, TwigsNeedSubBranches) {
  VQ_LightningGN g = Bolt(4, 100);
  g.branches.value = 2;
  g.subBranches.value = 0;
  g.twigs.value = 5;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    g.seed.value = seed;
    g.GenerateBolt();
    int deepest = -1;
    const size_t n = Branches(g.bolt, 0, [&](int depth) { deepest = std::max(deepest, depth); });
    // The seeded stream: 30 draws displace the main stroke (4 passes over 1, 2, 4, 8 pairs),
    // then each of the two entries draws its index among the 32 points.
    base::LcgStream stream(seed);
    for (int i = 0; i < 30; ++i) stream.Next();
    const int first = stream.Next() % 32, second = stream.Next() % 32;
    EXPECT_EQ(n, first == second ? 1u : 2u) << seed;
    EXPECT_EQ(deepest, 0) << seed;
    // A branch has one pass fewer: 2^3 + 1 points, cut to 16.
    for (const VQ_BoltPoint& p : g.bolt)
      if (!p.branch.empty()) {
        EXPECT_EQ(p.branch.size(), 16u);
      }
  }
}

TEST(Lightning, SizesFromTheFileStayBounded) {
  VQ_LightningGN g = Bolt(30, 100);
  g.branches.value = 1000000;
  g.subBranches.value = 1000000;
  g.twigs.value = 1000000;
  g.GenerateBolt();
  EXPECT_EQ(g.bolt.size(), 2048u);  // 10 passes
  EXPECT_LE(g.PointCount(), VQ_LightningGN::kMaxPoints + 2048);
}

TEST(Lightning, BrightnessFollowsTheTimelineState) {
  VQ_LightningGN g = Bolt(0);
  SetTimeline* timeline = GiveTimeline(g, 0.5f, ZQK_Timing::kFadingIn);
  EXPECT_GE(g.LightningBrightness(0.5f), 1.0f);  // lit (drawn clamped to 1)
  EXPECT_EQ(g.LightningBrightness(0.9f), 1.0f);
  EXPECT_LT(g.LightningBrightness(0.16f), 0.0f);  // drawn dark
  EXPECT_NEAR(g.LightningBrightness(0.3f), 0.402f, 1e-4f);
  timeline->state = ZQK_Timing::kFadingOut;
  EXPECT_FLOAT_EQ(g.LightningBrightness(0.2f), 0.25f);
  timeline->state = ZQK_Timing::kOff;
  EXPECT_FLOAT_EQ(g.LightningBrightness(0.2f), 0.5f);
  timeline->state = ZQK_Timing::kOn;
  EXPECT_FLOAT_EQ(g.LightningBrightness(0.2f), 1.0f);  // flicker 0
  g.flicker.SetValue(100, nullptr);
  for (double t : {0.0, 1.0, 2.5, 30.0 * 86400.0}) {
    g.lastTime = t;
    const float b = g.LightningBrightness(0.2f);
    EXPECT_GE(b, -1.0f) << t;
    EXPECT_LE(b, 2.0f) << t;
    g.lastTime = t + 0.01;
    EXPECT_NE(g.LightningBrightness(0.2f), b) << t;  // still flickering after a month
  }
}

class LightningNull : public NullScene {};

TEST_F(LightningNull, LayersHoldCapsSegmentsAndEndGlows) {
  VQ_LightningGN g = Bolt(2, 100);
  g.branches.value = 1;
  g.seed.value = 3;
  Attached<VQ_LightningGN> a(g);
  a.object->Update(0.0f);
  const VQ_LightningGN& bolt = a.gen();
  const size_t lists = 1 + Branches(bolt.bolt, 0);
  ASSERT_EQ(lists, 2u);
  const unsigned segments = Segments(bolt.bolt);
  EXPECT_EQ(a.object->QuadCount(2), 4u);
  EXPECT_EQ(a.object->QuadCount(1), segments);
  EXPECT_EQ(a.object->QuadCount(0), 4u + segments);
  for (int layer = 0; layer < 3; ++layer) EXPECT_TRUE(AllFinite(Vertices(*a.object, layer)));
}

TEST_F(LightningNull, DegenerateBoltsStayFinite) {
  const struct {
    const char* name;
    base::Vec3 end;
    unsigned core;
    unsigned taper;
  } cases[] = {{"start = end", {0, 0, 0}, 4, 0},
               {"core width 0", {100, 0, 0}, 0, 0},
               {"taper 100", {100, 0, 0}, 4, 100}};
  for (const auto& c : cases) {
    VQ_LightningGN g = Bolt(3, 100);
    g.end.value = c.end;
    g.coreWidth.value = c.core;
    g.taper.SetValue(c.taper, nullptr);
    g.branches.value = 2;
    Attached<VQ_LightningGN> a(g);
    a.object->Update(0.0f);
    a.object->Update(0.1f);
    for (int layer = 0; layer < 3; ++layer) {
      EXPECT_GT(a.object->QuadCount(layer), 0u) << c.name;
      EXPECT_TRUE(AllFinite(Vertices(*a.object, layer))) << c.name << " " << layer;
    }
  }
}

TEST_F(LightningNull, NewBoltWhenTheTimelineLeavesOff) {
  VQ_LightningGN g = Bolt(4, 100);
  g.random.value = 1;
  SetTimeline* timeline = GiveTimeline(g, 1.0f, ZQK_Timing::kOn);
  Attached<VQ_LightningGN> a(g);
  a.object->Update(0.0f);  // the first frame that is not off makes a bolt
  const std::vector<VQ_BoltPoint> first = a.gen().bolt;
  a.object->Update(0.1f);
  EXPECT_TRUE(SameBolt(first, a.gen().bolt));
  timeline->state = ZQK_Timing::kOff;
  a.object->Update(0.2f);
  EXPECT_TRUE(SameBolt(first, a.gen().bolt));
  timeline->state = ZQK_Timing::kFadingIn;
  a.object->Update(0.3f);
  EXPECT_FALSE(SameBolt(first, a.gen().bolt));
  a.gen().Reset();
  EXPECT_EQ(a.gen().lastTime, 0.0);
}

Bytes Fields() {
  Bytes b;
  for (uint32_t v = 1; v <= 10; ++v) b = Cat({b, U32(v)});
  return b;
}
Bytes Strings() {
  return Cat({Head("VQ_StringGenerator", 1), F32(1), F32(2), F32(3), F32(4), F32(5), F32(6),
              TexTail()});
}

TEST(LightningRecords, CurrentRecordWrittenBackIdentically) {
  const Bytes bytes =
      Cat({Head("VQ_LightningGN", 2), Fields(), U32(11), U32(12), I32(-1), Strings()});
  auto read = ReadRecord<VQ_LightningGN>(bytes);
  VQ_LightningGN& g = *read;
  EXPECT_EQ(g.end.value, (base::Vec3{4, 5, 6}));
  EXPECT_FLOAT_EQ(g.jaggedness.result, 0.012f);
  EXPECT_FLOAT_EQ(g.taper.result, 0.93f);
  EXPECT_FLOAT_EQ(g.flicker.result, 0.11f);
  EXPECT_EQ(g.random.value, -1);
  EXPECT_EQ(Written(g), bytes);
}

TEST(LightningRecords, OldRecordsTimingValuesBecomeARandomTimeline) {
  RegisterTimingClasses();
  Bytes old = Cat({Head("VQ_LightningGN", 1), Fields()});
  for (uint32_t o : {15u, 25u, 35u, 45u, 55u, 65u, 75u}) old = Cat({old, U32(o)});
  old = Cat({old, U32(11), U32(12), I32(0), Strings()});
  auto read = ReadRecord<VQ_LightningGN>(old);
  VQ_LightningGN& g = *read;
  EXPECT_EQ(g.timing.TypeIndex(), 1);
  auto* random = dynamic_cast<ZQK_RandomTimeLine*>(g.timing.Current());
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->times.waitRange.min.value, 4u);
  EXPECT_EQ(random->times.waitRange.max.value, 5u);
  EXPECT_EQ(random->times.onRange.min.value, 3u);
  EXPECT_EQ(random->times.onRange.max.value, 3u);
  EXPECT_FLOAT_EQ(random->times.fadeIn.result, 0.01f);
  EXPECT_FLOAT_EQ(random->times.fadeOut.result, 0.02f);
  // Written as the current version, without the timing values.
  const Bytes head = Cat({Head("VQ_LightningGN", 2), Fields(), U32(11), U32(12), I32(0)});
  const Bytes written = Written(g);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(head.size())), head);
}

}  // namespace
