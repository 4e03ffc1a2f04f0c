// A timeline that follows another object's: the one-shot cycle, the mirror, a leader that is
// missing or lives in another document, and followers that follow themselves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Guid.h"
#include "scene/objects/VQ_DocumentContext.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/objects/ZQK_RenderObjData.h"
#include "scene/timing/TimeLines.h"
#include "scene/timing/ZQK_SmartTiming.h"

namespace {

class PlainRenderObj : public ZQK_RenderObj {
 public:
  using ZQK_RenderObj::ZQK_RenderObj;
  void Draw(VQ_2D_Light*) override {}
  void Update(double) override {}
};

// A scene object whose timeline's state the test sets by hand, with its render object in a
// document.
struct Leader {
  explicit Leader(VQ_DocumentContext& document) {
    VQ_DocumentContext::Scope scope(&document);
    data.timing.SetTiming(new ZQK_ContinuesTimeLine());
    object = std::make_unique<PlainRenderObj>(&data);
  }
  void SetState(int state) { data.timing.Current()->state = state; }
  ZQK_RenderObjData data;
  std::unique_ptr<PlainRenderObj> object;
};

std::unique_ptr<ZQK_DependedTimeLine> Follower(const GUID& leader, int mode) {
  auto follower = std::make_unique<ZQK_DependedTimeLine>();
  follower->leaderId.value = leader;  // as a record stores it: nothing resolved yet
  follower->mode.value = mode;
  return follower;
}

TEST(DependedTimeLine, OneShotCycleEachTimeTheLeaderTurnsOn) {
  VQ_DocumentContext document;
  Leader leader(document);
  leader.SetState(ZQK_Timing::kOff);
  auto follower = Follower(leader.data.guid, ZQK_DependedTimeLine::kOneShot);
  {
    VQ_DocumentContext::Scope scope(&document);
    follower->Bind();
  }
  ASSERT_EQ(follower->leader, &leader.data.timing);

  struct Row {
    float now;
    int leader_state;
    int state;
    float value;
  };
  // Delay 0, fade in 0.5 s, on 1 s, fade out 0.5 s from the frame the leader turns on.
  const Row rows[] = {
      {0.5f, 1, 1, 0.0f},  {1.0f, 0, 1, 0.0f},    // cycle starts at 1.0
      {1.25f, 0, 2, 0.5f}, {2.0f, 0, 0, 1.0f},  {2.75f, 0, 3, 0.5f},
      {3.25f, 0, 1, 0.0f}, {3.5f, 0, 1, 0.0f},    // the leader stays on: no second cycle
      {4.0f, 1, 1, 0.0f},  {4.5f, 2, 1, 0.0f},    // off again, then fading in: a new cycle
      {4.75f, 2, 2, 0.5f}, {5.5f, 0, 0, 1.0f},
  };
  for (const Row& r : rows) {
    leader.SetState(r.leader_state);
    follower->Update(r.now);
    EXPECT_EQ(follower->GetState(), r.state) << r.now;
    EXPECT_FLOAT_EQ(follower->GetValue(), r.value) << r.now;
  }
}

TEST(DependedTimeLine, MirrorFollowsTheLeadersCurrentKind) {
  VQ_DocumentContext document;
  Leader leader(document);
  auto follower = Follower(leader.data.guid, ZQK_DependedTimeLine::kMirror);
  VQ_DocumentContext::Scope scope(&document);
  follower->Bind();
  leader.data.timing.Current()->state = ZQK_Timing::kFadingOut;
  leader.data.timing.Current()->value = 0.25f;
  EXPECT_EQ(follower->GetState(), ZQK_Timing::kFadingOut);
  EXPECT_FLOAT_EQ(follower->GetValue(), 0.25f);
  leader.data.timing.SetValue(2);  // the leader switches to a manual timeline (off at start)
  EXPECT_EQ(follower->GetState(), ZQK_Timing::kOff);
  EXPECT_FLOAT_EQ(follower->GetValue(), 0.0f);
}

TEST(DependedTimeLine, LeaderIdChangeResolvesAgain) {
  VQ_DocumentContext document;
  Leader a(document), b(document);
  VQ_DocumentContext::Scope scope(&document);
  auto follower = Follower(a.data.guid, ZQK_DependedTimeLine::kMirror);
  follower->Bind();
  EXPECT_EQ(follower->leader, &a.data.timing);
  follower->leaderId.SetValue(b.data.guid);
  EXPECT_EQ(follower->leader, &b.data.timing);
}

TEST(DependedTimeLine, MissingLeaderIsOffAndHarmless) {
  VQ_DocumentContext document;
  auto follower = Follower(base::NewGuid(), ZQK_DependedTimeLine::kOneShot);
  VQ_DocumentContext::Scope scope(&document);
  follower->Bind();
  EXPECT_EQ(follower->leader, nullptr);
  for (float t = 0; t < 2; t += 0.25f) follower->Update(t);
  EXPECT_EQ(follower->GetState(), ZQK_Timing::kOff);
  EXPECT_EQ(follower->GetValue(), 0.0f);
}

TEST(DependedTimeLine, LeaderIsResolvedOnlyInTheCurrentDocument) {
  // Two scenes made from one template share ids; the follower's own scene lacks the leader.
  VQ_DocumentContext playing, loading;
  Leader other_scene_leader(playing);
  auto follower = Follower(other_scene_leader.data.guid, ZQK_DependedTimeLine::kMirror);
  {
    VQ_DocumentContext::Scope scope(&loading);
    follower->Bind();
  }
  EXPECT_EQ(follower->leader, nullptr);
  EXPECT_EQ(playing.Find(other_scene_leader.data.guid), other_scene_leader.object.get());
  EXPECT_EQ(loading.Find(other_scene_leader.data.guid), nullptr);
  {  // no document at all: nothing to bind to either
    follower->Bind();
    EXPECT_EQ(follower->leader, nullptr);
  }
}

TEST(DependedTimeLine, FollowingItselfAnswersOff) {
  VQ_DocumentContext document;
  VQ_DocumentContext::Scope scope(&document);
  ZQK_RenderObjData a, b;
  a.timing.SetValue(3);
  b.timing.SetValue(3);
  PlainRenderObj ra(&a), rb(&b);
  auto* fa = static_cast<ZQK_DependedTimeLine*>(a.timing.Current());
  auto* fb = static_cast<ZQK_DependedTimeLine*>(b.timing.Current());
  fa->leaderId.value = b.guid;  // a follows b, b follows a, both mirroring
  fb->leaderId.value = a.guid;
  fa->Bind();
  fb->Bind();
  ASSERT_EQ(fa->leader, &b.timing);
  EXPECT_EQ(fa->GetState(), ZQK_Timing::kOff);
  EXPECT_EQ(fa->GetValue(), 0.0f);
  fa->leaderId.SetValue(a.guid);  // a follows itself
  EXPECT_EQ(fa->GetState(), ZQK_Timing::kOff);
  EXPECT_EQ(fa->GetValue(), 0.0f);
}

TEST(DependedTimeLine, ChainsOfFollowersEnd) {
  // Each object mirrors the one before it; the first is on. A short chain passes the value
  // along; a chain far longer than any scene needs is cut and answers off at its end.
  struct Case {
    int length;
    int state;
    float value;
  };
  for (const Case& c : {Case{10, ZQK_Timing::kOn, 1.0f}, Case{5000, ZQK_Timing::kOff, 0.0f}}) {
    VQ_DocumentContext document;
    VQ_DocumentContext::Scope scope(&document);
    std::vector<std::unique_ptr<ZQK_RenderObjData>> data;
    std::vector<std::unique_ptr<PlainRenderObj>> objects;
    for (int i = 0; i < c.length; ++i) {
      data.push_back(std::make_unique<ZQK_RenderObjData>());
      if (i > 0) data.back()->timing.SetValue(3);
      objects.push_back(std::make_unique<PlainRenderObj>(data.back().get()));
    }
    for (int i = 1; i < c.length; ++i) {
      auto* follower = static_cast<ZQK_DependedTimeLine*>(data[i]->timing.Current());
      follower->leaderId.value = data[i - 1]->guid;
      follower->Bind();
    }
    const ZQK_Timing* last = data.back()->timing.Current();
    EXPECT_EQ(last->GetState(), c.state) << c.length;
    EXPECT_EQ(last->GetValue(), c.value) << c.length;
    objects.clear();
  }
}

}  // namespace
