// The 2D light's mesh draws on the recording device: one draw per instance with
// the instance's culling, the transparent second pass, both faces of every
// textured item, the stage and blend states they leave, and the water ring
// drawing them unlit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_WaterRingLight.h"

namespace {

class TestMesh : public VQ_MeshBatch {
 public:
  const VQ_MeshData& MeshGeometry() const override { return data; }
  gfx::Texture* MeshTexture() const override { return texture.Get(); }
  bool IsTransparent() const override { return transparent; }
  const std::vector<VQ_Frame*>& Instances() const override { return instances; }
  const VQ_Frame& MeshFrame() const override { return frame; }

  VQ_MeshData data;
  gfx::Ptr<gfx::Texture> texture;
  bool transparent = false;
  std::vector<VQ_Frame*> instances;
  VQ_Frame frame;
};

class MeshDrawNull : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::PresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 48;
    device_ = gfx::Device::CreateNull(params);
    SetResourceDevice(device_.get());
    CurrentRenderContextSlot() = &context_;
    // A mesh of 5 vertices and 3 faces.
    mesh_.data.vertices = device_->CreateVertexBuffer(
        5 * VQ_MeshData::kStride, gfx::kUsageWriteOnly, DX_V::PNT::kFVF, gfx::Pool::Managed);
    mesh_.data.indices = device_->CreateIndexBuffer(9 * sizeof(uint16_t), gfx::kUsageWriteOnly,
                                                    gfx::Format::Index16, gfx::Pool::Managed);
    mesh_.data.vertexCount = 5;
    mesh_.data.faceCount = 3;
    mesh_.texture = device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    for (int i = 0; i < 3; ++i) {
      frames_[i].world = base::MatrixTranslation(10.0f * (i + 1), 0.0f, 0.0f);
      frames_[i].cullFlag = i == 1 ? 0 : 1;
    }
  }
  void TearDown() override {
    mesh_.data = VQ_MeshData();
    mesh_.texture.Reset();
    CurrentRenderContextSlot() = nullptr;
    SetResourceDevice(nullptr);
  }

  // Each draw as "x <world x> cull <mode> blend <on>", plus the stage ops and
  // lighting at the first draw and the states left at the end.
  std::vector<std::string> Draws() {
    std::string world = "-", cull = "-", blend = "-", colorOp = "-", alphaOp = "-", light = "-";
    std::vector<std::string> draws;
    for (const std::string& c : device_->GetTrace().Calls()) {
      if (c.rfind("SetTransform(World, ", 0) == 0) {
        // The translation's x: the 13th number of the matrix.
        std::string numbers = c.substr(c.find('[') + 1);
        for (int i = 0; i < 12; ++i) numbers = numbers.substr(numbers.find(' ') + 1);
        world = numbers.substr(0, numbers.find(' '));
      }
      if (c.rfind("SetRenderState(CullMode, ", 0) == 0) cull = c.substr(25, 1);
      if (c.rfind("SetRenderState(AlphaBlendEnable, ", 0) == 0) blend = c.substr(33, 1);
      if (c.rfind("SetRenderState(Lighting, ", 0) == 0) light = c.substr(25, 1);
      if (c.rfind("SetTextureStageState(0, ColorOp, ", 0) == 0) colorOp = c.substr(33);
      if (c.rfind("SetTextureStageState(0, AlphaOp, ", 0) == 0) alphaOp = c.substr(33);
      if (c.rfind("DrawIndexedPrimitive(TriangleList, 3,", 0) == 0) {
        if (draws.empty()) first_ = "ops " + colorOp + " " + alphaOp + " light " + light;
        draws.push_back("x " + world + " cull " + cull + " blend " + blend);
      }
    }
    draws.push_back("end cull " + cull + " blend " + blend + " light " + light);
    return draws;
  }

  std::string first_;

  std::unique_ptr<gfx::Device> device_;
  ZQK_RenderContext context_;
  TestMesh mesh_;
  VQ_Frame frames_[3];
};

}  // namespace

TEST_F(MeshDrawNull, InstancesDrawWithTheirCullingAndTransparentMeshesTwice) {
  struct Case {
    const char* name;
    bool transparent;
    std::vector<std::string> draws;
  } cases[] = {
      {"opaque",
       false,
       {"x 10 cull 3 blend -", "x 20 cull 2 blend -", "end cull 1 blend 0 light -"}},
      {"transparent",
       true,
       {"x 10 cull 3 blend 1", "x 20 cull 2 blend 1", "x 10 cull 2 blend 1", "x 20 cull 3 blend 1",
        "end cull 1 blend 0 light -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQ_2D_Light light;
    mesh_.transparent = c.transparent;
    // frames_[1] has its cull flag cleared; a null entry is skipped.
    mesh_.instances = {&frames_[0], nullptr, &frames_[1]};
    device_->GetTrace().Clear();
    light.DrawMeshSubsets(&mesh_);
    EXPECT_EQ(Draws(), c.draws);
    const std::vector<std::string> calls = device_->GetTrace().Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetFVF(0x112)"), calls.end());
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) {
                             return call.rfind("SetStreamSource(0, ", 0) == 0 &&
                                    call.find(", 0, 32)") != std::string::npos;
                           }),
              calls.end());
  }
}

TEST_F(MeshDrawNull, TexturedItemsDrawBothFacesOfEveryChild) {
  VQ_2D_Light light;
  mesh_.frame.AddChild(&frames_[0]);
  mesh_.frame.AddChild(&frames_[2]);
  // The instance list is not what textured items draw.
  mesh_.instances = {&frames_[1]};
  device_->GetTrace().Clear();
  light.DrawTexturedItems(&mesh_);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"x 10 cull 3 blend 1", "x 10 cull 2 blend 1",
                                               "x 30 cull 3 blend 1", "x 30 cull 2 blend 1",
                                               "end cull 1 blend 0 light -"}));
  EXPECT_EQ(first_, "ops 0x2) 0x2) light -");  // select arg 1: the texture alone
}

TEST_F(MeshDrawNull, AMeshWithoutBuffersDrawsNothingAndStillRestoresTheStates) {
  VQ_2D_Light light;
  mesh_.data = VQ_MeshData();
  mesh_.transparent = true;
  mesh_.instances = {&frames_[0]};
  mesh_.frame.AddChild(&frames_[0]);
  device_->GetTrace().Clear();
  light.DrawMeshSubsets(&mesh_);
  light.DrawTexturedItems(&mesh_);
  light.DrawMeshSubsets(nullptr);
  light.DrawTexturedItems(nullptr);
  EXPECT_EQ(Draws(), (std::vector<std::string>{"end cull 1 blend 0 light -"}));
}

TEST_F(MeshDrawNull, WaterRingDrawsMeshesUnlit) {
  VQ_WaterRingLight ring;
  mesh_.instances = {&frames_[0]};
  mesh_.frame.AddChild(&frames_[0]);
  for (bool items : {false, true}) {
    SCOPED_TRACE(items ? "textured items" : "mesh subsets");
    device_->GetTrace().Clear();
    if (items)
      ring.DrawTexturedItems(&mesh_);
    else
      ring.DrawMeshSubsets(&mesh_);
    const std::vector<std::string> draws = Draws();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_NE(first_.find("light 0"), std::string::npos) << first_;
    EXPECT_NE(draws.back().find("light 1"), std::string::npos) << draws.back();
  }
}
