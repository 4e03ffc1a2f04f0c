// Butterflies: the record from hand-written bytes (both versions, a cut one), instances following
// the count with their wings placed, the flight controller's edges, tilt and decisions on the
// process stream, and the draws of one butterfly on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Random.h"
#include "base/VQ_Error.h"
#include "sprites/mesh/VQ_ButterflyConstructor.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

class Counter : public MediaControl {
 public:
  void OnChange(MediaControl*) override { ++changes; }
  void Detach() override {}
  int changes = 0;
};

class Butterflies : public SpriteScene {
 protected:
  // The "VQ_ViewObjCtrl" record of a default butterfly, as our writer makes it.
  static Bytes ViewRecord() {
    VQ_ButterflyConstructor view;
    auto* writer = new VQ_IOF_W();
    VQ_Archive ar(writer);
    view.VQ_ViewObjCtrl::Write(ar);
    return writer->Bytes();
  }
  static Bytes Record(int version, uint32_t reserved1 = 50) {
    Bytes head = Cat({Head("VQ_ButterflyConstructor", version), W("C:\\fly\\body.png"), U64(11),
                      W("C:\\fly\\body.x"), U64(12), U32(reserved1), U32(70)});
    if (version >= 2) head = Cat({head, F32(1.5f)});
    return Cat({head, Head("VQ_3D_Obj_Ctrl", 1), U32(4), U32(150), W("C:\\fly\\wing.png"),
                U64(13), W("C:\\fly\\wing.x"), U64(14), ViewRecord()});
  }
  std::unique_ptr<VQ_3DObjArray> Make(unsigned count) {
    VQ_ButterflyConstructor object;
    object.instanceCount.value = count;
    return std::unique_ptr<VQ_3DObjArray>(static_cast<VQ_3DObjArray*>(object.CreateRenderObject()));
  }
  static VQ_ButterflyConstructor& Object(VQ_3DObjArray& a) {
    return *static_cast<VQ_ButterflyConstructor*>(a.SceneObject());
  }
  static AC_Butterfly& Flight(VQ_Frame& root) {
    return *static_cast<AC_Butterfly*>(root.controller.get());
  }
  // A controller of `owner` in level flight at rest in the middle of the scene, its clock
  // stopped.
  static std::unique_ptr<AC_Butterfly> Still(VQ_ButterflyConstructor& owner) {
    owner.viewStep = 0.0f;
    auto flight = std::make_unique<AC_Butterfly>(&owner);
    flight->position = {683.0f, 384.0f, 0.0f};
    flight->heading = flight->headingTarget = 0.0f;
    return flight;
  }
};

}  // namespace

TEST_F(Butterflies, RecordReadsAndWritesBackByteForByte) {
  SetSceneSize(0, 0);
  const Bytes record = Record(2);
  auto b = ReadRecord<VQ_ButterflyConstructor>(record);
  EXPECT_EQ(b->bodyPictureLink.GetPath(), u"C:\\fly\\body.png");
  EXPECT_EQ(b->bodyMeshLink.value.key, 12);
  EXPECT_EQ(b->reserved2.value, 70u);
  EXPECT_EQ(b->wingScale, 1.5f);
  EXPECT_EQ(b->instanceCount.value, 4u);
  EXPECT_EQ(b->size.value, 150u);
  EXPECT_EQ(b->meshLink.GetPath(), u"C:\\fly\\wing.x");
  EXPECT_EQ(Written(*b), record);
  std::unique_ptr<VQ_3D_Obj_Ctrl> clone(b->Clone());
  EXPECT_EQ(Written(*clone), record);
}

TEST_F(Butterflies, VersionOneKeepsTheWingScaleAndIsWrittenAsVersionTwo) {
  SetSceneSize(0, 0);
  auto old = ReadRecord<VQ_ButterflyConstructor>(Record(1));
  EXPECT_EQ(old->wingScale, 1.0f);
  EXPECT_EQ(old->size.value, 150u);
  const Bytes again = Written(*old);
  Bytes expected = Record(2);
  // The same record with the kept scale.
  const Bytes scale = F32(1.5f), one = F32(1.0f);
  const auto at = std::search(expected.begin(), expected.end(), scale.begin(), scale.end());
  ASSERT_NE(at, expected.end());
  std::copy(one.begin(), one.end(), at);
  EXPECT_EQ(again, expected);
  auto reread = ReadRecord<VQ_ButterflyConstructor>(again);
  EXPECT_EQ(reread->wingScale, 1.0f);
  EXPECT_EQ(Written(*reread), again);
}

TEST_F(Butterflies, DefaultsAndTheReservedValuesNotifyOnlyWhenChanged) {
  VQ_ButterflyConstructor b;
  EXPECT_EQ(b.bodyPictureLink.value, (VQ_LinkKey{kLibraryFileName, 6}));
  EXPECT_EQ(b.bodyMeshLink.value, (VQ_LinkKey{kLibraryFileName, 68}));
  EXPECT_EQ(b.meshLink.value, (VQ_LinkKey{kLibraryFileName, 69}));
  EXPECT_TRUE(b.pictureLink.GetPath().empty());
  EXPECT_EQ(b.size.value, 100u);
  EXPECT_EQ(b.flag, 1);
  EXPECT_EQ(b.reserved1.value, 50u);
  for (const uint32_t stored : {50u, 80u}) {
    SCOPED_TRACE(stored);
    SetSceneSize(0, 0);
    fixture::Reader in(fixture::Source::Memory, Record(2, stored));
    zqk_string name;
    int32_t version = 0;
    in.ar()->ReadRecordHead(name, version);
    VQ_ButterflyConstructor read;
    Counter counter;
    read.reserved1.AppendControl(&counter);
    read.Read(in.ar(), version);
    EXPECT_EQ(read.reserved1.value, stored);
    EXPECT_EQ(counter.changes, stored == 50u ? 0 : 1);
    read.reserved1.Detach(&counter);
  }
}

TEST_F(Butterflies, CutRecordIsRefusedNamingTheClass) {
  SetSceneSize(0, 0);
  const Bytes whole = Record(2);
  const size_t fields = Head("VQ_ButterflyConstructor", 2).size() + W("C:\\fly\\body.png").size() + 8 +
                        W("C:\\fly\\body.x").size() + 8;
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(fields) + 6);  // in the reserved values
  fixture::Reader in(fixture::Source::Memory, cut);
  zqk_string name;
  int32_t version = 0;
  in.ar()->ReadRecordHead(name, version);
  VQ_ButterflyConstructor b;
  try {
    b.Read(in.ar(), version);
    FAIL() << "accepted a cut record";
  } catch (const VQ_Error& e) {
    EXPECT_NE(e.Describe().find("VQ_ButterflyConstructor record at offset"), std::string::npos)
        << e.Describe();
  }
}

TEST_F(Butterflies, InstancesFollowTheCountWithTheirWingsPlaced) {
  auto a = Make(3);
  const std::vector<VQ_Frame*> first(a->Roots().begin(), a->Roots().end());
  ASSERT_EQ(first.size(), 3u);
  for (VQ_Frame* root : first) {
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->controller.get(), Flight(*root).wingA);
    EXPECT_EQ(root->children[1]->controller.get(), Flight(*root).wingB);
  }
  Object(*a).instanceCount.SetValue(5, nullptr);
  std::vector<VQ_Frame*> roots(a->Roots().begin(), a->Roots().end());
  ASSERT_EQ(roots.size(), 5u);
  EXPECT_EQ(std::vector<VQ_Frame*>(roots.begin(), roots.begin() + 3), first);
  Object(*a).instanceCount.SetValue(2, nullptr);
  const std::vector<VQ_Frame*> left(a->Roots().begin(), a->Roots().end());
  EXPECT_EQ(left, (std::vector<VQ_Frame*>{roots[3], roots[4]}));  // the oldest went
  // Bodies in order; each root's wings in front of the earlier ones.
  EXPECT_EQ(a->Entries()[0].Instances(), left);
  EXPECT_EQ(a->Entries()[1].Instances(),
            (std::vector<VQ_Frame*>{left[1]->children[0], left[1]->children[1],
                                    left[0]->children[0], left[0]->children[1]}));
  EXPECT_FALSE(a->Entries()[0].IsTransparent());
  EXPECT_TRUE(a->Entries()[1].IsTransparent());
}

TEST_F(Butterflies, EdgesOfTheAreaTurnTheButterflyBack) {
  // The view covers the middle of a 1000 x 500 scene: x 200..800, y 100..400.
  struct Case {
    const char* name;
    float x, y;
    int mode;
    float verticalTarget, verticalRate;
    float headingTarget, headingRate, forwardTarget, forwardRate;
  } cases[] = {
      {"inside", 500, 250, 0, 50, 250, 90, 350, 50, 350},
      {"above the top", 500, 50, 1, 100, 250, 90, 350, 50, 350},
      {"below the bottom", 500, 450, 0, -190, -250, 90, 350, 50, 350},
      {"left of the view", 100, 250, 0, 50, 250, 0, -350, 300, 350},
      {"right of the view", 900, 250, 0, 50, 250, -180, -350, 300, 350},
      {"past a corner", 900, 450, 0, -190, -250, -180, -350, 300, 350},
  };
  VQ_ButterflyConstructor owner;
  owner.left = 0.2f;
  owner.right = 0.8f;
  owner.top = 0.2f;
  owner.bottom = 0.8f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AC_Butterfly flight(&owner);
    flight.position = {c.x, c.y, 0.0f};
    flight.heading = flight.headingTarget = 90.0f;
    flight.headingRate = 350.0f;
    flight.KeepInArea(1000.0f, 500.0f);
    EXPECT_EQ(flight.mode, c.mode);
    EXPECT_EQ(flight.verticalTarget, c.verticalTarget);
    EXPECT_EQ(flight.verticalRate, c.verticalRate);
    EXPECT_EQ(flight.headingTarget, c.headingTarget);
    EXPECT_EQ(flight.headingRate, c.headingRate);
    EXPECT_EQ(flight.forwardTarget, c.forwardTarget);
    EXPECT_EQ(flight.forwardRate, c.forwardRate);
  }
}

TEST_F(Butterflies, TargetsAreReachedAtTheirRatesAndNeverPassed) {
  VQ_ButterflyConstructor owner;
  AC_Butterfly flight(&owner);
  flight.verticalSpeed = 50.0f;
  flight.verticalTarget = -190.0f;
  flight.verticalRate = -250.0f;
  flight.heading = 10.0f;
  flight.headingTarget = -180.0f;
  flight.headingRate = -350.0f;
  flight.forwardSpeed = 50.0f;
  flight.forwardTarget = 300.0f;
  flight.forwardRate = 350.0f;
  flight.StepTowardTargets(0.5f);
  EXPECT_FLOAT_EQ(flight.verticalSpeed, -75.0f);
  EXPECT_FLOAT_EQ(flight.heading, -165.0f);
  EXPECT_FLOAT_EQ(flight.forwardSpeed, 225.0f);
  flight.StepTowardTargets(0.5f);
  EXPECT_EQ(flight.verticalSpeed, -190.0f);  // clamped at the targets
  EXPECT_EQ(flight.heading, -180.0f);
  EXPECT_EQ(flight.forwardSpeed, 300.0f);
}

// At heading 0 the butterfly flies to the right, head first, its nose raised by the 10-degree
// pitch and by a tilt of up to 15 degrees at low forward speed.
TEST_F(Butterflies, SlowFlightTiltsTheNoseUp) {
  struct Case {
    float forwardSpeed, noseUp;
  } cases[] = {{0, 25}, {50, 17.5f}, {100, 10}, {300, 10}};
  VQ_ButterflyConstructor owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forwardSpeed);
    auto flight = Still(owner);
    flight->forwardSpeed = flight->forwardTarget = c.forwardSpeed;
    VQ_Frame frame;
    frame.local = base::MatrixScaling(0.5f, 0.5f, 0.5f) * base::MatrixRotationY(base::kPi / 2.0f);
    flight->Apply(frame);
    // The body's axis (mesh +z) in the scene, whose y grows downwards.
    const base::Matrix& w = frame.world;
    const float dx = w.m[2][0], dy = w.m[2][1], dz = w.m[2][2];
    EXPECT_GT(dx, 0.0f);
    EXPECT_NEAR(dz, 0.0f, 1e-6f);
    EXPECT_NEAR(std::atan2(-dy, dx) * 180.0f / base::kPi, c.noseUp, 1e-3f);
  }
}

TEST_F(Butterflies, TheWingsBeatWithTheirCullFlagsAndTheSizeScalesTheBody) {
  VQ_ButterflyConstructor owner;
  auto flight = Still(owner);
  owner.viewStep = 0.01f;  // 7 degrees of beat at flap speed 100
  VQ_Frame frame;
  flight->Apply(frame);
  EXPECT_FLOAT_EQ(flight->flapAngle, 7.0f);
  EXPECT_EQ(flight->wingA->flag, 1);
  EXPECT_EQ(flight->wingB->flag, 0);
  VQ_Frame wing;
  flight->wingB->Apply(wing);
  // Wing B mirrors wing A across the body.
  EXPECT_NEAR(wing.world.m[0][0], -std::cos(7.0f * base::kPi / 180.0f), 1e-6f);
  EXPECT_EQ(wing.cullFlag, 0);
  // The size follows the owner's parameter; 100 keeps the mesh's own size.
  const float scale = frame.world.m[1][1];
  owner.size.SetValue(200, nullptr);
  flight->Apply(frame);
  EXPECT_NEAR(frame.world.m[1][1] / scale, 2.0f, 1e-4f);
}

TEST_F(Butterflies, DecisionsComeAtMostEveryQuarterSecondOfTheViewClock) {
  auto a = Make(4);
  for (int i = 1; i <= 200; ++i) a->Update(i * 0.05);  // 10 s of view clock
  for (VQ_Frame* root : a->Roots()) {
    AC_Butterfly& flight = Flight(*root);
    EXPECT_GT(flight.lastDecision, 0.0);
    EXPECT_LE(flight.lastDecision, Object(*a).viewTotal + 1e-9);
  }
  // One butterfly watched frame by frame: the decision time only moves on to the frame's total,
  // more than 0.25 s after the one before.
  VQ_Frame* root = a->Roots().front();
  double last = Flight(*root).lastDecision;
  int decisions = 0;
  for (int i = 201; i <= 600; ++i) {
    a->Update(i * 0.05);
    const double now = Flight(*root).lastDecision;
    if (now == last) continue;
    ++decisions;
    EXPECT_DOUBLE_EQ(now, Object(*a).viewTotal);
    EXPECT_GT(now - last, 0.25);
    last = now;
  }
  EXPECT_GT(decisions, 10);
}

// A new heading is drawn only in level flight that has finished turning, from the k, parity, r1
// and r2 draws of the process stream in that order; while turning, the draw of k alone counts
// as the decision.
TEST_F(Butterflies, HeadingDecisionsDrawKThenParityThenTheTwoFractions) {
  // A seed whose first draw gives k = 3.
  uint32_t seed = 1;
  while (base::LcgStream(seed).Next() % 5 != 3) ++seed;
  base::LcgStream expected(seed);
  expected.Next();
  const bool odd = (expected.Next() & 1) != 0;
  const float r1 = expected.NextUnit(), r2 = expected.NextUnit();
  const float target = odd ? r2 * 50.0f - 25.0f : r2 * 50.0f + 155.0f;

  VQ_ButterflyConstructor owner;
  for (const bool turning : {false, true}) {
    SCOPED_TRACE(turning);
    auto flight = Still(owner);
    if (turning) flight->headingTarget = 30.0f;
    owner.viewTotal = 1.0;
    base::SRand(seed);
    VQ_Frame frame;
    flight->Apply(frame);
    EXPECT_EQ(flight->lastDecision, 1.0);
    base::LcgStream after(seed);
    for (int i = 0; i < (turning ? 1 : 4); ++i) after.Next();
    EXPECT_EQ(base::Rand(), after.Next());  // the draws made
    if (turning) {
      EXPECT_EQ(flight->headingTarget, 30.0f);
      EXPECT_EQ(flight->headingRate, 350.0f);
    } else {
      EXPECT_EQ(flight->headingTarget, target);
      EXPECT_EQ(flight->headingRate, (target > 0.0f ? 1.0f : -1.0f) * (r1 * 300.0f + 50.0f));
    }
  }
}

// One butterfly on the recording device: the body once with its frame's culling, then the wings,
// blended, each with its own culling and then the opposite one; a world matrix per draw and no
// depth state.
TEST_F(Butterflies, OneButterflyDrawsItsBodyOnceAndEachWingTwice) {
  VQ_MeshData mesh;
  mesh.vertices = device_->CreateVertexBuffer(4 * VQ_MeshData::kStride, gfx::kUsageWriteOnly,
                                              DX_V::PNT::kFVF, gfx::Pool::Managed);
  mesh.indices = device_->CreateIndexBuffer(6 * sizeof(uint16_t), gfx::kUsageWriteOnly,
                                            gfx::Format::Index16, gfx::Pool::Managed);
  mesh.vertexCount = 4;
  mesh.faceCount = 2;
  VQ_ButterflyConstructor defaults;
  manager_.GetTables().meshes[defaults.bodyMeshLink.value] = mesh;
  manager_.GetTables().meshes[defaults.meshLink.value] = mesh;
  auto a = Make(1);
  a->Update(0.05);  // the wings beat down: wing A is drawn counter-clockwise culled first
  VQ_Frame* body = a->Roots().front();
  VQ_Frame* wingA = body->children[0];
  VQ_Frame* wingB = body->children[1];
  ASSERT_EQ(wingA->cullFlag, 1);
  ASSERT_EQ(wingB->cullFlag, 0);

  // Each frame's world matrix as the device records it.
  auto world = [&](const VQ_Frame* f) {
    device_->GetTrace().Clear();
    base::Matrix m;
    device_->SetTransform(gfx::TransformState::World, context_.ComposeWorld(m, f->world));
    return Calls().back();
  };
  const std::string worlds[] = {world(body), world(wingA), world(wingB)};
  device_->GetTrace().Clear();
  a->Draw(light_.get());
  std::vector<std::string> seen;
  for (const std::string& c : Calls()) {
    for (int i = 0; i < 3; ++i)
      if (c == worlds[i]) seen.push_back(std::string("world ") + "BAb"[i]);
    if (c.rfind("SetRenderState(CullMode, ", 0) == 0) seen.push_back("cull " + c.substr(25, 1));
    if (c.rfind("SetRenderState(AlphaBlendEnable, ", 0) == 0) seen.push_back("blend " + c.substr(33, 1));
    if (c.rfind("DrawIndexedPrimitive(", 0) == 0) seen.push_back("draw");
    EXPECT_EQ(c.find("ZEnable"), std::string::npos) << c;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "world B", "cull 3", "draw", "cull 1", "blend 0",                // body
                      "blend 1", "world A", "cull 3", "draw", "world b", "cull 2", "draw",  // wings
                      "world A", "cull 2", "draw", "world b", "cull 3", "draw", "cull 1",
                      "blend 0"}));
}
