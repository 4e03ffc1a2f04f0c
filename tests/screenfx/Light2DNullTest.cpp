// The 2D light on the recording device: its record versions, the light-map chain a slide
// opens for its light-map objects (and closes even when those objects do not draw), the
// object pass's parallax by depth, and the fade overlay's states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/slides/SceneBytes.h"

using namespace scenebytes;

namespace {

class Owner : public VQ_ABObj_Constructor {
 public:
  ZQK_RenderObj* CreateRenderObject() override { return nullptr; }
};

// The owner exists before the render object's base is built from it.
struct OwnerHolder {
  Owner owner_;
};

// A render object that notes what the light looked like when it was drawn.
class FakeObject : private OwnerHolder, public ZQK_RenderObj {
 public:
  FakeObject(unsigned depth, int drawsToLightMap)
      : OwnerHolder(), ZQK_RenderObj(&owner_), draws_(drawsToLightMap) {
    owner_.depth.value = depth;
  }
  void Draw(VQ_2D_Light* target) override {
    ++drawn;
    insideLightMap = target->InsideLightMap();
    const ZQK_RenderContext* context = CurrentRenderContextSlot();
    shift = base::Vec3{context->parallaxMatrix.m[3][0], context->parallaxMatrix.m[3][1], 0.0f};
  }
  int DrawsToLightMap() override { return draws_; }
  void Update(double) override {}

  int drawn = 0;
  bool insideLightMap = false;
  base::Vec3 shift{};

 private:
  int draws_;
};

class Light2DNull : public test::NullSlideTest {
 protected:
  void SetUp() override {
    NullSlideTest::SetUp();
    slide_.content = VQ_SafePtr<VQ_2D_Light>(new VQ_2D_Light());
    slide_.Prepare();
    slide_.content->OnResetDevice();
  }
  FakeObject* Add(unsigned depth, int drawsToLightMap) {
    auto* object = new FakeObject(depth, drawsToLightMap);
    slide_.runObjects.push_back(VQ_SafePtr<ZQK_RenderObj>(object));
    return object;
  }
};

TEST_F(Light2DNull, WithoutLightMapObjectsTheBackgroundGoesStraightToTheTarget) {
  FakeObject* object = Add(100, 0);
  const auto calls = Render();
  EXPECT_EQ(Count(calls, "SetRenderTarget"), 0);
  EXPECT_EQ(object->drawn, 1);
  EXPECT_FALSE(object->insideLightMap);
}

TEST_F(Light2DNull, OneLightMapObjectEndsTheChainAtOnce) {
  FakeObject* object = Add(100, 1);
  const auto calls = Render();
  EXPECT_EQ(object->drawn, 1);
  EXPECT_FALSE(object->insideLightMap);  // it switched before drawing
  EXPECT_EQ(Count(calls, "SetRenderTarget"), 2);  // into the light map and back
  EXPECT_EQ(Count(calls, "Clear(0, 0x1, 0xFF000000"), 1) << ::testing::PrintToString(calls);
  EXPECT_TRUE(slide_.content->targetTexture);  // the light map holding the background
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(Light2DNull, TwoLightMapObjectsFlipOnceThenEnd) {
  FakeObject* second = Add(100, 1);  // drawn last
  FakeObject* first = Add(100, 1);   // drawn first
  const auto calls = Render();
  EXPECT_TRUE(first->insideLightMap);  // the first only flipped buffers
  EXPECT_FALSE(second->insideLightMap);
  EXPECT_EQ(Count(calls, "Clear(0, 0x1, 0xFF000000"), 1);
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(Light2DNull, InvisibleLightMapObjectStillClosesTheChain) {
  FakeObject* hidden = Add(100, 1);
  hidden->visible = false;
  for (int frame = 0; frame < 3; ++frame) {
    const auto calls = Render();
    EXPECT_EQ(hidden->drawn, 0);
    EXPECT_FALSE(slide_.content->InsideLightMap());
    EXPECT_TRUE(GetViewQuadStack().empty()) << "frame " << frame;  // no growth per frame
    EXPECT_EQ(Count(calls, "SetRenderTarget"), 2);
  }
}

// A layer that composes from the light map: notes whether its pass was still open in
// ComposeFrame, and ends it there only when asked to.
class LightMapLayer : public VQ_2D_Light {
 public:
  bool NeedsLightMap() const override { return true; }
  void ComposeFrame(bool) override {
    openInCompose = InsideLightMap();
    if (endsPass) composed = EndLightMap(false);
  }
  bool endsPass = true;
  bool openInCompose = false;
  VQ_Texture composed;
};

TEST_F(Light2DNull, LayerThatNeedsTheLightMapKeepsItsPassForComposeFrame) {
  for (const bool endsPass : {true, false}) {
    auto* layer = new LightMapLayer();
    layer->endsPass = endsPass;
    slide_.content = VQ_SafePtr<VQ_2D_Light>(layer);
    slide_.Prepare();
    layer->OnResetDevice();
    FakeObject* plain = Add(100, 0);
    FakeObject* reader = Add(100, 1);
    FakeObject* hidden = Add(100, 1);
    hidden->visible = false;
    for (int frame = 0; frame < 2; ++frame) {
      const auto calls = Render();
      EXPECT_TRUE(plain->insideLightMap) << endsPass;
      EXPECT_TRUE(reader->insideLightMap) << endsPass;  // the layer's own +1 keeps it open
      EXPECT_TRUE(layer->openInCompose) << endsPass << " frame " << frame;
      EXPECT_EQ(static_cast<bool>(layer->composed), endsPass);
      // A pass left open by ComposeFrame is closed by the slide: its picture reaches the
      // target, and nothing is left on the view stack.
      EXPECT_FALSE(layer->InsideLightMap());
      EXPECT_TRUE(GetViewQuadStack().empty()) << endsPass << " frame " << frame;
      EXPECT_EQ(Count(calls, "SetRenderTarget"), 3);  // in, the reader's flip, back out
      if (!endsPass) {
        EXPECT_TRUE(layer->targetTexture);
      }
    }
    slide_.runObjects.clear();
  }
}

TEST_F(Light2DNull, ParallaxByDepth) {
  struct Case { unsigned depth; float k; };
  const Case cases[] = {{100, 0.0f}, {50, 1.0f}, {200, -0.5f}, {25, 3.0f}, {0, 0.0f}};
  std::vector<FakeObject*> objects;
  for (const Case& c : cases) objects.push_back(Add(c.depth, 0));
  context_.parallaxOffset = base::Vec3{10.0f, -4.0f, 0.0f};
  slide_.content->DrawObjects(slide_.runObjects, 0);
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_FLOAT_EQ(objects[i]->shift.x, 10.0f * cases[i].k) << cases[i].depth;
    EXPECT_FLOAT_EQ(objects[i]->shift.y, -4.0f * cases[i].k) << cases[i].depth;
  }
}

TEST_F(Light2DNull, OverlayDrawsItsDiffuseColourAndRestoresTheArguments) {
  VQ_ColorQuad quad;
  VQ_TexQuad screen;
  quad.Set(screen.FromBackBuffer(), 0x80000000u);
  device_->GetTrace().Clear();
  slide_.content->DrawOverlay(&quad);
  slide_.content->DrawOverlay(nullptr);  // nothing
  const auto calls = device_->GetTrace().Calls();
  EXPECT_EQ(Count(calls, "DrawPrimitive"), 1);
  uint32_t arg = 0;
  device_->GetTextureStageState(0, gfx::TextureStageState::ColorArg1, &arg);
  EXPECT_EQ(arg, gfx::kTaTexture);
  EXPECT_EQ(device_->RenderStateValue(gfx::RenderState::AlphaBlendEnable), 1u);
}

TEST(Light2DRecord, ReadsEveryVersionAndTakesTheCamera) {
  const Bytes link = Cat({W("pic.png"), U64(9)});
  const Bytes camera = Cat({Head("VQM_Camera", 3), I32(1), U32(10), U32(10), I32(0), U32(150),
                            U32(50), W("Ulbrame.dll"), U64(6)});
  struct Case { int version; Bytes bytes; const char16_t* path; int cameraMode; };
  const Case cases[] = {{1, {}, u"Ulbrame.dll", 0},
                        {2, link, u"pic.png", 0},
                        {3, Cat({link, camera}), u"pic.png", 1}};
  for (const Case& c : cases) {
    fixture::Reader r(fixture::Source::File, c.bytes);
    VQ_2D_Light light;
    ASSERT_TRUE(light.Read(r.ar(), c.version));
    EXPECT_EQ(r.ar()->BytesLeft(), 0u) << c.version;
    EXPECT_EQ(light.imageLink.value.path, zqk_string(c.path)) << c.version;
    EXPECT_EQ(light.camera.mode.value, c.cameraMode) << c.version;
  }
}

}  // namespace
