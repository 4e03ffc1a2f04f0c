// The render core on the headless GL device: the border bands and the view transforms put the
// picture where the fit says (rows and columns probed, so a y flip or an off-by-one fit shows),
// and a pass surface draws into its own texture before and after a simulated device loss.
#include <gtest/gtest.h>

#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_PrerenderSurface.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/ZQK_RenderTarget.h"
#include "tests/support/GlTest.h"

namespace {

// Stands in for the 2D light around a pass: the view is the surface's, nothing else.
struct PassLight {
  void BeginTarget(int, int, int) { ++begins; }
  void EndTarget() { ++ends; }
  int begins = 0, ends = 0;
};

class RenderGl : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 64;
    test::GlTest::SetUp();
    if (IsSkipped()) return;
    SetResourceDevice(&Dev());
    Dev().SetRenderState(gfx::RenderState::Lighting, 0);
    Dev().SetRenderState(gfx::RenderState::ZEnable, 0);
    Dev().SetRenderState(gfx::RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
  }
  void TearDown() override {
    SetResourceDevice(nullptr);
    test::GlTest::TearDown();
  }
  // A colour quad over the whole of a w x h target.
  void Fill(VQ_ColorQuad& quad, float w, float h, uint32_t color) {
    VQ_TexQuad q;
    const float xy[4][2] = {{0, h}, {0, 0}, {w, h}, {w, 0}};
    for (int i = 0; i < 4; ++i) {
      q.corners[i].x = xy[i][0];
      q.corners[i].y = xy[i][1];
    }
    quad.Set(q, color);
    quad.Draw(Dev());
  }
};

const test::Rgba kWhite{255, 255, 255, 255};
const test::Rgba kBlack{0, 0, 0, 255};

TEST_F(RenderGl, BordersBlackenEverythingOutsideTheFittedView) {
  const struct {
    const char* name;
    VQ_RectF view;
    int mode;
    // Probes: (x, y) and whether that pixel lies in the view.
    struct Probe {
      uint32_t x, y;
      bool inside;
    } probes[6];
  } cases[] = {
      // A wide view fitted into the square back buffer: bars of 16 rows above and below.
      {"wide fit", {0, 0, 64, 32}, 1,
       {{32, 15, false}, {32, 16, true}, {32, 47, true}, {32, 48, false}, {0, 32, true},
        {63, 32, true}}},
      // A tall view: bars of 16 columns left and right.
      {"tall fit", {0, 0, 32, 64}, 1,
       {{15, 32, false}, {16, 32, true}, {47, 32, true}, {48, 32, false}, {32, 0, true},
        {32, 63, true}}},
      // Fill and stretch cover the whole target: no bar shows.
      {"wide fill", {0, 0, 64, 32}, 2,
       {{32, 0, true}, {32, 63, true}, {0, 0, true}, {63, 63, true}, {0, 63, true},
        {63, 0, true}}},
      {"wide stretch", {0, 0, 64, 32}, 0,
       {{32, 0, true}, {32, 63, true}, {0, 0, true}, {63, 63, true}, {0, 63, true},
        {63, 0, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_RenderContext rc;
    rc.CreateBorders();
    rc.SetViewRect({0, 0, 64, 64}, c.view, c.mode);
    Dev().Clear(0, nullptr, gfx::kClearTarget, 0xFFFFFFFFu, 1.0f, 0);
    Dev().BeginScene();
    rc.DrawBorders();
    Dev().EndScene();
    const test::Image image = ReadBackBuffer();
    for (const auto& p : c.probes) {
      EXPECT_EQ(image.At(p.x, p.y), p.inside ? kWhite : kBlack)
          << p.x << "," << p.y << " is " << test::ToString(image.At(p.x, p.y));
    }
  }
}

TEST_F(RenderGl, PassSurfaceDrawsIntoItsTextureBeforeAndAfterALoss) {
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  ZQK_PrerenderSurface surface;
  surface.width = 16;
  surface.height = 8;
  surface.OnResetDevice();
  ASSERT_TRUE(surface.texture);

  PassLight light;
  VQ_ColorQuad quad;
  const auto draw = [&](uint32_t color) {
    Dev().BeginScene();
    surface.BeginRender(light);
    Fill(quad, 16, 8, color);
    const VQ_Texture result = surface.EndRender(light);
    Dev().EndScene();
    return test::ReadSurface(*result->GetSurfaceLevel(0));
  };
  const test::Image red = draw(0xFFFF0000u);
  EXPECT_EQ(red.width, 16u);
  EXPECT_EQ(red.At(0, 0), (test::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(red.At(15, 7), (test::Rgba{255, 0, 0, 255}));
  // The back buffer was not drawn into: the pass went to the surface only.
  Dev().Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
  EXPECT_EQ(ReadBackBuffer().At(8, 4), kBlack);

  // Loss: the surface lets go of its texture through the manager, the device is reset, and
  // the manager's reset makes the texture again.
  Dev().MarkLost();
  manager.OnLostDevice();
  EXPECT_FALSE(surface.texture);
  ASSERT_EQ(Dev().Reset(Dev().GetPresentParams()), gfx::Result::Ok);
  Dev().SetRenderState(gfx::RenderState::Lighting, 0);
  Dev().SetRenderState(gfx::RenderState::ZEnable, 0);
  Dev().SetRenderState(gfx::RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
  manager.OnResetDevice();
  ASSERT_TRUE(surface.texture);
  const test::Image green = draw(0xFF00FF00u);
  EXPECT_EQ(green.At(8, 4), (test::Rgba{0, 255, 0, 255}));
  EXPECT_EQ(light.begins, 2);
  EXPECT_EQ(light.ends, 2);
}

// What was drawn into the current target moves to the spare on a clearing swap; the target
// that takes its place starts transparent black.
TEST_F(RenderGl, ClearingSwapStartsTheCurrentTargetEmpty) {
  ZQK_RenderTarget rt;
  ASSERT_TRUE(rt.Create(8, 8));
  rt.BeginRender(rt);
  VQ_ColorQuad quad;
  Dev().BeginScene();
  Fill(quad, 8, 8, 0xFF0000FFu);
  const test::Rgba blue{0, 0, 255, 255};
  EXPECT_EQ(test::ReadSurface(*rt.current->GetSurfaceLevel(0)).At(4, 4), blue);
  rt.SwapWithSpare(true);
  Fill(quad, 4, 4, 0xFF00FF00u);  // the top-left quarter only
  Dev().EndScene();
  rt.EndRender();
  const test::Image now = test::ReadSurface(*rt.current->GetSurfaceLevel(0));
  EXPECT_EQ(now.At(1, 1), (test::Rgba{0, 255, 0, 255}));
  EXPECT_EQ(now.At(6, 6), (test::Rgba{0, 0, 0, 0}));
  EXPECT_EQ(test::ReadSurface(*rt.spare->GetSurfaceLevel(0)).At(6, 6), blue);
  EXPECT_EQ(Dev().GetRenderTarget(0), Dev().GetBackBuffer());
}

// A document's per-object target on the GL device: drawn into, lost with the device, made
// again by the manager's reset and drawn into again.
TEST_F(RenderGl, PerObjectTargetDrawsAgainAfterALoss) {
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  const ZQK_GuidKey key{base::NewGuid(), u"mask", 1};
  ZQK_RenderTarget* target = manager.GetRenderTarget(key);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->current);
  VQ_ColorQuad quad;
  const auto draw = [&](uint32_t color) {
    Dev().BeginScene();
    target->BeginRender(*target);
    Fill(quad, static_cast<float>(target->width), static_cast<float>(target->height), color);
    target->EndRender();
    Dev().EndScene();
    return test::ReadSurface(*target->current->GetSurfaceLevel(0));
  };
  EXPECT_EQ(draw(0xFFFF0000u).At(100, 400), (test::Rgba{255, 0, 0, 255}));

  Dev().MarkLost();
  manager.OnLostDevice();
  EXPECT_FALSE(target->current || target->spare);
  ASSERT_EQ(Dev().Reset(Dev().GetPresentParams()), gfx::Result::Ok);
  Dev().SetRenderState(gfx::RenderState::Lighting, 0);
  Dev().SetRenderState(gfx::RenderState::ZEnable, 0);
  Dev().SetRenderState(gfx::RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
  manager.OnResetDevice();
  ASSERT_TRUE(target->current);
  EXPECT_EQ(target->width, 512);
  const test::Image after = draw(0xFF00FF00u);
  EXPECT_EQ(after.At(511, 0), (test::Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Dev().GetRenderTarget(0), Dev().GetBackBuffer());
}

}  // namespace

// A layer of three 16-bit chunks: one visible quad per chunk, each in its own third of the
// target. A chunk drawn with the wrong base vertex would draw another chunk's quad again.
TEST_F(RenderGl, QuadLayerPastOneChunkDrawsEveryChunkFromItsOwnVertices) {
  Dev().SetTextureStageState(0, gfx::TextureStageState::ColorOp,
                             static_cast<uint32_t>(gfx::TextureOp::SelectArg1));
  Dev().SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::kTaDiffuse);
  Dev().SetTextureStageState(0, gfx::TextureStageState::AlphaOp,
                             static_cast<uint32_t>(gfx::TextureOp::SelectArg1));
  Dev().SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::kTaDiffuse);
  VQ_IndexedMesh<DX_V::PCT> layer;
  layer.CreateQuads(40000);
  const struct {
    int quad;
    float x0, x1;  // clip-space columns
    uint32_t color;
    test::Rgba seen;
    uint32_t probeX;
  } visible[] = {{5, -1.0f, -1.0f / 3, 0xFFFF0000u, {255, 0, 0, 255}, 10},
                 {16384 + 7, -1.0f / 3, 1.0f / 3, 0xFF00FF00u, {0, 255, 0, 255}, 32},
                 {32768 + 9, 1.0f / 3, 1.0f, 0xFF0000FFu, {0, 0, 255, 255}, 54}};
  DX_V::PCT* v = layer.vertices.Lock();
  ASSERT_NE(v, nullptr);
  for (const auto& q : visible) {
    const float xy[4][2] = {{q.x0, -1}, {q.x0, 1}, {q.x1, -1}, {q.x1, 1}};
    for (int i = 0; i < 4; ++i) {
      DX_V::PCT& c = v[4 * q.quad + i];
      c.x = xy[i][0];
      c.y = xy[i][1];
      c.z = 0.5f;
      c.color = q.color;
    }
  }
  layer.vertices.Unlock();
  const auto probe = [&](int first, int count) {
    Dev().Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    Dev().BeginScene();
    layer.DrawQuads(Dev(), first, count);
    Dev().EndScene();
    return ReadBackBuffer();
  };
  const test::Image all = probe(0, 40000);
  for (const auto& q : visible)
    EXPECT_EQ(all.At(q.probeX, 32), q.seen) << "quad " << q.quad << " is "
                                            << test::ToString(all.At(q.probeX, 32));
  const test::Image middle = probe(16384 + 7, 16400);  // from inside chunk 1 into chunk 2
  EXPECT_EQ(middle.At(10, 32), kBlack);
  EXPECT_EQ(middle.At(32, 32), visible[1].seen);
  EXPECT_EQ(middle.At(54, 32), visible[2].seen);
}
