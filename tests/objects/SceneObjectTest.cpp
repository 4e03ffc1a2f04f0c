// The scene-object base read in all its versions through the registry, written back, copied;
// the render-object base's per-frame step and the per-document id map.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/VQ_Error.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/objects/VQ_DocumentContext.h"
#include "scene/timing/TimeLines.h"
#include "tests/objects/TestSceneObject.h"
#include "tests/timing/RecordBytes.h"

namespace {

const char16_t kId[] = u"{00112233-4455-6677-8899-AABBCCDDEEFF}";

RecordBytes LegacyControl(int32_t version, int32_t type) {
  RecordBytes b;
  b.Head(u"VQ_TimeLineControl", version).I32(type).I32(0);
  b.U32(100).U32(300).U32(100).U32(100).U32(50).U32(50).I32(0);
  if (version >= 2) b.U32(1000);
  return b;
}

RecordBytes V4Object(const RecordBytes& timeline) {
  return RecordBytes()
      .Head(u"TestObj", 1)
      .Head(u"VQ_ABObj_Constructor", 4)
      .WS(u"Rain")
      .U32(250)
      .Head(u"ZQK_RenderObjData", 1)
      .WS(kId)
      .Head(u"ZQK_SmartTiming", 1)
      .I32(1).I32(2).I32(0)
      .Append(timeline);
}

RecordBytes RandomTimeline() {
  return RecordBytes()
      .Head(u"ZQK_RandomTimeLine", 1)
      .U32(100).U32(100).U32(200).U32(200).U32(50).U32(50)
      .Append(TimingBase());
}

struct BaseCase {
  const char* name;
  RecordBytes bytes;
  const char16_t* object_name;
  unsigned depth;
  int type;
  std::function<bool(ZQK_Timing*)> is_kind;
  bool has_id;
};

bool IsContinues(ZQK_Timing* t) { return dynamic_cast<ZQK_ContinuesTimeLine*>(t) != nullptr; }
bool IsRandom(ZQK_Timing* t) { return dynamic_cast<ZQK_RandomTimeLine*>(t) != nullptr; }

class SceneObjectRecord : public ::testing::TestWithParam<BaseCase> {
 protected:
  void SetUp() override { RegisterTestObj(); }
};

TEST_P(SceneObjectRecord, ReadsThroughTheRegistry) {
  const BaseCase& c = GetParam();
  MemoryArchive in(c.bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(in.Ar()));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(object->name, c.object_name);
  EXPECT_EQ(object->depth.value, c.depth);
  EXPECT_EQ(object->timing.TypeIndex(), c.type);
  EXPECT_TRUE(c.is_kind(object->timing.Current()));
  EXPECT_EQ(!object->guid.IsZero(), c.has_id);
  EXPECT_TRUE(object->keepId);

  // Building the render object keeps a stored id and makes one where there is none.
  VQ_DocumentContext document;
  VQ_DocumentContext::Scope scope(&document);
  const GUID stored = object->guid;
  std::unique_ptr<ZQK_RenderObj> render(object->CreateRenderObject());
  auto* clone = static_cast<TestRenderObj*>(render.get())->Object();
  EXPECT_FALSE(clone->guid.IsZero());
  if (c.has_id) {
    EXPECT_EQ(clone->guid, stored);
  }
  EXPECT_EQ(document.Find(clone->guid), render.get());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SceneObjectRecord,
    ::testing::Values(
        BaseCase{"v1_name_only",
                 RecordBytes().Head(u"TestObj", 1).Head(u"VQ_ABObj_Constructor", 1).WS(u"Rain"),
                 u"Rain", 100, 0, IsContinues, false},
        BaseCase{"v0_name_only",
                 RecordBytes().Head(u"TestObj", 1).Head(u"VQ_ABObj_Constructor", 0).WS(u"Old"),
                 u"Old", 100, 0, IsContinues, false},
        BaseCase{"v2_legacy_random_no_depth",
                 RecordBytes()
                     .Head(u"TestObj", 1)
                     .Head(u"VQ_ABObj_Constructor", 2)
                     .WS(u"Fog")
                     .Append(LegacyControl(2, 1)),
                 u"Fog", 100, 1, IsRandom, false},
        BaseCase{"v3_legacy_unknown_type_keeps_continuous",
                 RecordBytes()
                     .Head(u"TestObj", 1)
                     .Head(u"VQ_ABObj_Constructor", 3)
                     .WS(u"Sky")
                     .U32(60)
                     .Append(LegacyControl(1, 3)),
                 u"Sky", 60, 3, IsContinues, false},
        BaseCase{"v4_id_and_timing", V4Object(RandomTimeline()), u"Rain", 250, 1, IsRandom,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObjectRecordErrors, BadBaseRecordsEndTheLoad) {
  RegisterTestObj();
  struct Case {
    const char* name;
    RecordBytes bytes;
    const char* error;
  };
  const Case cases[] = {
      {"unknown_timeline", V4Object(RecordBytes().Head(u"ZQK_OtherTimeLine", 1)),
       "ZQK_OtherTimeLine"},
      {"truncated_in_timeline", V4Object(RandomTimeline()).Cut(30), "truncated"},
      {"truncated_depth",
       RecordBytes().Head(u"TestObj", 1).Head(u"VQ_ABObj_Constructor", 4).WS(u"Rain").Byte(1),
       "truncated"},
  };
  for (const Case& c : cases) {
    MemoryArchive in(c.bytes);
    try {
      delete VQ_ABObj_Constructor::ReadByName(in.Ar());
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const VQ_Error& e) {
      EXPECT_NE(e.Detail().find(c.error), std::string::npos) << c.name << ": " << e.Detail();
    }
  }
  MemoryArchive unknown(RecordBytes().Head(u"testobj", 1));
  EXPECT_EQ(VQ_ABObj_Constructor::ReadByName(unknown.Ar()), nullptr);
}

TEST(SceneObjectRecordWrite, VersionFourRoundTrip) {
  RegisterTestObj();
  const RecordBytes fixture = V4Object(RandomTimeline());
  MemoryArchive in(fixture);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(in.Ar()));
  ASSERT_NE(object, nullptr);
  VQ_Archive out(new VQ_IOF_W());
  object->Write(out);
  EXPECT_EQ(static_cast<VQ_IOF_W*>(out.Get())->Bytes(), fixture.Bytes());
}

TEST(SceneObjectCopy, KeepsIdNameDepthAndSharesTiming) {
  TestObj source;
  source.name = u"Birds";
  source.depth = 70u;
  source.guid = base::NewGuid();
  source.timing.SetValue(2);
  TestObj copy(source);
  EXPECT_EQ(copy.guid, source.guid);
  EXPECT_EQ(copy.name, u"Birds");
  EXPECT_EQ(copy.depth.value, 70u);
  EXPECT_EQ(copy.timing.Current(), source.timing.Current());
  EXPECT_EQ(copy.GetObjectKind(), 3);
}

// ---- the per-frame step ----

TEST(RenderObjAdvance, LocalTimeTable) {
  struct Case {
    const char* name;
    int time_mode;
    uint32_t flags;
    float timeline_value;
    std::vector<float> slide_times;
    std::vector<float> local_times;
  };
  const Case cases[] = {
      {"mode_0_full_steps", 0, 0, 0.0f, {0.5f, 1.5f}, {0.5f, 1.5f}},
      {"mode_2_off_stands_still", 2, 0, 0.0f, {0.5f, 1.0f}, {0.0f, 0.0f}},
      {"mode_2_fading_quarter", 2, 0, 0.25f, {0.1f}, {0.025f}},
      {"flag_0x20_ignores_mode_2", 2, 0x20, 0.0f, {0.5f, 1.0f}, {0.5f, 1.0f}},
      {"time_going_back", 0, 0, 1.0f, {1.0f, 0.5f}, {1.0f, 0.5f}},
      {"long_frame_not_clamped", 0, 0, 1.0f, {3.0f}, {3.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestObj object;
    auto* timeline = new ZQK_ContinuesTimeLine();
    timeline->value = c.timeline_value;
    object.timing.SetTiming(timeline);
    object.timing.timeMode = c.time_mode;
    object.timing.flags = c.flags;
    std::unique_ptr<ZQK_RenderObj> render(object.CreateRenderObject());
    auto* test = static_cast<TestRenderObj*>(render.get());
    for (float t : c.slide_times) render->Advance(t);
    ASSERT_EQ(test->updates.size(), c.local_times.size());
    for (size_t i = 0; i < c.local_times.size(); ++i)
      EXPECT_NEAR(test->updates[i], c.local_times[i], 1e-6) << i;
    EXPECT_FLOAT_EQ(timeline->speed.last, c.slide_times.back());  // the timeline was stepped
  }
}

TEST(RenderObjReset, ResetsTimelineThenObject) {
  TestObj object;
  object.timing.SetValue(1);
  std::unique_ptr<ZQK_RenderObj> render(object.CreateRenderObject());
  for (float t = 0.125f; t < 1.0f; t += 0.125f) render->Advance(t);
  ZQK_Timing* timeline = render->GetTiming()->Current();
  EXPECT_NE(timeline->GetState(), ZQK_Timing::kOff);
  render->Reset();
  EXPECT_EQ(timeline->GetState(), ZQK_Timing::kOff);
  EXPECT_EQ(timeline->speed.total, 0.0f);
  EXPECT_EQ(static_cast<TestRenderObj*>(render.get())->Object()->resets, 1);
}

// ---- object ids ----

TEST(ObjectIds, SameIdTwiceNamesTheLastAndEitherRemovesIt) {
  VQ_DocumentContext document;
  VQ_DocumentContext::Scope scope(&document);
  TestObj object;
  object.guid = base::NewGuid();
  for (int destroy_first = 0; destroy_first < 2; ++destroy_first) {
    std::unique_ptr<ZQK_RenderObj> a(object.CreateRenderObject());
    std::unique_ptr<ZQK_RenderObj> b(object.CreateRenderObject());
    EXPECT_EQ(document.Find(object.guid), b.get());
    if (destroy_first == 0)
      a.reset();
    else
      b.reset();
    EXPECT_EQ(document.Find(object.guid), nullptr) << destroy_first;
    EXPECT_EQ(document.Size(), 0u);
  }
}

TEST(ObjectIds, UnplacedObjectGetsANewId) {
  VQ_DocumentContext document;
  VQ_DocumentContext::Scope scope(&document);
  TestObj object;
  object.guid = base::NewGuid();
  object.keepId = false;
  std::unique_ptr<ZQK_RenderObj> render(object.CreateRenderObject());
  const GUID given = static_cast<TestRenderObj*>(render.get())->Object()->guid;
  EXPECT_NE(given, object.guid);
  EXPECT_EQ(document.Find(given), render.get());
  EXPECT_EQ(document.Find(object.guid), nullptr);
}

TEST(ObjectIds, EachDocumentHasItsOwnMap) {
  VQ_DocumentContext playing, loading;
  TestObj object;
  object.guid = base::NewGuid();  // both scenes were made from one template
  std::unique_ptr<ZQK_RenderObj> in_playing, in_loading;
  {
    VQ_DocumentContext::Scope scope(&playing);
    in_playing.reset(object.CreateRenderObject());
  }
  {
    VQ_DocumentContext::Scope scope(&loading);
    in_loading.reset(object.CreateRenderObject());
  }
  EXPECT_EQ(playing.Find(object.guid), in_playing.get());
  EXPECT_EQ(loading.Find(object.guid), in_loading.get());
  in_loading.reset();  // destroyed with no document current: it still leaves its own map
  EXPECT_EQ(loading.Size(), 0u);
  EXPECT_EQ(playing.Find(object.guid), in_playing.get());
}

TEST(ObjectIds, DocumentGoneBeforeItsObjects) {
  TestObj object;
  std::unique_ptr<ZQK_RenderObj> render;
  {
    VQ_DocumentContext document;
    VQ_DocumentContext::Scope scope(&document);
    render.reset(object.CreateRenderObject());
    EXPECT_EQ(render->Document(), &document);
  }
  EXPECT_EQ(render->Document(), nullptr);  // told to forget it: destroying it touches nothing
  render.reset();
}

TEST(ObjectIds, NoDocumentNoEntry) {
  TestObj object;
  std::unique_ptr<ZQK_RenderObj> render(object.CreateRenderObject());
  EXPECT_FALSE(static_cast<TestRenderObj*>(render.get())->Object()->guid.IsZero());
  EXPECT_EQ(render->Document(), nullptr);
}

TEST(ObjectIds, SpawnedObjectsLiveWithTheDocument) {
  TestObj object;
  GUID spawned_id;
  {
    VQ_DocumentContext document;
    VQ_DocumentContext::Scope scope(&document);
    ZQK_RenderObj* spawned =
        document.Adopt(std::unique_ptr<ZQK_RenderObj>(object.CreateRenderObject()));
    spawned_id = static_cast<TestRenderObj*>(spawned)->Object()->guid;
    EXPECT_EQ(document.Find(spawned_id), spawned);
    EXPECT_EQ(document.SpawnedCount(), 1u);
  }  // the document frees it (the sanitizer build checks for leaks)
  EXPECT_EQ(VQ_DocumentContext::Current(), nullptr);
}

}  // namespace
