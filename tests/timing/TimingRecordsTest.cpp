// Timeline, holder and old visibility records read from hand-written bytes, and written back
// through the engine's writer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/VQ_Error.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/timing/TimeLines.h"
#include "scene/timing/VQ_TimeLineControl.h"
#include "scene/timing/ZQK_SmartTiming.h"
#include "tests/timing/RecordBytes.h"

namespace {

const char16_t kLeader[] = u"{01234567-89AB-CDEF-0123-456789ABCDEF}";

RecordBytes RandomRecord() {
  return RecordBytes()
      .Head(u"ZQK_RandomTimeLine", 1)
      .U32(200).U32(400)   // wait range
      .U32(100).U32(150)   // on range
      .U32(25).U32(75)     // fade in, fade out
      .Append(TimingBase());
}

RecordBytes ManualRecord() {
  return RecordBytes()
      .Head(u"ZQK_ManualTimeLine", 1)
      .U32(500)
      .I32(2)
      .F32(1).F32(2).F32(1.5f).F32(1.75f)
      .F32(3).F32(4).F32(3.25f).F32(3.5f)
      .Append(TimingBase());
}

RecordBytes DependedRecord() {
  return RecordBytes()
      .Head(u"ZQK_DependedTimeLine", 2)
      .WS(kLeader)
      .I32(1)
      .U32(10).U32(20).U32(100).U32(100).U32(50).U32(60)
      .Append(TimingBase());
}

std::vector<uint8_t> Written(ZQK_Timing& timeline) {
  VQ_Archive ar(new VQ_IOF_W());
  timeline.Write(ar);
  return static_cast<VQ_IOF_W*>(ar.Get())->Bytes();
}

struct ReadCase {
  const char* name;
  RecordBytes bytes;
  std::function<void(ZQK_Timing*)> check;  // null check: the read must fail
  const char* error;
  bool writes_back;  // the writer reproduces the fixture byte for byte
};

class TimelineRecord : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TimelineRecord, ReadsOrRejects) {
  const ReadCase& c = GetParam();
  MemoryArchive in(c.bytes);
  if (c.error != nullptr) {
    try {
      delete ZQK_Timing::ReadByName(in.Ar());
      FAIL() << "accepted bad input";
    } catch (const VQ_Error& e) {
      EXPECT_NE(e.Detail().find(c.error), std::string::npos) << e.Detail();
    }
    return;
  }
  std::unique_ptr<ZQK_Timing> timeline(ZQK_Timing::ReadByName(in.Ar()));
  EXPECT_EQ(in.BytesLeft(), 0u);  // consumed exactly its own record
  c.check(timeline.get());
  if (timeline && c.writes_back) {
    EXPECT_EQ(Written(*timeline), c.bytes.Bytes());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TimelineRecord,
    ::testing::Values(
        ReadCase{"continues", ContinuesRecord(),
                 [](ZQK_Timing* t) {
                   ASSERT_NE(dynamic_cast<ZQK_ContinuesTimeLine*>(t), nullptr);
                 },
                 nullptr, true},
        ReadCase{"random_six_values", RandomRecord(),
                 [](ZQK_Timing* t) {
                   auto* r = dynamic_cast<ZQK_RandomTimeLine*>(t);
                   ASSERT_NE(r, nullptr);
                   EXPECT_EQ(r->times.waitRange.min.value, 200u);
                   EXPECT_EQ(r->times.waitRange.max.value, 400u);
                   EXPECT_EQ(r->times.onRange.min.value, 100u);
                   EXPECT_EQ(r->times.onRange.max.value, 150u);
                   EXPECT_FLOAT_EQ(r->times.fadeIn.result, 0.25f);
                   EXPECT_FLOAT_EQ(r->times.fadeOut.result, 0.75f);
                 },
                 nullptr, true},
        ReadCase{"manual", ManualRecord(),
                 [](ZQK_Timing* t) {
                   auto* m = dynamic_cast<ZQK_ManualTimeLine*>(t);
                   ASSERT_NE(m, nullptr);
                   EXPECT_FLOAT_EQ(m->period.result, 5.0f);
                   ASSERT_EQ(m->intervals.size(), 2u);
                   EXPECT_FLOAT_EQ(m->intervals.begin()->fadeOutStart, 1.75f);
                 },
                 nullptr, true},
        ReadCase{"manual_drops_bad_intervals",
                 RecordBytes()
                     .Head(u"ZQK_ManualTimeLine", 1)
                     .U32(1000)
                     .I32(4)
                     .F32(2).F32(6).F32(3).F32(5)
                     .F32(5).F32(7).F32(5).F32(7)   // overlaps the first
                     .F32(9).F32(8).F32(9).F32(9)   // ends before it starts
                     .F32(std::numeric_limits<float>::quiet_NaN()).F32(1).F32(0).F32(1)
                     .Append(TimingBase()),
                 [](ZQK_Timing* t) {
                   auto* m = dynamic_cast<ZQK_ManualTimeLine*>(t);
                   ASSERT_NE(m, nullptr);
                   EXPECT_EQ(m->intervals.size(), 1u);
                 },
                 nullptr, false},
        ReadCase{"depended_v2", DependedRecord(),
                 [](ZQK_Timing* t) {
                   auto* d = dynamic_cast<ZQK_DependedTimeLine*>(t);
                   ASSERT_NE(d, nullptr);
                   EXPECT_EQ(base::GuidToString(d->leaderId.value), kLeader);
                   EXPECT_EQ(d->mode.value, 1);
                   EXPECT_EQ(d->times.waitRange.max.value, 20u);
                   EXPECT_FLOAT_EQ(d->times.fadeOut.result, 0.6f);
                   EXPECT_EQ(d->leader, nullptr);  // reading does not resolve the leader
                 },
                 nullptr, true},
        ReadCase{"depended_v1_guid_only",
                 RecordBytes().Head(u"ZQK_DependedTimeLine", 1).WS(kLeader).Append(TimingBase()),
                 [](ZQK_Timing* t) {
                   auto* d = dynamic_cast<ZQK_DependedTimeLine*>(t);
                   ASSERT_NE(d, nullptr);
                   EXPECT_EQ(d->mode.value, 0);
                   EXPECT_EQ(d->times.waitRange.max.value, 0u);
                   EXPECT_FLOAT_EQ(d->times.fadeIn.result, 0.5f);
                 },
                 nullptr, false},
        ReadCase{"unregistered_name", RecordBytes().Head(u"ZQK_continuesTimeLine", 1),
                 [](ZQK_Timing* t) { EXPECT_EQ(t, nullptr); }, nullptr, false},
        ReadCase{"random_truncated", RandomRecord().Cut(30), nullptr, "truncated", false},
        ReadCase{"manual_count_past_end",
                 RecordBytes().Head(u"ZQK_ManualTimeLine", 1).U32(1000).I32(1000000),
                 nullptr, "interval count", false}),
    [](const auto& info) { return std::string(info.param.name); });

RecordBytes HolderBody(int32_t type, int32_t mode, int32_t flags, const RecordBytes& timeline) {
  return RecordBytes().I32(type).I32(mode).I32(flags).Append(timeline);
}

TEST(SmartTimingRecord, BodyStoresFieldsAndResetsTheTimeline) {
  // The type index is stored as read, not compared with the timeline's class.
  MemoryArchive in(HolderBody(0, 2, 0x21, ManualRecord()));
  ZQK_SmartTiming holder;
  ASSERT_TRUE(holder.ReadBody(in.Ar()));
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(holder.TypeIndex(), 0);
  EXPECT_EQ(holder.timeMode.value, 2);
  EXPECT_EQ(holder.flags, 0x21u);
  auto* manual = dynamic_cast<ZQK_ManualTimeLine*>(holder.Current());
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(manual->GetState(), ZQK_Timing::kOff);
  EXPECT_NE(holder.cache[0].Get(), manual);  // the cache is left as it was
}

TEST(SmartTimingRecord, UnknownTimelineEndsTheLoad) {
  MemoryArchive in(HolderBody(1, 0, 0, RecordBytes().Head(u"ZQK_FancyTimeLine", 1)));
  ZQK_SmartTiming holder;
  try {
    holder.ReadBody(in.Ar());
    FAIL() << "an unreadable timeline was accepted";
  } catch (const VQ_Error& e) {
    EXPECT_NE(e.Detail().find("ZQK_FancyTimeLine"), std::string::npos) << e.Detail();
  }
  EXPECT_NE(holder.Current(), nullptr);
}

TEST(SmartTimingRecord, WritesHeadFieldsAndTimeline) {
  ZQK_SmartTiming holder;
  holder.SetValue(1);
  holder.timeMode = 2;
  holder.flags = 1;
  VQ_Archive ar(new VQ_IOF_W());
  holder.Write(ar);
  auto* random = static_cast<ZQK_RandomTimeLine*>(holder.Current());
  RecordBytes expected;
  expected.Head(u"ZQK_SmartTiming", 1).I32(1).I32(2).I32(1);
  expected.Head(u"ZQK_RandomTimeLine", 1).U32(100).U32(100).U32(100).U32(100).U32(50).U32(50);
  expected.Append(TimingBase());
  EXPECT_EQ(random->times.onRange.min.value, 100u);
  EXPECT_EQ(static_cast<VQ_IOF_W*>(ar.Get())->Bytes(), expected.Bytes());
}

// ---- the old visibility record ----

RecordBytes ControlBody(int32_t type, int32_t mode, bool with_period) {
  RecordBytes b;
  b.I32(type).I32(mode).U32(200).U32(400).U32(100).U32(100).U32(25).U32(75);
  b.I32(1).F32(1).F32(3).F32(1.5f).F32(2.5f);
  if (with_period) b.U32(800);
  return b;
}

TEST(LegacyTimeline, ConvertsIntoTheHolder) {
  struct Case {
    const char* name;
    int32_t version, type, mode;
    std::function<void(const ZQK_SmartTiming&)> check;
  };
  const Case cases[] = {
      {"v1_manual_keeps_default_loop", 1, 2, 0,
       [](const ZQK_SmartTiming& h) {
         auto* m = dynamic_cast<ZQK_ManualTimeLine*>(h.Current());
         ASSERT_NE(m, nullptr);
         EXPECT_FLOAT_EQ(m->period.result, 10.0f);
         EXPECT_EQ(m->intervals.size(), 1u);
       }},
      {"v2_manual_period", 2, 2, 0,
       [](const ZQK_SmartTiming& h) {
         auto* m = dynamic_cast<ZQK_ManualTimeLine*>(h.Current());
         ASSERT_NE(m, nullptr);
         EXPECT_FLOAT_EQ(m->period.result, 8.0f);
       }},
      {"v2_random", 2, 1, 0,
       [](const ZQK_SmartTiming& h) {
         auto* r = dynamic_cast<ZQK_RandomTimeLine*>(h.Current());
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->times.waitRange.min.value, 200u);
         EXPECT_EQ(r->times.waitRange.max.value, 400u);
         EXPECT_EQ(r->times.onRange.max.value, 100u);
         EXPECT_FLOAT_EQ(r->times.fadeIn.result, 0.25f);
         EXPECT_FLOAT_EQ(r->times.fadeOut.result, 0.75f);
       }},
      {"v2_continuous", 2, 0, 0,
       [](const ZQK_SmartTiming& h) {
         EXPECT_NE(dynamic_cast<ZQK_ContinuesTimeLine*>(h.Current()), nullptr);
       }},
      {"unknown_type_keeps_timeline", 2, 3, 0,
       [](const ZQK_SmartTiming& h) {
         EXPECT_NE(dynamic_cast<ZQK_ContinuesTimeLine*>(h.Current()), nullptr);
         EXPECT_EQ(h.Current()->GetState(), ZQK_Timing::kOn);
       }},
      {"time_mode_carries_over", 2, 1, 2,
       [](const ZQK_SmartTiming& h) { EXPECT_EQ(h.timeMode.value, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryArchive in(ControlBody(c.type, c.mode, c.version >= 2));
    VQ_TimeLineControl control;
    control.Read(in.Ar(), c.version);
    EXPECT_EQ(in.BytesLeft(), 0u);
    ZQK_SmartTiming holder;
    ZQK_Timing* before = holder.Current();
    control.ConvertInto(holder);
    EXPECT_EQ(holder.TypeIndex(), c.type);
    if (c.type == 3) {
      EXPECT_EQ(holder.Current(), before);
    }
    c.check(holder);
  }
}

TEST(LegacyTimeline, WritesVersionTwo) {
  MemoryArchive in(ControlBody(1, 2, true));
  VQ_TimeLineControl control;
  control.Read(in.Ar(), 2);
  VQ_Archive ar(new VQ_IOF_W());
  control.Write(ar);
  RecordBytes expected = RecordBytes().Head(u"VQ_TimeLineControl", 2).Append(ControlBody(1, 2, true));
  EXPECT_EQ(static_cast<VQ_IOF_W*>(ar.Get())->Bytes(), expected.Bytes());
}

}  // namespace
