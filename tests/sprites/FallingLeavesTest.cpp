// Falling leaves: the record with an embedded X file read and written back, a hostile item
// size, the leaves' movement (wraps, drift, spin, wind, time backwards), their size and turning
// after weeks of play, the document whose cache serves them, the leaf cap, a mesh without size,
// and the both-faces draw of every leaf.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "gfx/Log.h"
#include "sprites/mesh/VQ_3D_in_2D_array.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// A path that can't be opened gives empty bytes rather than an error, so a test that depends on
// the content has to check for that itself.
Bytes Fixture(const std::string& path) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/" + path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A resource item record: id, library path, byte count, bytes, name.
Bytes Item(const Bytes& bytes, const std::string& name) {
  // The count is taken from the bytes themselves, so an item made here is consistent. The test of
  // a hostile size writes its item by hand for that reason.
  return Cat({I32(0), W(""), I32(static_cast<int32_t>(bytes.size())), bytes, W(name)});
}

// The base record of a default scene object named "Leaves".
Bytes BaseRecord() {
  VQ_3D_in_2D_array_Constructor object;
  object.name = u"Leaves";
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  WriteABObjConstructor(ar, object);
  // The bytes are copied out while the archive is still alive, since the return value is made
  // before the locals are destroyed.
  return writer->Bytes();
}

// The seven defaults differ from one another, so two fields read in the wrong order would show.
// Angle 270 falls straight down the screen, and a wind change of 0 keeps the wind constant.
struct LeafValues {
  uint32_t count = 3, size = 40, fallSpeed = 50, drift = 20, windChange = 0, spin = 100,
           angle = 270;
};

// The order is the stored layout: count, mesh and picture items, the six leaf numbers, then the
// base record last. The round trip compares whole byte strings, so a field moved here or in the
// class breaks it.
Bytes LeafRecord(const LeafValues& v, const Bytes& meshItem, const Bytes& pictureItem) {
  return Cat({Head("VQ_3D_in_2D_array_Constructor", 1), W("Leaves"), U32(v.count), meshItem,
              pictureItem, U32(v.size), U32(v.fallSpeed), U32(v.drift), U32(v.windChange),
              U32(v.spin), U32(v.angle), BaseRecord()});
}

Bytes LeafRecord(const LeafValues& v = {}) {
  return LeafRecord(v, Item(Fixture("meshes/leaf.x"), "leaf.x"),
                    Item(Fixture("images/quad_alpha.png"), "leaf.png"));
}

// The parameters and the clock one controller reads, outside any render object.
struct LoneLeaf {
  // Wind and fall factor are set to fixed values after the controller is built, so a step can be
  // worked out by hand. The mesh radius in extra[0] is 1, and the scene is 1000 x 500.
  LoneLeaf(unsigned size, int angle, unsigned drift = 0, unsigned spin = 100) {
    params.leafSize.value = size;
    params.drift.value = drift;
    params.spin.value = spin;
    params.direction.SetAngle(angle);
    clock.width = 1000.0f;
    clock.height = 500.0f;
    anim = std::make_unique<VQ_LeafFallAnim>(params, clock);
    anim->wind = 1.0f;
    anim->fallFactor = 0.1f;
    frame.extra[0] = 1.0f;
  }
  // Row 3 of the matrix holds the translation, so this moves the leaf without touching its
  // turning.
  void Place(float x, float y) {
    anim->position.m[3][0] = x;
    anim->position.m[3][1] = y;
  }
  // One call is one frame: the controller takes its step from the difference between this time and
  // the last one it saw.
  void At(double t) {
    clock.time = t;
    anim->Apply(frame);
  }
  float X() const { return anim->position.m[3][0]; }
  float Y() const { return anim->position.m[3][1]; }

  VQ_LeafFallParams params;
  VQ_LeafClock clock;
  // Declared after the parameters and the clock so that it is destroyed before them. The
  // controller reads both live: tests change them after it is built and expect the next frame to
  // follow.
  std::unique_ptr<VQ_LeafFallAnim> anim;
  VQ_Frame frame;
};

class FallingLeaves : public SpriteScene {
 protected:
  std::unique_ptr<VQ_3D_in_2D_array> Build(const Bytes& record) {
    auto object = ReadRecord<VQ_3D_in_2D_array_Constructor>(record);
    return std::unique_ptr<VQ_3D_in_2D_array>(
        static_cast<VQ_3D_in_2D_array*>(object->CreateRenderObject()));
  }
  // The cast is unchecked, so pass only the leaf frames under the mesh frame, whose controller is
  // a VQ_LeafFallAnim.
  static VQ_LeafFallAnim& Anim(const VQ_Frame* leaf) {
    return *static_cast<VQ_LeafFallAnim*>(leaf->controller.get());
  }
};

}  // namespace

TEST_F(FallingLeaves, RecordWithAnEmbeddedMeshReadsAndWritesBack) {
  const Bytes mesh = Fixture("meshes/leaf.x");
  // A missing fixture would give an empty item, which could still read and write back equal and
  // prove nothing about embedded bytes.
  ASSERT_FALSE(mesh.empty());
  LeafValues v;
  v.count = 12;
  v.windChange = 7;
  v.spin = 60;
  const Bytes record = LeafRecord(v);
  auto object = ReadRecord<VQ_3D_in_2D_array_Constructor>(record);
  EXPECT_EQ(object->name, u"Leaves");
  EXPECT_EQ(object->leafCount.value, 12u);
  EXPECT_EQ(object->meshItem.bytes, mesh);
  EXPECT_EQ(object->meshItem.name, u"leaf.x");
  EXPECT_EQ(object->pictureItem.name, u"leaf.png");
  EXPECT_EQ(object->leaf.leafSize.value, 40u);
  EXPECT_EQ(object->leaf.drift.value, 20u);
  EXPECT_EQ(object->leaf.windChange.value, 7u);
  EXPECT_EQ(object->leaf.spin.value, 60u);
  EXPECT_EQ(object->leaf.direction.angle, 270);
  EXPECT_EQ(Written(*object), record);
  // The copy has to carry the embedded mesh and picture bytes and the base record too, as its
  // written form is compared in full.
  VQ_3D_in_2D_array_Constructor copy(*object);
  EXPECT_EQ(Written(copy), record);
}

// With y growing downwards, the direction is (cos a, -sin a) and the normal (-sin a, -cos a). At
// 270 that gives (0, 1) for falling down and (1, 0) for a sideways push to the right.
TEST_F(FallingLeaves, DirectionFollowsTheAngle) {
  struct Case {
    int angle;
    float dx, dy, nx, ny;
  } cases[] = {
      {0, 1, 0, 0, -1}, {90, 0, -1, -1, 0}, {180, -1, 0, 0, 1}, {270, 0, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    VQ_FallDirection d;
    d.SetAngle(c.angle);
    EXPECT_NEAR(d.direction[0], c.dx, 1e-6);
    EXPECT_NEAR(d.direction[1], c.dy, 1e-6);
    EXPECT_NEAR(d.normal[0], c.nx, 1e-6);
    EXPECT_NEAR(d.normal[1], c.ny, 1e-6);
  }
}

// The mesh item announces 100000 bytes and brings 16. The item lies among the class's own fields,
// so the error has to name this class and not its base.
TEST_F(FallingLeaves, AnItemPastTheEndIsRefused) {
  const Bytes record = LeafRecord({}, Cat({I32(0), W(""), I32(100000), Bytes(16, 'x')}),
                                  Item({}, "leaf.png"));
  fixture::Reader in(fixture::Source::Memory, record);
  zqk_string name;
  int32_t version = 0;
  // The head must be consumed first: Read starts at the body and needs the version found here.
  in.ar()->ReadRecordHead(name, version);
  VQ_3D_in_2D_array_Constructor leaves;
  try {
    leaves.Read(in.ar(), version);
    FAIL() << "accepted an item larger than the file";
  } catch (const VQ_Error& e) {
    EXPECT_NE(e.Describe().find("VQ_3D_in_2D_array_Constructor record at offset"),
              std::string::npos)
        << e.Describe();
  }
}

// The margin is half the leaf size, 10 pixels, and must be passed, not just reached: y 510 still
// falls to 535, while 511 is put at -10. It stays at -10 for that frame, with no 25 pixel step
// added. A leaf beyond two edges is handled by the first check only, so (1100, 600) comes back at
// the top with a random x.
TEST_F(FallingLeaves, LeavesWrapAtTheEdgesInOrderAndWaitOneFrame) {
  // Speed 50 x fall factor 0.1 x step 0.1 x 50 = 25 pixels; scene 1000 x 500, leaf size 20.
  struct Case {
    const char* name;
    int angle;
    float x, y;
    float wantX, wantY;  // NAN: a random value inside the scene's side
  } cases[] = {
      {"inside moves", 270, 400, 200, 400, 225},
      {"below the bottom: above the top", 270, 400, 511, NAN, -10},
      {"at the margin still moves", 270, 400, 510, 400, 535},
      {"above the top: below the bottom", 90, 400, -11, NAN, 510},
      {"past the right: left of the left", 0, 1011, 200, -10, NAN},
      {"past the left: right of the right", 180, -11, 200, 1010, NAN},
      {"bottom comes before right", 315, 1100, 600, NAN, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoneLeaf leaf(20, c.angle);
    leaf.Place(c.x, c.y);
    leaf.At(0.1);
    if (std::isnan(c.wantX)) {
      EXPECT_GE(leaf.X(), 0.0f);
      EXPECT_LE(leaf.X(), 1000.0f);
    } else {
      EXPECT_NEAR(leaf.X(), c.wantX, 1e-3);
    }
    if (std::isnan(c.wantY)) {
      EXPECT_GE(leaf.Y(), 0.0f);
      EXPECT_LE(leaf.Y(), 500.0f);
    } else {
      EXPECT_NEAR(leaf.Y(), c.wantY, 1e-3);
    }
  }
}

// Each step uses the size of the time difference, held to 0.2 s. Times 0.2 then 0.1 therefore move
// 50 + 25 pixels down, from 200 to 275, and a jump to 5.0 moves 50, to 250.
TEST_F(FallingLeaves, DriftSpinAndTimeRunningBackwards) {
  struct Case {
    const char* name;
    unsigned drift, spin;
    std::vector<double> times;
    float x, y;        // where the leaf ends, from (400, 200)
    bool tumbles, swings;
  } cases[] = {
      // Falling down (270): the normal is +x, so wind 1 at drift 50 pushes by speed x 1.
      {"drift 0: straight down, no swing", 0, 100, {0.1}, 400, 225, true, false},
      {"drift 50 pushes sideways", 50, 100, {0.1}, 425, 225, true, true},
      {"spin 0 stops the tumbling", 0, 0, {0.1}, 400, 225, false, false},
      {"time backwards moves on", 0, 100, {0.2, 0.1}, 400, 275, true, false},
      {"a jump moves 0.2 s at most", 0, 100, {5.0}, 400, 250, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoneLeaf leaf(20, 270, c.drift, c.spin);
    // Known rates that are not zero, with all angles at 0, make any turning visible: entry 0
    // stands for the tumbling and entry 3 for the swing, which needs drift.
    leaf.anim->rate = {10, 10, 10, 5, 5};
    leaf.anim->angle = {0, 0, 0, 0, 0};
    leaf.Place(400, 200);
    for (double t : c.times) leaf.At(t);
    EXPECT_NEAR(leaf.X(), c.x, 1e-3);
    EXPECT_NEAR(leaf.Y(), c.y, 1e-3);
    EXPECT_EQ(leaf.anim->angle[0] != 0.0f, c.tumbles);
    EXPECT_EQ(leaf.anim->angle[3] != 0.0f, c.swings);
  }
}

TEST_F(FallingLeaves, WindChangesOnlyWhenDueAndNeverAtZero) {
  // Fall speed 50: a chance comes once (t - last change) x 5 > 100 / wind change.
  for (unsigned often : {0u, 200u}) {
    SCOPED_TRACE(often);
    LoneLeaf leaf(20, 270);
    leaf.params.windChange.value = often;
    // Both times are exact binary fractions, so the stored time of the last change can be compared
    // without a tolerance.
    leaf.At(0.0625);  // 0.3125: not due at 200 (0.5); an integer 100 / 200 would make it due
    EXPECT_EQ(leaf.anim->lastWindChange, 0.0);
    leaf.At(0.125);  // 0.625: due
    EXPECT_EQ(leaf.anim->lastWindChange, often == 0 ? 0.0 : 0.125);
    // About ten more seconds of frames: with a wind change of 0 the wind must still be exactly the
    // 1 it was given.
    for (int i = 0; i < 200; ++i) leaf.At(0.125 + 0.05 * i);
    if (often == 0) {
      EXPECT_EQ(leaf.anim->wind, 1.0f);
    }
  }
}

// Thirty days are 2592000 s, where neighbouring floats lie 0.25 s apart. A clock narrowed to float
// would lose frames of 1/60 s, so the step has to be taken in double.
TEST_F(FallingLeaves, ALeafTurnsAsFastAfterThirtyDaysAsAtTheStart) {
  LoneLeaf leaf(20, 270);
  leaf.anim->rate = {10, -9, 8, 0, 0};
  auto turn = [&](double start) {
    // Moving the last time along with the start makes the first frame an ordinary 1/60 s step, not
    // a jump cut to 0.2 s.
    leaf.anim->lastTime = start;
    std::vector<float> per_frame;
    for (int f = 1; f <= 120; ++f) {
      const float before = leaf.anim->angle[0];
      leaf.At(start + f / 60.0);
      float d = leaf.anim->angle[0] - before;
      // The angle is kept below a full turn, so a wrap between two frames shows as a jump of
      // nearly 360. For example, 358 to 4.67 gives -353.33, which becomes 6.67 again.
      if (d < -180.0f) d += 360.0f;
      if (d > 180.0f) d -= 360.0f;
      per_frame.push_back(d);
      for (float a : leaf.anim->angle) EXPECT_LT(std::fabs(a), 360.0f);
    }
    return per_frame;
  };
  const std::vector<float> at_start = turn(0.0);
  const std::vector<float> after = turn(30.0 * 86400.0);
  ASSERT_EQ(at_start.size(), after.size());
  for (size_t i = 0; i < at_start.size(); ++i) {
    // Rate 10 at spin 100 turns 400 degrees a second, about 6.67 a frame. Over 120 frames that is
    // 800 degrees, so the wrap is passed on the way.
    EXPECT_NEAR(at_start[i], 10.0f * 100 * 0.4f / 60.0f, 1e-3);
    EXPECT_NEAR(after[i], at_start[i], 1e-3);
  }
}

TEST_F(FallingLeaves, ALeafIsAsWideAsTheLeafSize) {
  auto leaves = Build(LeafRecord());
  // Without this check a build that made no leaves would skip the loop below and pass.
  ASSERT_EQ(leaves->Leaves().MeshFrame().children.size(), 3u);
  EXPECT_FLOAT_EQ(leaves->Leaves().frame.extra[0], 1.0f);  // the fixture's radius
  leaves->Update(0.05);
  for (const VQ_Frame* leaf : leaves->Leaves().MeshFrame().children) {
    // Tip and stem of the leaf lie on its bounding sphere, one diameter apart.
    const base::Vec3 tip = base::Vec3TransformCoord({0, 1, 0}, leaf->world);
    const base::Vec3 stem = base::Vec3TransformCoord({0, -1, 0}, leaf->world);
    const float dx = tip.x - stem.x, dy = tip.y - stem.y, dz = tip.z - stem.z;
    // The distance is taken in all three axes because it doesn't change as the leaf tumbles. Two
    // mesh units at radius 1 must become the leaf size of 40.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 40.0f, 1e-3);
  }
}

TEST_F(FallingLeaves, TheThreadsDocumentServesTheLeavesNotTheNewestOne) {
  // A picture named by file: the cache that loads it keeps it under its name.
  const std::string picture = std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/images/quad.png";
  // No embedded bytes and a full path as the name, so the picture has to come from the file
  // through a document's cache.
  const Bytes item = Cat({I32(0), W(""), I32(0), W(picture)});
  VQ_DocResManager newer;  // created after the thread's document, never made current
  auto leaves = Build(LeafRecord({}, Item(Fixture("meshes/leaf.x"), "leaf.x"), item));
  ASSERT_NE(leaves->Leaves().MeshTexture(), nullptr);
  VQ_ResourceItem named{base::FromUtf8(picture)};
  // The same texture object shows that this cache served the leaves; the newer document loads a
  // copy of its own, at another address.
  EXPECT_EQ(manager_.Cache().GetFileTexture(named).texture.Get(), leaves->Leaves().MeshTexture());
  EXPECT_NE(newer.Cache().GetFileTexture(named).texture.Get(), leaves->Leaves().MeshTexture());
  // Without a document on the thread nothing is loaded (and nothing is drawn).
  CurrentDocResManagerSlot() = nullptr;
  auto orphan = Build(LeafRecord());
  EXPECT_EQ(orphan->Leaves().MeshTexture(), nullptr);
  // The mesh stays empty as well, although its bytes are embedded in the record.
  EXPECT_TRUE(orphan->Leaves().MeshGeometry().IsEmpty());
}

TEST_F(FallingLeaves, TheLeafCountIsCappedOnceAndTheRecordKeepsIt) {
  std::vector<std::string> lines;
  // The sink refers to the local list, so the old one goes back before the first ASSERT that could
  // leave the test early.
  gfx::LogSink before = gfx::SetLogSink([&](const std::string& line) { lines.push_back(line); });
  LeafValues v;
  v.count = 4294967295u;
  const Bytes record = LeafRecord(v);
  // Read here and not through Build, because the stored object is needed afterwards to show that
  // it still writes the uncapped count.
  auto stored = ReadRecord<VQ_3D_in_2D_array_Constructor>(record);
  std::unique_ptr<VQ_3D_in_2D_array> leaves(
      static_cast<VQ_3D_in_2D_array*>(stored->CreateRenderObject()));
  gfx::SetLogSink(before);
  EXPECT_EQ(leaves->Leaves().MeshFrame().children.size(), VQ_3D_in_2D_array::kMaxLeaves);
  // One line for the whole object, not one per leaf dropped, and it quotes the count that was
  // asked for.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("4294967295"), std::string::npos) << lines[0];
  auto* object = static_cast<VQ_3D_in_2D_array_Constructor*>(leaves->SceneObject());
  EXPECT_EQ(object->leafCount.value, 4294967295u);
  EXPECT_EQ(Written(*stored), record);
  // A later change of the count leaves the existing leaves alone.
  object->leafCount.SetValue(2, nullptr);
  EXPECT_EQ(leaves->Leaves().MeshFrame().children.size(), VQ_3D_in_2D_array::kMaxLeaves);
}

// Bytes that are no mesh leave a radius of 0. Scaling a leaf by size over radius would then put
// infinities or NaN into its world matrix, so the matrix is checked while the controller goes on
// moving.
TEST_F(FallingLeaves, AMeshWithoutSizeDrawsNothingButTheLeavesMove) {
  auto leaves = Build(LeafRecord({}, Item({'n', 'o', 'p', 'e'}, "broken.x"),
                                 Item(Fixture("images/quad_alpha.png"), "leaf.png")));
  ASSERT_EQ(leaves->Leaves().frame.extra[0], 0.0f);
  const VQ_Frame* leaf = leaves->Leaves().MeshFrame().children.at(0);
  leaves->Update(0.1);
  const float y = Anim(leaf).position.m[3][1];
  leaves->Update(0.2);
  EXPECT_NE(Anim(leaf).position.m[3][1], y);  // falling down (270)
  for (float value : leaf->world.m[0]) EXPECT_TRUE(std::isfinite(value));
  device_->GetTrace().Clear();
  leaves->Draw(light_.get());
  EXPECT_TRUE(Matching(Calls(), "DrawIndexedPrimitive").empty());
}

TEST_F(FallingLeaves, EveryLeafDrawsBothFaces) {
  auto leaves = Build(LeafRecord());
  leaves->Update(0.05);
  device_->GetTrace().Clear();
  leaves->Draw(light_.get());
  const std::vector<std::string> calls = Calls();
  std::vector<std::string> seen;
  for (const std::string& c : calls) {
    if (c.rfind("SetTransform(World, ", 0) == 0) seen.push_back("world");
    // Takes a single character, enough for the one-digit cull modes compared here.
    if (c.rfind("SetRenderState(CullMode, ", 0) == 0) seen.push_back(c.substr(25, 1));
    if (c.rfind("DrawIndexedPrimitive(", 0) == 0) seen.push_back("draw");
  }
  std::vector<std::string> want;
  // Each leaf sets its world matrix once and draws twice, under cull mode 3 and then 2. Three
  // leaves give 15 entries, and the closing mode 1 comes once, after the last leaf.
  for (int leaf = 0; leaf < 3; ++leaf)
    for (const char* s : {"world", "3", "draw", "2", "draw"}) want.push_back(s);
  want.push_back("1");  // culling off at the end
  EXPECT_EQ(seen, want);
  // A count of 0 makes no leaves and draws nothing.
  LeafValues none;
  none.count = 0;
  auto empty = Build(LeafRecord(none));
  EXPECT_TRUE(empty->Leaves().MeshFrame().children.empty());
  device_->GetTrace().Clear();
  empty->Draw(light_.get());
  EXPECT_TRUE(Matching(Calls(), "DrawIndexedPrimitive").empty());
}
