// Flows and rain: their records in every version from hand-written bytes, the flow velocity by
// direction, the edge controls' wrap, bounce and pause, fades, the drawn count while a
// timeline fades, and the rain's drops.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Random.h"
#include "base/VQ_Error.h"
#include "sprites/flow/VQ_FlowConstructor.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// Builds one boundary record: the head at version 1, then five 4-byte values in the order the
// reader takes them: mode, fade-out, fade-in, shortest pause, longest pause.
Bytes Edge(int32_t mode, uint32_t out, uint32_t in, uint32_t lo, uint32_t hi) {
  return Cat({Head("VQ_BoundControl", 1), I32(mode), U32(out), U32(in), U32(lo), U32(hi)});
}

// The closing base-level bytes come from a default TestSprites writing itself, so the flow tests
// pin down only the flow's own fields by hand, not the layout of that tail.
Bytes SpriteTail() {
  TestSprites fx;
  return Written(fx);
}

// Fields accumulate by version: orientation from 2 on, the edge controls from 4 on. Version 3 has
// the same layout as 2 and differs only in how the orientation is understood. For version 1 the
// orientation argument is ignored.
Bytes FlowRecord(int version, int32_t orientation = 3) {
  Bytes b = Cat({Head("VQ_FlowConstructor", version), U32(45), U32(7), U32(8), F32(120.0f)});
  if (version >= 2) b = Cat({b, I32(orientation)});
  // The order is top, bottom, left, right. Each edge gets different numbers, so a reader that
  // swapped two of them would fail the checks.
  if (version >= 4)
    b = Cat({b, Edge(0, 100, 200, 0, 0), Edge(1, 0, 0, 0, 0), Edge(2, 0, 0, 300, 400),
             Edge(0, 1500, 0, 10, 20)});
  return Cat({b, SpriteTail()});
}

class Flows : public SpriteScene {
 protected:
  void SetUp() override {
    SpriteScene::SetUp();
    SetSceneSize(400, 300);
  }
  // One sprite of half size 10 at (x, y), flowing at 100 px/s along `direction`, no drift.
  std::unique_ptr<SpriteArray<VQ_FlowConstructor>> Flow(float x, float y, unsigned dir = 0) {
    // The configure hook runs after these defaults and before the array is built, so a test must
    // set it before calling Flow. Position and drift are set on the finished sprite, overriding
    // what construction gave it.
    VQ_FlowConstructor flow;
    flow.spriteCount.value = 1;
    flow.size.value = 20;
    flow.speed = 100.0f;
    flow.direction.SetValue(dir, nullptr);
    configure(flow);
    auto a = std::make_unique<SpriteArray<VQ_FlowConstructor>>(flow);
    VQ_Sprite& s = a->object->sprites[0];
    s.position = {x, y, 0.0f};
    s.velocity.z = 0.0f;
    return a;
  }
  std::function<void(VQ_FlowConstructor&)> configure = [](VQ_FlowConstructor&) {};
  double t_ = 0.0;
  // Update takes absolute time, not a step, so t_ adds up the steps. It is not reset when a test
  // builds a second array.
  void Step(SpriteArray<VQ_FlowConstructor>& a, double dt = 0.1) {
    t_ += dt;
    a.object->Update(t_);
  }
};

}  // namespace

TEST_F(Flows, RecordsOfEveryVersion) {
  SetSceneSize(0, 0);
  const Bytes v4 = FlowRecord(4);
  auto flow = ReadRecord<VQ_FlowConstructor>(v4);
  EXPECT_EQ(flow->direction.value, 45u);
  // The record stores 7 and 8; the results are derived from them, here 7 x 3 = 21 and 8 / 4 = 2.
  EXPECT_FLOAT_EQ(flow->turbulence.result, 21.0f);
  EXPECT_FLOAT_EQ(flow->driftRate.result, 2.0f);
  EXPECT_FLOAT_EQ(flow->speed, 120.0f);
  EXPECT_EQ(flow->orientation.value, 3);
  EXPECT_EQ(flow->topEdge.fadeIn.value, 200u);
  EXPECT_EQ(flow->bottomEdge.mode.value, 1);
  EXPECT_EQ(flow->leftEdge.pauseMax.value, 400u);
  EXPECT_EQ(flow->rightEdge.fadeOut.value, 1500u);
  // The record holds no side, so the kind must come from the flow that owns the control and must
  // survive reading.
  EXPECT_EQ(flow->rightEdge.kind, VQ_BoundControl::kRight);
  EXPECT_EQ(Written(*flow), v4);

  auto v3 = ReadRecord<VQ_FlowConstructor>(FlowRecord(3));
  EXPECT_EQ(v3->orientation.value, 3);
  for (const VQ_BoundControl* e : {&v3->topEdge, &v3->bottomEdge, &v3->leftEdge, &v3->rightEdge}) {
    EXPECT_EQ(e->mode.value, 0);
    EXPECT_EQ(e->fadeOut.value + e->fadeIn.value + e->pauseMin.value + e->pauseMax.value, 0u);
  }
  // In version 2 the field acts as a flag: 5 becomes 1 and 0 stays 0, while version 3 keeps a
  // stored 3. Version 1 has no such field and gives 0.
  EXPECT_EQ(ReadRecord<VQ_FlowConstructor>(FlowRecord(2, 5))->orientation.value, 1);
  EXPECT_EQ(ReadRecord<VQ_FlowConstructor>(FlowRecord(2, 0))->orientation.value, 0);
  EXPECT_EQ(ReadRecord<VQ_FlowConstructor>(FlowRecord(1))->orientation.value, 0);
  // Written at the current version, an old record reads back to the same values.
  auto again = ReadRecord<VQ_FlowConstructor>(Written(*v3));
  EXPECT_EQ(again->direction.value, 45u);
  EXPECT_EQ(again->orientation.value, 3);

  // A rain record is just its own head in front of a whole flow record, with no fields of its own.
  const Bytes rain = Cat({Head("VQ_RainConstructor", 1), v4});
  auto drops = ReadRecord<VQ_RainConstructor>(rain);
  EXPECT_EQ(drops->direction.value, 45u);  // the stored values over the rain's defaults
  EXPECT_EQ(Written(*drops), rain);
}

TEST_F(Flows, TruncatedEdgeControlIsRefused) {
  SetSceneSize(0, 0);
  const Bytes whole = FlowRecord(4);
  const Bytes head = Cat({Head("VQ_FlowConstructor", 4), U32(45), U32(7), U32(8), F32(120.0f),
                          I32(3), Edge(0, 100, 200, 0, 0)});
  // Thirty bytes past the first edge control falls inside the second, so the failure happens in a
  // nested record.
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(head.size()) + 30);
  fixture::Reader in(fixture::Source::Memory, cut);
  // Read expects the head to be consumed already and takes the version from it.
  const int32_t version = in.ar()->ReadRecordVersion();
  VQ_FlowConstructor flow;
  try {
    flow.Read(in.ar(), version);
    FAIL() << "accepted a cut record";
  } catch (const VQ_Error& e) {
    EXPECT_NE(e.Describe().find("VQ_BoundControl record at offset"), std::string::npos)
        << e.Describe();
  }
}

TEST_F(Flows, VelocityFollowsTheDirection) {
  auto a = Flow(100.0f, 100.0f, 0);
  Step(*a, 0.1);
  Step(*a, 0.1);
  EXPECT_NEAR(a->object->sprites[0].position.x, 120.0f, 1e-3f);
  EXPECT_NEAR(a->object->sprites[0].position.y, 100.0f, 1e-3f);
  // SetValue refreshes the derived vectors at once, without an Update. At 90 degrees the flow goes
  // up the screen, hence the negative y.
  a->fx().direction.SetValue(90, nullptr);
  EXPECT_NEAR(a->fx().flowVelocity.x, 0.0f, 1e-3f);
  EXPECT_NEAR(a->fx().flowVelocity.y, -100.0f, 1e-3f);
  EXPECT_NEAR(a->fx().sideDirection.x, 1.0f, 1e-5f);
}

TEST_F(Flows, WrapReentersFromBeyondTheOtherEdge) {
  base::SRand(3);
  auto a = Flow(395.0f, 150.0f);
  VQ_Sprite& s = a->object->sprites[0];
  bool wrapped = false;
  // The step limit makes a sprite that never wraps fail the assertion below instead of looping
  // forever.
  for (int i = 0; i < 12 && !wrapped; ++i) {
    Step(*a);
    wrapped = s.position.x < 0.0f;
  }
  ASSERT_TRUE(wrapped);
  // With half size 10 the sprite spans -19 to 1, so one unit of it already shows inside the scene.
  EXPECT_FLOAT_EQ(s.position.x, -9.0f);  // W x left - w + 1
  EXPECT_GE(s.position.y, 0.0f);
  EXPECT_LE(s.position.y, 300.0f);
  for (int i = 0; i < 4; ++i) Step(*a);
  EXPECT_GT(s.position.x, 0.0f);  // flowing back in
  EXPECT_EQ(s.phase, 1.0f);
  EXPECT_EQ(s.edgeState, -1);
  EXPECT_EQ(s.waiting, 0);
}

TEST_F(Flows, BounceHoldsTheSpriteOneUnitInside) {
  configure = [](VQ_FlowConstructor& f) { f.rightEdge.mode.value = 1; };
  auto a = Flow(395.0f, 150.0f);
  VQ_Sprite& s = a->object->sprites[0];
  // At 395 the sprite already reaches to 405, past the edge at 400. This step only reverses it and
  // records the edge; the next one puts it at 400 - 10 - 1 = 389.
  Step(*a);
  EXPECT_EQ(s.directionFactors.x, -1.0f);
  EXPECT_EQ(s.edgeState, VQ_BoundControl::kRight);
  Step(*a);
  EXPECT_FLOAT_EQ(s.position.x, 389.0f);  // W x right - w - 1
  EXPECT_EQ(s.edgeState, -1);
  Step(*a);
  EXPECT_LT(s.position.x, 389.0f);
}

TEST_F(Flows, PauseTurnsBackOnlyAfterWaitingOutside) {
  configure = [](VQ_FlowConstructor& f) {
    f.rightEdge.mode.value = 2;
    // Equal limits leave no room for chance: the wait is 500 ms.
    f.rightEdge.pauseMin.value = 500;
    f.rightEdge.pauseMax.value = 500;
  };
  auto a = Flow(395.0f, 150.0f);
  VQ_Sprite& s = a->object->sprites[0];
  double turned = -1.0, resumed = -1.0;
  for (int i = 0; i < 20; ++i) {
    Step(*a, 0.05);
    if (turned < 0.0 && s.waiting != 0) {
      turned = a->fx().viewTotal;
      EXPECT_GT(s.position.x - 10.0f, 400.0f);  // wholly outside
      EXPECT_EQ(s.directionFactors.x, -1.0f);
    }
    if (turned >= 0.0 && resumed < 0.0 && s.waiting == 0) resumed = a->fx().viewTotal;
  }
  ASSERT_GE(turned, 0.0);
  ASSERT_GE(resumed, 0.0);
  EXPECT_GE(resumed - turned, 0.5 - 1e-6);
  // The end of the wait is noticed only at an Update, so it may come up to one 0.05 s step late.
  EXPECT_LE(resumed - turned, 0.5 + 0.05 + 1e-6);
  EXPECT_LT(s.position.x, 400.0f);
}

TEST_F(Flows, FadeOutEndsAndAZeroFadeIsInstant) {
  configure = [](VQ_FlowConstructor& f) { f.rightEdge.fadeOut.value = 1500; };
  // The left side is at 410, so the sprite is wholly outside from the start.
  auto a = Flow(420.0f, 150.0f);
  VQ_Sprite& s = a->object->sprites[0];
  Step(*a);  // beyond: the fade-out starts
  ASSERT_EQ(s.edgeState, VQ_BoundControl::kRight);
  double faded = -1.0;
  for (int i = 0; i < 30 && faded < 0.0; ++i) {
    Step(*a);
    if (s.phase == 0.0f) faded = a->fx().viewTotal;
  }
  // Fading starts at the first step, 0.1 s, so it should end near 0.1 + 1.5 = 1.6 s; the tolerance
  // is just over one step.
  EXPECT_NEAR(faded, 1.6, 0.11);  // 1.5 s after the first fading frame
  // Each stage after the fade takes a frame of its own: release the edge and wait, move across,
  // fade in. The checks therefore depend on exactly one Step between them.
  Step(*a);
  EXPECT_EQ(s.edgeState, -1);
  EXPECT_EQ(s.waiting, 1);
  Step(*a);
  EXPECT_EQ(s.wrapped, 1);  // moved beyond the left edge
  Step(*a);
  EXPECT_EQ(s.phase, 1.0f);  // fade-in 0: at once
}

TEST_F(Flows, FewerSpritesWhileTheTimelineFades) {
  VQ_FlowConstructor flow;
  flow.spriteCount.value = 10;
  GiveTimeline(flow, 0.55f);
  // 10 x 0.55 = 5.5 is cut down to 5.
  EXPECT_EQ(flow.GetSpriteCount(), 5u);
  flow.spriteCount.value = 1;
  // 0.55 would be cut to 0, but a flow that has a sprite keeps at least one.
  EXPECT_EQ(flow.GetSpriteCount(), 1u);
  flow.spriteCount.value = 100000;
  GiveTimeline(flow, 1.0f);
  EXPECT_EQ(flow.GetSpriteCount(), VQ_BaseSpriteProp::kMaxSprites);
}

TEST_F(Flows, OrientationsTurnTheAxes) {
  // Orientation 0 keeps the first axis along x even though the flow points up; orientation 1 turns
  // it with the flow.
  struct Case {
    int orientation;
    unsigned direction;
    float ax, ay;
  } cases[] = {{0, 90, 1.0f, 0.0f}, {1, 90, 0.0f, -1.0f}, {2, 180, -1.0f, 0.0f}};
  for (const Case& c : cases) {
    configure = [&](VQ_FlowConstructor& f) { f.orientation.value = c.orientation; };
    auto a = Flow(200.0f, 150.0f, c.direction);
    VQ_Sprite& s = a->object->sprites[0];
    a->fx().InitSprite(s);
    // Repeated after InitSprite so that no drift it gives the sprite enters the step.
    s.velocity.z = 0.0f;
    Step(*a);
    EXPECT_NEAR(s.firstAxis.x, c.ax, 1e-5f) << c.orientation;
    EXPECT_NEAR(s.firstAxis.y, c.ay, 1e-5f) << c.orientation;
  }
}

TEST_F(Flows, RainDropsPulseAndRespawn) {
  VQ_RainConstructor rain;
  EXPECT_EQ(rain.direction.value, 270u);
  EXPECT_FLOAT_EQ(rain.speed, 2000.0f);
  EXPECT_EQ(rain.orientation.value, 1);
  EXPECT_NEAR(rain.flowVelocity.y, 2000.0f, 0.5f);  // falling: y grows downwards
  rain.spriteCount.value = 20;
  rain.size.value = 16;
  rain.phaseSpeed = 4.0f;
  rain.phaseMin = 0.3f;
  base::SRand(11);
  auto a = std::make_unique<SpriteArray<VQ_RainConstructor>>(rain);
  for (const VQ_Sprite& s : a->object->sprites) {
    // Fresh drops may have any phase from 0 to 1; the narrower phaseMin to phaseMax range is
    // checked only after an Update.
    EXPECT_GE(s.phase, 0.0f);
    EXPECT_LE(s.phase, 1.0f);
    // Turned with the fall, then a further 270 degrees: the long side along the fall.
    EXPECT_NEAR(std::fabs(s.firstAxis.x), 1.0f, 1e-5f);
    EXPECT_NEAR(s.firstAxis.y, 0.0f, 1e-5f);
  }
  double t = 0.0;
  int respawned = 0;
  // At 2000 px/s a drop falls about 100 px per frame, so it crosses the 300 px scene in about
  // three frames and 30 frames leave ample time to respawn.
  for (int frame = 0; frame < 30; ++frame) {
    // Update moves the sprites in place, so the old heights must be saved first.
    std::vector<float> ys;
    for (const VQ_Sprite& s : a->object->sprites) ys.push_back(s.position.y);
    t += 0.05;
    a->object->Update(t);
    for (size_t i = 0; i < ys.size(); ++i) {
      const VQ_Sprite& s = a->object->sprites[i];
      EXPECT_GE(s.phase, rain.phaseMin - 1e-6f);
      EXPECT_LE(s.phase, rain.phaseMax + 1e-6f);
      // A drop placed anew below its old height is not counted, so the total is a lower bound and
      // the test asks only for more than zero.
      respawned += s.position.y < ys[i] - 1.0f;  // placed anew (rain only falls)
    }
  }
  EXPECT_GT(respawned, 0);
}
