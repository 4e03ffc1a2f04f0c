// The particle tree on the recording device: the root's clock, layers filled and drawn in the
// reverse order of the children, restarts, a root after 30 days, the quads a leaf writes
// (atlas, flips, colours held to a byte), drawing without an effect or without a texture, and
// steady frames without heap allocations.
#include <gtest/gtest.h>

#include <memory>

#include "particles/ParticleClasses.h"
#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "particles/tree/ZQK_PSTree_Leaf.h"
#include "particles/tree/ZQK_PSTree_Root.h"
#include "particles/tree/ZQK_PtclSys_Mesh.h"
#include "tests/particles/AllocationCounter.h"
#include "tests/particles/NullSystemFixture.h"

namespace {

// The shared light that counts its switches, taking their replace bit as the light does.
class ReplacingLight : public particle_test::CountingLight {
 public:
  void SwitchLightMap(int& remaining, bool replace) override {
    CountingLight::SwitchLightMap(remaining, replace);
    drawFlags = replace ? (drawFlags | 1) : (drawFlags & ~1);
  }
};

template <class T>
VQ_SafePtr<ZQK_PtclSys_Geometry> Geometry(T* g) {
  return VQ_SafePtr<ZQK_PtclSys_Geometry>(g);
}

// A leaf on our soft dot, `size` pixels wide.
template <class Leaf = ZQK_PSTree_Leaf>
Leaf* DotLeaf(ZQK_PtclSys_Geometry* geometry, unsigned size = 10) {
  auto* leaf = new Leaf();
  geometry->size.SetValue(100);  // the leaf's size
  leaf->geometry = Geometry(geometry);
  VQ_NamedFileLinkData data;
  data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
  leaf->textureLink.Assign(data);
  leaf->size.Assign(size);
  return leaf;
}

void Add(ZQK_NodeVector& children, ZQK_PSTree_Node* child) { children.Append(ZQK_NodeHandle(child)); }

ZQK_PSTree_Stem* Stem(ZQK_PtclSys_Geometry* g, std::initializer_list<ZQK_PSTree_Node*> children) {
  auto* stem = new ZQK_PSTree_Stem();
  stem->geometry = Geometry(g);
  for (ZQK_PSTree_Node* c : children) Add(stem->children, c);
  return stem;
}

ZQK_PSGeomEmit_Point* Emitter(unsigned count) {
  auto* e = new ZQK_PSGeomEmit_Point();
  e->count.Assign(count);
  e->speed.SetValue(30);
  e->size.SetValue(100);
  return e;
}

class TreeTest : public particle_test::NullSystemTest {
 protected:
  void SetUp() override {
    NullSystemTest::SetUp();
    RegisterParticleClasses();
    screen_.OnResetDevice();
  }
  void TearDown() override {
    mesh_.reset();
    root_.reset();
    NullSystemTest::TearDown();
  }

  // The root (kept as the scene's object) with `children`, and its render object.
  ZQK_PtclSys_Mesh& Play(std::initializer_list<ZQK_PSTree_Node*> children,
                         ZQK_PSTree_Root* root = new ZQK_PSTree_Root()) {
    root_.reset(root);
    root_->position.Assign({100, 50, 0});
    for (ZQK_PSTree_Node* c : children) Add(root_->children, c);
    root_->AttachPool();
    mesh_.reset(static_cast<ZQK_PtclSys_Mesh*>(root_->CreateRenderObject()));
    return *mesh_;
  }
  // Frames of dt up to `until` (from `from`).
  void Run(double from, double until, double dt = 0.05) {
    for (double t = from; t <= until + 1e-9; t += dt) mesh_->Update(t);
  }
  int Draws() {
    int n = 0;
    for (const std::string& c : device_->GetTrace().Calls())
      if (c.rfind("Draw", 0) == 0) ++n;
    return n;
  }

  ReplacingLight screen_;
  std::unique_ptr<ZQK_PSTree_Root> root_;
  std::unique_ptr<ZQK_PtclSys_Mesh> mesh_;
};

TEST_F(TreeTest, RootWithoutChildrenNeedsNoLayersAndDrawsNothing) {
  ZQK_PtclSys_Mesh& mesh = Play({});
  mesh.Update(0.1);
  EXPECT_EQ(mesh.LayerCount(), 0);
  EXPECT_EQ(mesh.DrawsToLightMap(), 0);
  device_->GetTrace().Clear();
  int counter = 0;
  mesh.Render(&screen_, &counter);
  EXPECT_EQ(Draws(), 0);
}

TEST_F(TreeTest, ClockClampsBeforeTheSpeedAndFollowsTimeBack) {
  Play({});
  const struct {
    double time;
    unsigned speed;
    float step;
  } frames[] = {{1.0, 100, 0.2f}, {1.1, 100, 0.1f}, {1.2, 300, 0.3f},
                {0.5, 100, 0.0f}, {0.6, 100, 0.1f}, {0.7, 0, 0.0f}};
  double age = 0.0;
  for (const auto& f : frames) {
    mesh_->root->clock.SetValue(f.speed);
    mesh_->Update(f.time);
    age += f.step;
    EXPECT_NEAR(mesh_->root->clock.step, f.step, 1e-5f) << "at " << f.time;
    EXPECT_NEAR(mesh_->root->rootParticle->age, age, 1e-5) << "the root particle ages by it";
    EXPECT_EQ(mesh_->root->rootParticle->values[0], 0.0f);
  }
}

TEST_F(TreeTest, TwoLeavesUnderOneStemFillAndDrawLayersInReverseOrder) {
  auto* swarm = new ZQK_PSGeometry_Swarm();
  swarm->count.Assign(3);
  auto* first = DotLeaf(new ZQK_PSGeometry_Point());
  auto* second = DotLeaf(swarm);
  second->glowMode.Assign(2);
  ZQK_PtclSys_Mesh& mesh = Play({Stem(Emitter(10), {first, second})});
  Run(0.0, 0.5);
  ASSERT_EQ(mesh.LayerCount(), 2);
  const int n = mesh.Layer(1)->quadCount;
  EXPECT_GT(n, 0);
  EXPECT_EQ(first->geometry->particles.size(), static_cast<size_t>(n));
  EXPECT_EQ(mesh.Layer(0)->quadCount, 3 * n);  // the second child's layer comes first
  // Render takes the layers in the same order: the glowing leaf (drawn first) switches.
  EXPECT_EQ(mesh.DrawsToLightMap(), 1);
  int counter = 1;
  mesh.Render(&screen_, &counter);
  EXPECT_EQ(screen_.switches, 1);
  EXPECT_EQ(counter, 0);
}

TEST_F(TreeTest, RestartFlagDecidesWhetherTheTreeStartsOver) {
  for (int flag : {0, 1}) {
    auto* leaf = DotLeaf(new ZQK_PSGeometry_Point());
    Play({leaf});
    mesh_->root->restart.Assign(flag);  // the playing clone's flag
    Run(0.0, 1.0);
    ASSERT_EQ(leaf->geometry->particles.size(), 1u);
    const double age = mesh_->root->rootParticle->age;
    EXPECT_GT(leaf->geometry->particles[0]->age, 0.9);
    mesh_->root->Reset();
    ASSERT_EQ(leaf->geometry->particles.size(), 1u);
    // Set: a new particle from a root particle of age 0. Clear: the same particle.
    EXPECT_EQ(leaf->geometry->particles[0]->age, flag != 0 ? 0.0 : age) << "flag " << flag;
    EXPECT_EQ(mesh_->root->rootParticle->age, flag != 0 ? 0.0 : age);
  }
}

TEST_F(TreeTest, RootAgedThirtyDaysEmitsAsAtAgeZero) {
  std::vector<size_t> counts[2];
  for (int run = 0; run < 2; ++run) {
    auto* leaf = DotLeaf(new ZQK_PSGeometry_Point());
    Play({Stem(Emitter(7), {leaf})});
    if (run == 1) mesh_->root->rootParticle->age = 30.0 * 86400.0;
    for (int frame = 1; frame <= 40; ++frame) {
      mesh_->Update(frame / 30.0);
      counts[run].push_back(leaf->geometry->particles.size());
    }
  }
  EXPECT_EQ(counts[0], counts[1]);
}

// The quads of one particle in the middle of the scene.
class LeafQuadTest : public TreeTest {
 protected:
  std::vector<DX_V::PCT> One(const std::function<void(ZQK_PSTree_Leaf&)>& look) {
    auto* leaf = DotLeaf(new ZQK_PSGeometry_Point(), 10);
    look(*leaf);
    Play({leaf});
    mesh_->Update(0.0);
    const ZQK_QuadMesh* layer = mesh_->Layer(0);
    EXPECT_EQ(layer->quadCount, 1);
    auto& mesh = const_cast<VQ_IndexedMesh<DX_V::PCT>&>(layer->mesh);
    const DX_V::PCT* v = mesh.LockQuads(0, 1);
    std::vector<DX_V::PCT> out(v, v + 4);
    mesh.vertices.Unlock();
    return out;
  }
};

TEST_F(LeafQuadTest, AtlasCellKeepsTheCellsAspectAndFlipsMirror) {
  auto v = One([](ZQK_PSTree_Leaf&) {});
  const float plainX[4] = {95, 95, 105, 105}, plainY[4] = {55, 45, 55, 45};
  const float plainU[4] = {0, 0, 1, 1}, plainV[4] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, plainX[i]) << i;
    EXPECT_FLOAT_EQ(v[i].y, plainY[i]) << i;
    EXPECT_FLOAT_EQ(v[i].u, plainU[i]) << i;
    EXPECT_FLOAT_EQ(v[i].v, plainV[i]) << i;
  }
  EXPECT_EQ(v[0].color, 0xFFFFFFFFu);  // the first colour of the default list, opaque
  // A 4 x 2 atlas of a square picture: quads twice as tall as wide; both flips mirror the
  // cell both ways.
  v = One([](ZQK_PSTree_Leaf& leaf) {
    VQ_NamedFileLinkData data = leaf.textureLink.value;
    data.columns = 4;
    data.rows = 2;
    leaf.textureLink.Assign(data);
    leaf.flipH.Assign(1);
    leaf.flipV.Assign(1);
  });
  EXPECT_FLOAT_EQ(v[0].y - v[1].y, 20.0f);
  EXPECT_FLOAT_EQ(v[2].x - v[0].x, 10.0f);
  const float cellU = v[2].u, cellV = v[1].v;  // the cell's left and top
  EXPECT_FLOAT_EQ(v[0].u - cellU, 0.25f);
  EXPECT_FLOAT_EQ(v[1].v - v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(cellV - v[0].v, 0.5f);
}

TEST_F(LeafQuadTest, ColoursAndOpacityAreHeldToAByte) {
  // An opacity product of 2 (an envelope scale of 2) stays opaque instead of wrapping.
  auto v = One([](ZQK_PSTree_Leaf& leaf) {
    leaf.geometry->opacityEnvelope.p6.SetValue(2);
    leaf.colors.colors.Assign({0x00FF8000});
  });
  EXPECT_EQ(v[0].color, 0xFF0080FFu);
  // Negative opacity is transparent, not opaque.
  v = One([](ZQK_PSTree_Leaf& leaf) { leaf.geometry->transparency.SetValue(300); });
  EXPECT_EQ(v[0].color >> 24, 0u);
}

TEST_F(TreeTest, WithoutAnEffectLeavesDrawFixedFunctionWithoutGlowOrSwitch) {
  auto* glowing = DotLeaf(new ZQK_PSGeometry_Point());
  glowing->glowMode.Assign(2);
  glowing->blend.Assign(1);
  auto* root = new ZQK_PSTree_Root();
  root->effectLink = VQ_HLSLEffectFile();  // an empty link
  ZQK_PtclSys_Mesh& mesh = Play({glowing}, root);
  mesh.Update(0.1);
  EXPECT_EQ(mesh.DrawsToLightMap(), 0);
  device_->GetTrace().Clear();
  int counter = 0;
  mesh.Render(&screen_, &counter);
  EXPECT_EQ(screen_.switches, 0);
  EXPECT_EQ(device_->GetTrace().Find("DrawIndexedPrimitive").size(), 1u);
  EXPECT_EQ(device_->GetTrace().Find("SetRenderState(DestBlend, 2)").size(), 1u);  // added
}

TEST_F(TreeTest, LeafWithoutPicturesDrawsNoQuadsButStillSwitches) {
  auto* bare = new ZQK_PSTree_Leaf();
  bare->geometry = Geometry(new ZQK_PSGeometry_Point());
  bare->size.Assign(10);
  bare->glowMode.Assign(2);
  auto* balloon = DotLeaf<ZQK_PartyBalloon>(new ZQK_PSGeometry_Point());  // sets 1, 2 missing
  balloon->glowMode.Assign(2);
  ZQK_PtclSys_Mesh& mesh = Play({bare, balloon});
  mesh.Update(0.1);
  EXPECT_EQ(mesh.Layer(1)->quadCount, 0);  // the bare leaf, drawn second
  EXPECT_EQ(mesh.Layer(0)->quadCount, 1);
  EXPECT_EQ(mesh.DrawsToLightMap(), 1);  // the balloon never switches, so it does not count
  int counter = 1;
  mesh.Render(&screen_, &counter);
  EXPECT_EQ(screen_.switches, 1);
  EXPECT_EQ(counter, 0);
}

// On a device that records nothing (a recording device allocates for every call).
class TreeSteadyTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    gfx::PresentParams params;
    params.backBufferWidth = 200;
    params.backBufferHeight = 100;
    gfx::NullOptions options;
    options.trace = false;
    quiet_ = gfx::Device::CreateNull(params, options);
    SetResourceDevice(quiet_.get());
  }
  void TearDown() override {
    TreeTest::TearDown();
    quiet_.reset();
  }
  std::unique_ptr<gfx::Device> quiet_;
};

TEST_F(TreeSteadyTest, SteadyFramesAllocateNothing) {
  auto* leaf = DotLeaf(new ZQK_PSGeometry_Point());
  leaf->geometry->sizeOscillation.mode.Assign(2);
  auto* e = Emitter(200);
  e->lifetime.value = 1.0f;
  ZQK_PtclSys_Mesh& mesh = Play({Stem(e, {leaf})});
  Run(0.0, 3.0, 1.0 / 60);
  const long before = AllocationCount();
  Run(3.0 + 1.0 / 60, 6.0, 1.0 / 60);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_GT(mesh.Layer(0)->quadCount, 150);
}

}  // namespace

TEST_F(TreeTest, LeavesDrawnAfterAGlowScreenLeafBlendAsUsual) {
  // The leaf switches the light map replacing (the light then forces ONE/ZERO blending); once
  // it has drawn, the replace bit is cleared so the tree's later leaves blend as usual.
  auto* screen = DotLeaf(new ZQK_PSGeometry_Point());
  screen->glowMode.Assign(2);
  auto* normal = DotLeaf(new ZQK_PSGeometry_Point());
  normal->glowMode.Assign(1);
  ZQK_PtclSys_Mesh& mesh = Play({normal, screen});  // the glow-2 leaf draws first
  mesh.Update(0.1);
  int counter = mesh.DrawsToLightMap();
  ASSERT_EQ(counter, 1);
  mesh.Render(&screen_, &counter);
  EXPECT_EQ(screen_.switches, 1);
  EXPECT_EQ(screen_.drawFlags & 1, 0);
}
