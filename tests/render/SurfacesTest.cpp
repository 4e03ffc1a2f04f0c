// Off-screen pass surfaces on the recording device: blur texture sizes, the blur's pass
// sequence (which texture is drawn from and into, with which technique), the saved and
// restored targets, and loss and reset through the document's losable registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render/ZQK_BlurSurface.h"
#include "host/render/ZQK_PrerenderSurface.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ZQK_RenderTarget.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/render/RenderFixture.h"

namespace {

using render_test::NullDeviceTest;

// Records what a blur asks of its effect.
struct FakeEffect {
  void SetFloat(const std::string& name, float v) { floats.push_back(name + "=" + std::to_string(static_cast<int>(v))); }
  void SetTexture(const std::string& name, gfx::Texture* t) {
    if (name == "Texture") texture = t;
  }
  void SetTechnique(const std::string& name) { technique = name; }

  std::vector<std::string> floats;
  gfx::Texture* texture = nullptr;
  std::string technique;
};

struct DrawRecord {
  std::string technique;
  gfx::Texture* source;
  gfx::Texture* target;
};

// Stands in for the 2D light: records the view pushes and each full-screen draw.
struct FakeLight {
  explicit FakeLight(gfx::Device& d) : device(d) {}
  void BeginTarget(int w, int h, int mode) { begins.push_back({w, h, mode}); }
  void EndTarget() { ++ends; }
  int GetScreenQuad() const { return 0; }
  void DrawWithEffect(int, FakeEffect* fx) {
    const auto rt = device.GetRenderTarget(0);
    draws.push_back({fx->technique, fx->texture, rt ? &rt->Container() : nullptr});
  }
  void DrawWithEffect(int, const VQ_Effect&) { draws.push_back({"real effect", nullptr, nullptr}); }

  struct Begin {
    int w, h, mode;
  };
  gfx::Device& device;
  std::vector<Begin> begins;
  int ends = 0;
  std::vector<DrawRecord> draws;
};

TEST_F(NullDeviceTest, BlurTexturesShrinkByTheReductionButNeverToZero) {
  const struct {
    int w, h;
    unsigned reduction;
    int rw, rh;
  } cases[] = {
      {1000, 500, 0, 1000, 500}, {1000, 500, 50, 500, 250}, {1000, 500, 80, 200, 100},
      {1000, 500, 100, 200, 100},  // above 80 counts as 80
      {3, 3, 80, 1, 1},            // 0.6 truncates to 0, kept at 1
      {999, 7, 33, 669, 4},        // truncated, not rounded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                 std::to_string(c.reduction));
    ZQK_BlurSurface blur;
    blur.fullWidth = c.w;
    blur.fullHeight = c.h;
    blur.reduction.value = c.reduction;
    blur.CreateTextures();
    EXPECT_EQ(blur.reducedWidth, c.rw);
    EXPECT_EQ(blur.reducedHeight, c.rh);
    ASSERT_TRUE(blur.textureA && blur.textureB);
    EXPECT_EQ(blur.textureA->Width(), static_cast<uint32_t>(c.rw));
    EXPECT_EQ(blur.textureB->Height(), static_cast<uint32_t>(c.rh));
    EXPECT_TRUE(blur.textureA->IsRenderTarget());
    EXPECT_EQ(blur.textureA->GetPool(), gfx::Pool::Default);
  }
}

TEST_F(NullDeviceTest, ChangingTheReductionRemakesTheTextures) {
  ZQK_BlurSurface blur;
  blur.fullWidth = 400;
  blur.fullHeight = 200;
  blur.CreateTextures();
  EXPECT_EQ(blur.textureA->Width(), 400u);
  blur.reduction.SetValue(75);
  EXPECT_EQ(blur.textureA->Width(), 100u);
  EXPECT_EQ(blur.textureB->Height(), 50u);
}

TEST_F(NullDeviceTest, ResizeTakesTheSceneSizeOfTheRenderContext) {
  ZQK_BlurSurface blur;
  blur.OnResize();  // no context: nothing
  EXPECT_FALSE(blur.textureA);
  ZQK_RenderContext rc;
  rc.sceneWidth = 640.9f;
  rc.sceneHeight = 480;
  ScopedRenderContext current(&rc);
  blur.reduction.value = 50;
  blur.OnResize();
  EXPECT_EQ(blur.fullWidth, 640);
  EXPECT_EQ(blur.reducedWidth, 320);
  rc.sceneWidth = 0;  // an empty scene makes no textures
  blur.textureA.Reset();
  blur.OnResize();
  EXPECT_FALSE(blur.textureA);
}

TEST_F(NullDeviceTest, BlurRunsItsPassSequenceBetweenTheTwoTextures) {
  const struct {
    int extra;
    std::vector<std::string> techniques;
  } cases[] = {
      {0, {"GaussianBlurVFirst", "GaussianBlurH"}},
      {-1, {"GaussianBlurVFirst", "GaussianBlurH"}},
      {2, {"GaussianBlurVFirst", "GaussianBlurH", "GaussianBlurV", "GaussianBlurH",
           "GaussianBlurV", "GaussianBlurH"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    ZQK_BlurSurface blur;
    blur.fullWidth = 200;
    blur.fullHeight = 100;
    blur.reduction.value = 50;
    blur.CreateTextures();
    FakeLight light(Dev());
    FakeEffect effect;
    FakeEffect* fx = &effect;

    const auto backBuffer = Dev().GetRenderTarget(0);
    const auto depth = Dev().GetDepthStencilSurface();
    Dev().GetTrace().Clear();
    blur.BeginRender(light);
    ASSERT_EQ(light.begins.size(), 1u);
    EXPECT_EQ(light.begins[0].w, 100);
    EXPECT_EQ(light.begins[0].h, 50);
    EXPECT_EQ(light.begins[0].mode, 3);
    EXPECT_EQ(&Dev().GetRenderTarget(0)->Container(), blur.textureA.Get());
    EXPECT_FALSE(Dev().GetDepthStencilSurface());
    EXPECT_EQ(Dev().GetTrace().Find("Clear").size(), 1u);

    blur.RunPasses(Dev(), light, fx, c.extra);
    gfx::Ptr<gfx::Surface> none;
    ASSERT_EQ(light.draws.size(), c.techniques.size());
    for (size_t i = 0; i < light.draws.size(); ++i) {
      SCOPED_TRACE(i);
      const bool intoB = i % 2 == 0;  // B <- A, then A <- B
      EXPECT_EQ(light.draws[i].technique, c.techniques[i]);
      EXPECT_EQ(light.draws[i].source, (intoB ? blur.textureA : blur.textureB).Get());
      EXPECT_EQ(light.draws[i].target, (intoB ? blur.textureB : blur.textureA).Get());
    }
    EXPECT_EQ(effect.floats, (std::vector<std::string>{"TexW=100", "TexH=50"}));
    EXPECT_EQ(Dev().GetTrace().Find("Clear").size(), 1u + c.techniques.size());

    // EndRender without an effect draws nothing more, puts the saved target back and
    // returns texture A.
    const VQ_Texture result = blur.EndRender(light, c.extra);
    EXPECT_EQ(result, blur.textureA);
    EXPECT_EQ(light.ends, 1);
    EXPECT_EQ(light.draws.size(), c.techniques.size());
    EXPECT_EQ(Dev().GetRenderTarget(0), backBuffer);
    EXPECT_EQ(Dev().GetDepthStencilSurface(), depth);
  }
}

TEST_F(NullDeviceTest, PrerenderSurfaceDrawsIntoItsTextureAndRestoresTheTarget) {
  ZQK_PrerenderSurface surface;
  surface.width = 64;
  surface.height = 32;
  surface.OnResetDevice();
  ASSERT_TRUE(surface.texture);
  EXPECT_EQ(surface.texture->Width(), 64u);
  EXPECT_TRUE(surface.texture->IsRenderTarget());

  FakeLight light(Dev());
  const auto backBuffer = Dev().GetRenderTarget(0);
  surface.BeginRender(light);
  EXPECT_EQ(&Dev().GetRenderTarget(0)->Container(), surface.texture.Get());
  EXPECT_FALSE(Dev().GetDepthStencilSurface());
  ASSERT_EQ(light.begins.size(), 1u);
  EXPECT_EQ(light.begins[0].w, 64);
  EXPECT_EQ(light.begins[0].mode, 3);
  EXPECT_EQ(surface.EndRender(light), surface.texture);
  EXPECT_EQ(light.ends, 1);
  EXPECT_EQ(Dev().GetRenderTarget(0), backBuffer);
  EXPECT_TRUE(Dev().GetDepthStencilSurface());

  ZQK_PrerenderSurface copy(surface);
  EXPECT_EQ(copy.width, 64);
  EXPECT_FALSE(copy.texture);
  EXPECT_NE(copy.key, surface.key);
}

// A loss of the device: the surfaces release their default-pool textures, the device can be
// reset, and the manager's reset brings them back at the same sizes.
TEST_F(NullDeviceTest, SurfacesComeBackAfterALossThroughTheirManager) {
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  ZQK_RenderContext rc;
  rc.sceneWidth = 320;
  rc.sceneHeight = 200;
  ScopedRenderContext currentContext(&rc);

  ZQK_BlurSurface blur;
  blur.reduction.value = 50;
  blur.OnResize();
  ZQK_PrerenderSurface pass;
  pass.width = 128;
  pass.height = 128;
  pass.OnResetDevice();
  EXPECT_EQ(manager.losables.size(), 2u);

  Dev().MarkLost();
  gfx::PresentParams p = Dev().GetPresentParams();
  EXPECT_EQ(Dev().Reset(p), gfx::Result::InvalidCall);  // default-pool textures still held
  manager.OnLostDevice();
  EXPECT_FALSE(blur.textureA || blur.textureB || pass.texture);
  ASSERT_EQ(Dev().Reset(p), gfx::Result::Ok);
  manager.OnResetDevice();
  ASSERT_TRUE(blur.textureA && pass.texture);
  EXPECT_EQ(blur.textureA->Width(), 160u);
  EXPECT_EQ(pass.texture->Height(), 128u);
}

TEST_F(NullDeviceTest, RenderTargetSwapsWithItsSpare) {
  ZQK_RenderTarget rt;
  EXPECT_FALSE(rt.Create(0, 64));
  EXPECT_FALSE(rt.current || rt.targets[0] || rt.targets[1] || rt.spare);
  ASSERT_TRUE(rt.Create(64, 32));
  EXPECT_EQ(rt.width, 64);
  EXPECT_EQ(rt.current, rt.targets[0]);
  gfx::Texture* const first = rt.targets[0].Get();
  gfx::Texture* const second = rt.targets[1].Get();
  gfx::Texture* const spare = rt.spare.Get();

  // Without clear: the other target and the spare exchange, nothing is drawn or set.
  Dev().GetTrace().Clear();
  VQ_Texture* other = rt.SwapWithSpare(false);
  EXPECT_EQ(other, &rt.targets[1]);
  EXPECT_EQ(rt.targets[1].Get(), spare);
  EXPECT_EQ(rt.spare.Get(), second);
  EXPECT_EQ(rt.current.Get(), first);
  EXPECT_TRUE(Dev().GetTrace().Find("Clear").empty());
  EXPECT_TRUE(Dev().GetTrace().Find("SetRenderTarget").empty());

  // With clear: the current target takes the spare's texture, becomes render target 0 and is
  // cleared.
  other = rt.SwapWithSpare(true);
  EXPECT_EQ(other, &rt.targets[1]);
  EXPECT_EQ(rt.current.Get(), second);
  EXPECT_EQ(rt.spare.Get(), first);
  EXPECT_EQ(&Dev().GetRenderTarget(0)->Container(), second);
  EXPECT_EQ(Dev().GetTrace().Find("Clear").size(), 1u);

  // Drawing into another target and back.
  const auto backBuffer = Dev().GetBackBuffer();
  Dev().SetRenderTarget(0, backBuffer.Get());
  rt.SetCurrent(1);
  EXPECT_EQ(rt.current, rt.targets[1]);
  Dev().SetRenderTarget(0, backBuffer.Get());
  rt.BeginRender(rt);
  EXPECT_EQ(&Dev().GetRenderTarget(0)->Container(), rt.current.Get());
  EXPECT_FALSE(Dev().GetDepthStencilSurface());
  rt.EndRender();
  EXPECT_EQ(Dev().GetRenderTarget(0), backBuffer);
  EXPECT_TRUE(Dev().GetDepthStencilSurface());
}

}  // namespace
