// The 3D mesh object base and its render object: the record from hand-written bytes and back,
// instances following the count (oldest dropped first) and placed in the entries, the view clock
// the controllers read, the entries' links, and one mesh draw per entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Log.h"
#include "sprites/mesh/VQ_3D_Obj_Ctrl.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// Moves its frame by the view total along x and notes the view step it saw.
class Slide : public VQ_AnimationBase {
 public:
  explicit Slide(const VQ_3D_Obj_Ctrl* object) : object_(object) {}
  void Apply(VQ_Frame& frame) override {
    frame.world =
        frame.local * base::MatrixTranslation(static_cast<float>(object_->viewTotal), 0.0f, 0.0f);
    frame.extra[0] = object_->viewStep;
  }

 private:
  const VQ_3D_Obj_Ctrl* object_;
};

// Two entries; an instance is a root (numbered in extra[1]) with one animated child. The roots
// go to entry 0, the children to entry 1.
class TestMeshObject : public VQ_3D_Obj_Ctrl {
 public:
  void FillMeshEntries(std::vector<VQ_MeshEntry>& entries) override { ResizeMeshEntries(entries); }
  void PlaceInstances(std::list<VQ_Frame*>& roots, std::vector<VQ_MeshEntry>& entries) override {
    for (VQ_Frame* root : roots) {
      entries[0].instances.push_back(root);
      entries[1].instances.push_back(root->children[0]);
    }
  }
  VQ_Frame* NewInstance() override {
    auto* root = new VQ_Frame();
    root->extra[1] = static_cast<float>(++made);
    auto* child = new VQ_Frame();
    child->controller = std::make_unique<Slide>(this);
    root->AddChild(child);
    return root;
  }
  VQ_3D_Obj_Ctrl* Clone() override { return new TestMeshObject(*this); }

  int made = 0;
};

// A light that notes the mesh entries it is asked to draw.
class MeshLight : public VQ_2D_Light {
 public:
  void DrawMeshSubsets(VQ_MeshBatch* mesh) override { drawn.push_back(mesh); }
  std::vector<VQ_MeshBatch*> drawn;
};

class MeshObjects : public SpriteScene {
 protected:
  std::unique_ptr<VQ_3DObjArray> Make(unsigned count, unsigned speed = 50) {
    TestMeshObject object;
    object.instanceCount.value = count;
    object.speed.value = speed;
    return std::unique_ptr<VQ_3DObjArray>(static_cast<VQ_3DObjArray*>(object.CreateRenderObject()));
  }
  static TestMeshObject& Object(VQ_3DObjArray& a) {
    return *static_cast<TestMeshObject*>(a.SceneObject());
  }
  static std::vector<float> Numbers(const std::vector<VQ_Frame*>& frames) {
    std::vector<float> out;
    for (const VQ_Frame* f : frames) out.push_back(f->extra[1]);
    return out;
  }
};

}  // namespace

TEST_F(MeshObjects, RecordReadsAndWritesBack) {
  SetSceneSize(0, 0);
  TestMeshObject view;
  view.speed.value = 80;
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  view.VQ_ViewObjCtrl::Write(ar);
  const Bytes record = Cat({Head("VQ_3D_Obj_Ctrl", 1), U32(7), U32(120), W("C:\\p\\wing.png"),
                            U64(3), W("C:\\m\\fly.x"), U64(9), writer->Bytes()});
  auto object = ReadRecord<TestMeshObject>(record);
  EXPECT_EQ(object->instanceCount.value, 7u);
  EXPECT_EQ(object->size.value, 120u);
  EXPECT_EQ(object->pictureLink.GetPath(), u"C:\\p\\wing.png");
  EXPECT_EQ(object->meshLink.GetPath(), u"C:\\m\\fly.x");
  EXPECT_EQ(object->speed.value, 80u);
  EXPECT_EQ(Written(*object), record);
  // The clone carries every value.
  std::unique_ptr<VQ_3D_Obj_Ctrl> clone(object->Clone());
  EXPECT_EQ(Written(*clone), record);
}

TEST_F(MeshObjects, InstancesFollowTheCountOldestDroppedFirst) {
  auto a = Make(3);
  ASSERT_EQ(a->Entries().size(), 2u);
  EXPECT_EQ(Numbers(a->Entries()[0].Instances()), (std::vector<float>{1, 2, 3}));
  Object(*a).instanceCount.SetValue(1, nullptr);
  ASSERT_EQ(a->Roots().size(), 1u);
  EXPECT_EQ(a->Roots().front()->extra[1], 3.0f);
  // The entries hold the frames that are left, never the deleted ones.
  EXPECT_EQ(Numbers(a->Entries()[0].Instances()), (std::vector<float>{3}));
  EXPECT_EQ(a->Entries()[1].Instances().size(), 1u);
  Object(*a).instanceCount.SetValue(2, nullptr);
  EXPECT_EQ(Numbers(a->Entries()[0].Instances()), (std::vector<float>{3, 4}));
  Object(*a).instanceCount.SetValue(0, nullptr);
  EXPECT_TRUE(a->Roots().empty());
  for (const VQ_MeshEntry& entry : a->Entries()) EXPECT_TRUE(entry.Instances().empty());
}

// A count of 4,294,967,295 would build frames until memory ran out: the object makes at most
// 1024 instances, says so once, and keeps the stored count.
TEST_F(MeshObjects, InstanceCountIsCappedAndTheCutLoggedOnce) {
  std::vector<std::string> lines;
  gfx::LogSink previous = gfx::SetLogSink([&](const std::string& l) { lines.push_back(l); });
  auto a = Make(0xFFFFFFFFu);
  EXPECT_EQ(a->Roots().size(), VQ_3DObjArray::kMaxInstances);
  EXPECT_EQ(a->Entries()[0].Instances().size(), VQ_3DObjArray::kMaxInstances);
  EXPECT_EQ(Object(*a).instanceCount.value, 0xFFFFFFFFu);
  Object(*a).instanceCount.SetValue(5000, nullptr);
  Object(*a).instanceCount.SetValue(1024, nullptr);
  EXPECT_EQ(a->Roots().size(), 1024u);
  Object(*a).instanceCount.SetValue(3, nullptr);
  EXPECT_EQ(a->Roots().size(), 3u);
  gfx::SetLogSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("4294967295 instances asked for, 1024 made"), std::string::npos)
      << lines[0];
}

TEST_F(MeshObjects, ViewClockStepsAreCappedAndTimeBackwardsAdvancesIt) {
  struct Case {
    const char* name;
    unsigned speed;
    std::vector<double> times;
    double total;
    float lastStep;
  } cases[] = {
      {"real time at speed 50", 50, {0.1, 0.2}, 0.2, 0.1f},
      {"a jump is cut to 0.2 s", 50, {0.1, 5.0}, 0.3, 0.2f},
      {"backwards advances", 50, {0.5, 0.4}, 0.3, 0.1f},
      {"double speed", 100, {0.1}, 0.2, 0.2f},
      {"speed 0 freezes", 0, {0.1, 0.2}, 0.0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Make(2, c.speed);
    for (double t : c.times) a->Update(t);
    EXPECT_NEAR(Object(*a).viewTotal, c.total, 1e-6);
    for (const VQ_Frame* root : a->Roots()) {
      const VQ_Frame* child = root->children[0];
      EXPECT_NEAR(child->world.m[3][0], c.total, 1e-6);
      EXPECT_NEAR(child->extra[0], c.lastStep, 1e-6);
    }
  }
}

TEST_F(MeshObjects, DrawsEveryEntryAndResetStopsTheClock) {
  auto a = Make(1);
  MeshLight light;
  a->Draw(&light);
  ASSERT_EQ(light.drawn.size(), 2u);
  EXPECT_EQ(light.drawn[0], &a->Entries()[0]);
  EXPECT_EQ(light.drawn[1], &a->Entries()[1]);
  a->Draw(nullptr);
  a->Update(0.1);
  a->Reset();
  EXPECT_EQ(Object(*a).viewTotal, 0.0);
  EXPECT_EQ(Object(*a).lastTime, 0.0);
  EXPECT_EQ(a->Roots().size(), 1u);  // instances keep their state
}

TEST_F(MeshObjects, EntryTakesThePictureFrameAndTheMeshSphere) {
  VQ_ImageFileLink picture;
  GivePicture(picture, TextureSet(2), u"wing.png");
  VQ_MeshFile mesh;
  VQ_MeshEntry entry;
  entry.LoadFromLinks(mesh, picture);
  EXPECT_EQ(entry.MeshTexture(), manager_.GetTables().textures[picture.value].frames[0].Get());
  EXPECT_TRUE(entry.MeshGeometry().IsEmpty());  // no mesh linked

  VQ_MeshData data;
  data.vertexCount = 5;
  data.faceCount = 4;
  data.radius = 2.5f;
  data.center[0] = 1.0f;
  data.center[2] = -3.0f;
  entry.SetMeshData(data);
  EXPECT_EQ(entry.MeshGeometry().faceCount, 4);
  EXPECT_EQ(std::vector<float>(entry.frame.extra, entry.frame.extra + 4),
            (std::vector<float>{2.5f, 1.0f, 0.0f, -3.0f}));
  EXPECT_FALSE(entry.IsTransparent());
  VQ_MeshEntry copy(entry);
  EXPECT_EQ(copy.MeshTexture(), entry.MeshTexture());
  EXPECT_EQ(copy.frame.extra[0], 2.5f);
}
