// The timeline kinds stepped frame by frame: state and value tables at chosen times, random
// timelines with a fixed seed, manual loops with good and degenerate intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/Random.h"
#include "scene/timing/TimeLines.h"
#include "scene/timing/ZQK_SmartTiming.h"

namespace {

constexpr float kFrame = 0.125f;  // exact in binary, so phase ends land on known frames

struct Expect {
  float time;
  int state;
  float value;
};

// Steps `timeline` frame by frame from its current time and checks each row at its time.
void CheckTable(ZQK_Timing& timeline, const std::vector<Expect>& rows) {
  float now = 0;
  for (const Expect& row : rows) {
    while (now < row.time) {
      now += kFrame;
      timeline.Update(now);
    }
    EXPECT_EQ(timeline.GetState(), row.state) << "at " << row.time;
    EXPECT_NEAR(timeline.GetValue(), row.value, 1e-5) << "at " << row.time;
  }
}

TEST(RandomTimeLine, DefaultPhasesAtFixedFrames) {
  ZQK_RandomTimeLine random;
  EXPECT_EQ(random.GetState(), ZQK_Timing::kOff);  // reset at construction
  EXPECT_FLOAT_EQ(random.GetValue(), 1.0f);        // the value is left as it was
  // Fade in from the first positive total (0.5 s), on for 1 s, fade out 0.5 s, off for 1 s;
  // each phase ends on the first frame after its end.
  CheckTable(random, {{0.125f, 2, 0.0f},
                      {0.25f, 2, 0.25f},
                      {0.5f, 2, 0.75f},
                      {0.625f, 2, 1.0f},
                      {0.75f, 0, 1.0f},
                      {1.75f, 0, 1.0f},
                      {1.875f, 3, 1.0f},
                      {2.0f, 3, 0.75f},
                      {2.25f, 3, 0.25f},
                      {2.375f, 3, 0.0f},
                      {2.5f, 1, 0.0f},
                      {3.5f, 1, 0.0f},
                      {3.625f, 2, 0.0f},
                      {3.75f, 2, 0.25f}});
}

TEST(RandomTimeLine, ProgressAndCycleLength) {
  ZQK_RandomTimeLine random;
  float now = 0;
  while (random.GetState() != ZQK_Timing::kOn) random.Update(now += kFrame);  // on at 0.75
  EXPECT_FLOAT_EQ(random.GetProgress(), 0.0f);
  for (int i = 0; i < 4; ++i) random.Update(now += kFrame);
  EXPECT_FLOAT_EQ(random.GetProgress(), 0.5f);
  EXPECT_FLOAT_EQ(random.GetCycleLength(), 2.0f);
}

TEST(RandomTimeLine, OffTimeFromRangeWithFixedSeed) {
  struct Case {
    unsigned wait_min, wait_max;
    float off_seconds;
  };
  // Seed 1 gives 41 first: 41 mod 201 + 100 = 141. A range whose max is below its min draws
  // nothing and takes the min.
  for (const Case& c : {Case{100, 300, 1.41f}, Case{300, 100, 3.0f}, Case{0, 0xFFFFFFFFu, 0.41f}}) {
    ZQK_RandomTimeLine random;
    random.times.waitRange.min.value = c.wait_min;
    random.times.waitRange.max.value = c.wait_max;
    base::SRand(1);
    float now = 0;
    while (random.GetState() != ZQK_Timing::kFadingOut) random.Update(now += kFrame);
    while (random.GetState() != ZQK_Timing::kOff) random.Update(now += kFrame);
    EXPECT_NEAR(random.nextSwitch - random.speed.total, c.off_seconds, 1e-5) << c.wait_max;
  }
}

TEST(RandomTimeLine, ZeroFadesKeepValueInRange) {
  ZQK_RandomTimeLine random;
  random.times.fadeIn.SetValue(0);
  random.times.fadeOut.SetValue(0);
  float now = 0;
  for (int i = 0; i < 64; ++i) {
    random.Update(now += kFrame);
    random.Update(now);  // a repeated time: zero step inside a zero-length fade
    const float v = random.GetValue();
    ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "frame " << i << " value " << v;
  }
}

TEST(RandomTimeLine, ZeroOnDurationGivesFiniteProgress) {
  ZQK_RandomTimeLine random;
  random.times.onRange.min.value = 0;
  random.times.onRange.max.value = 0;
  random.Reset();
  float now = 0;
  for (int i = 0; i < 32; ++i) {
    random.Update(now += kFrame);
    const float p = random.GetProgress();
    ASSERT_TRUE(p >= 0.0f && p <= 1.0f) << p;
  }
}

TEST(ManualTimeLine, OneIntervalTable) {
  ZQK_ManualTimeLine manual;
  EXPECT_FLOAT_EQ(manual.period.result, 10.0f);
  ASSERT_TRUE(InsertInterval(manual.intervals, {2, 6, 3, 5}));
  struct Row {
    float loop_time;
    int state;
    float value, length;
  };
  const Row rows[] = {{1.0f, 1, 0.0f, 4.0f},  // starts within 3 s: found, reported off
                      {2.5f, 2, 0.5f, 4.0f},
                      {4.0f, 0, 1.0f, 4.0f},
                      {5.5f, 3, 0.5f, 4.0f},
                      {8.0f, 1, 0.0f, 0.0f},
                      {11.0f, 1, 0.0f, 4.0f}};  // the loop wrapped to 1.0
  float now = 0;
  for (const Row& r : rows) {
    while (now < r.loop_time) manual.Update(now += kFrame);
    EXPECT_EQ(manual.GetState(), r.state) << r.loop_time;
    EXPECT_FLOAT_EQ(manual.GetValue(), r.value) << r.loop_time;
    EXPECT_FLOAT_EQ(manual.GetCycleLength(), r.length) << r.loop_time;
  }
}

TEST(ManualTimeLine, IntervalSetKeepsOrderAndDropsBadOnes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<ZQK_TimeInterval> in;
    size_t kept;
  };
  const Case cases[] = {
      {"overlap", {{0, 2, 0, 2}, {1, 3, 1, 3}}, 1},
      {"disjoint", {{4, 5, 4, 5}, {0, 2, 0, 2}, {2.5f, 3, 2.5f, 3}}, 3},
      {"ends_before_start", {{0, 2, 0, 2}, {5, 3, 5, 5}, {3, 4, 3, 4}}, 2},
      {"nan", {{nan, 2, 0, 2}, {0, nan, 0, 0}, {0, 1, nan, 1}, {0, 1, 0, 1}}, 1},
  };
  for (const Case& c : cases) {
    ZQK_IntervalSet set;
    for (const auto& in : c.in) InsertInterval(set, in);
    EXPECT_EQ(set.size(), c.kept) << c.name;
    float last_end = -1;
    for (const auto& in : set) {
      EXPECT_GT(in.start, last_end) << c.name;
      last_end = in.end;
    }
  }
}

TEST(ManualTimeLine, DegenerateLoopsStayInRange) {
  {  // no loop: the object stays off
    ZQK_ManualTimeLine manual;
    InsertInterval(manual.intervals, {0, 5, 1, 4});
    manual.SetPeriod(0);
    float now = 0;
    for (int i = 0; i < 16; ++i) {
      manual.Update(now += kFrame);
      EXPECT_EQ(manual.GetState(), ZQK_Timing::kOff);
      EXPECT_EQ(manual.GetValue(), 0.0f);
    }
  }
  {  // fade-out start at the interval's end: at the end the value is 0, not 0/0
    ZQK_ManualTimeLine manual;
    InsertInterval(manual.intervals, {0, 1, 0.5f, 1});
    float now = 0;
    while (now < 1.0f) manual.Update(now += kFrame);
    EXPECT_EQ(manual.GetState(), ZQK_Timing::kFadingOut);
    EXPECT_EQ(manual.GetValue(), 0.0f);
  }
  {  // fade-in end at the start: straight to on
    ZQK_ManualTimeLine manual;
    InsertInterval(manual.intervals, {0.5f, 2, 0.5f, 2});
    float now = 0;
    while (now < 0.5f) manual.Update(now += kFrame);
    EXPECT_EQ(manual.GetState(), ZQK_Timing::kOn);
    EXPECT_EQ(manual.GetValue(), 1.0f);
  }
}

TEST(ManualTimeLine, SetPeriodChangesTheLoop) {
  ZQK_ManualTimeLine manual;
  manual.SetPeriod(200);
  EXPECT_FLOAT_EQ(manual.period.result, 2.0f);
  float now = 0;
  for (int i = 0; i < 20; ++i) manual.Update(now += kFrame);  // 2.5 s
  EXPECT_FLOAT_EQ(manual.loopTime, 0.5f);
}

TEST(SmartTiming, NewHolderIsContinuousAndOn) {
  ZQK_SmartTiming holder;
  EXPECT_EQ(holder.TypeIndex(), 0);
  ASSERT_NE(dynamic_cast<ZQK_ContinuesTimeLine*>(holder.Current()), nullptr);
  EXPECT_EQ(holder.Current()->GetState(), ZQK_Timing::kOn);
  EXPECT_EQ(holder.Current()->GetValue(), 1.0f);
}

TEST(SmartTiming, TypeSwitchMakesEachKindOnceWithHolderTimes) {
  ZQK_SmartTiming holder;
  holder.onTime = 2.0f;
  holder.fadeInTime = 0.25f;
  ZQK_Timing* continuous = holder.Current();
  holder.SetValue(1);
  auto* random = dynamic_cast<ZQK_RandomTimeLine*>(holder.Current());
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->times.fadeIn.value, 25u);
  EXPECT_EQ(random->times.fadeOut.value, 50u);
  EXPECT_EQ(random->times.onRange.min.value, 200u);
  EXPECT_EQ(random->times.onRange.max.value, 200u);
  holder.SetValue(0);
  EXPECT_EQ(holder.Current(), continuous);
  holder.SetValue(1);
  EXPECT_EQ(holder.Current(), random);
  holder.SetValue(3);
  EXPECT_NE(dynamic_cast<ZQK_DependedTimeLine*>(holder.Current()), nullptr);
  ZQK_Timing* depended = holder.Current();
  holder.SetValue(7);  // no such kind: nothing switches
  EXPECT_EQ(holder.Current(), depended);
}

TEST(SmartTiming, CopySharesTheTimeline) {
  ZQK_SmartTiming source;
  source.SetValue(1);
  ZQK_SmartTiming copy(source);
  EXPECT_EQ(copy.Current(), source.Current());
  EXPECT_EQ(copy.TypeIndex(), 1);
  copy.Current()->Update(0.125f);
  EXPECT_EQ(source.Current()->GetState(), ZQK_Timing::kFadingIn);
  copy.SetValue(0);  // the copy's own type index; the source keeps its choice
  EXPECT_EQ(source.TypeIndex(), 1);
  EXPECT_NE(dynamic_cast<ZQK_RandomTimeLine*>(source.Current()), nullptr);
}

TEST(SmartTiming, SetTimingReplacesTheCurrentKind) {
  ZQK_SmartTiming holder;
  holder.value = 2;  // stored, no switch
  auto* manual = new ZQK_ManualTimeLine();
  holder.SetTiming(manual);
  EXPECT_EQ(holder.Current(), manual);
  holder.SetValue(0);
  holder.SetValue(2);
  EXPECT_EQ(holder.Current(), manual);  // cached under type 2
}

TEST(TimingBase, ClockFollowsTimeBackwards) {
  ZQK_ContinuesTimeLine timeline;
  timeline.Update(5.0f);
  EXPECT_FLOAT_EQ(timeline.speed.total, 0.2f);  // a long frame counts as 0.2 s
  timeline.Update(1.0f);                        // restart: no negative step
  EXPECT_FLOAT_EQ(timeline.speed.total, 0.2f);
  EXPECT_FLOAT_EQ(timeline.speed.last, 1.0f);
  timeline.Reset();
  EXPECT_EQ(timeline.speed.total, 0.0f);
}

}  // namespace
