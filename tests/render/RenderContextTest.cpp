// The render context: where a view lands in its target under each picture-position mode, the
// view, world, camera and parallax transforms, the border bands and the hit test through the
// inverses. Expected values are worked out by hand from the fit rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/render/ZQK_RenderContext.h"
#include "scene/params/GeometryParams.h"
#include "tests/render/RenderFixture.h"

namespace {

using render_test::NullDeviceTest;

base::Vec3 Apply(const base::Matrix& m, float x, float y) {
  return base::Vec3TransformCoord({x, y, 0.0f}, m);
}

#define EXPECT_POINT(p, ex, ey)        \
  do {                                 \
    const base::Vec3 q_ = (p);         \
    EXPECT_NEAR(q_.x, (ex), 1e-3f);    \
    EXPECT_NEAR(q_.y, (ey), 1e-3f);    \
  } while (0)

bool AllFinite(const base::Matrix& m) {
  for (float v : m.m[0]) if (!std::isfinite(v)) return false;
  for (float v : m.m[1]) if (!std::isfinite(v)) return false;
  for (float v : m.m[2]) if (!std::isfinite(v)) return false;
  for (float v : m.m[3]) if (!std::isfinite(v)) return false;
  return true;
}

struct FitCase {
  const char* name;
  float viewW, viewH, w, h;
  int mode;
  VQ_RectF expected;
};

class FitToTarget : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToTarget, PlacesTheViewInTheTarget) {
  const FitCase& c = GetParam();
  const VQ_RectF r = ZQK_RenderContext::FitToTarget(c.viewW, c.viewH, c.w, c.h, c.mode);
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FitToTarget,
    ::testing::Values(
        // A wide view (aspect 0.5) in a square target.
        FitCase{"wide_fit_bars_top_and_bottom", 400, 200, 800, 800, 1, {0, 200, 800, 400}},
        FitCase{"wide_fill_cropped_left_and_right", 400, 200, 800, 800, 2, {-400, 0, 1600, 800}},
        FitCase{"wide_stretch", 400, 200, 800, 800, 0, {0, 0, 800, 800}},
        FitCase{"wide_stretch_for_passes", 400, 200, 800, 800, 3, {0, 0, 800, 800}},
        // A tall view (aspect 2).
        FitCase{"tall_fit_bars_left_and_right", 200, 400, 800, 800, 1, {200, 0, 400, 800}},
        FitCase{"tall_fill_cropped_top_and_bottom", 200, 400, 800, 800, 2, {0, -400, 800, 1600}},
        // The target's own aspect: fit and fill agree.
        FitCase{"same_aspect_fit", 400, 300, 800, 600, 1, {0, 0, 800, 600}},
        FitCase{"same_aspect_fill", 400, 300, 800, 600, 2, {0, 0, 800, 600}},
        // Empty sizes give an empty rectangle in every mode, never an infinite one.
        FitCase{"zero_view_width", 0, 300, 800, 600, 1, {0, 0, 0, 0}},
        FitCase{"zero_view_height_fill", 400, 0, 800, 600, 2, {0, 0, 0, 0}},
        FitCase{"zero_target_stretch", 400, 300, 0, 600, 0, {0, 0, 0, 0}},
        FitCase{"nan_view", NAN, 300, 800, 600, 1, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NullDeviceTest, ViewRectMapsTheViewWindowOntoTheFittedTargetRectangle) {
  ZQK_RenderContext rc;
  rc.SetViewRect({100, 50, 800, 800}, {0, 0, 400, 200}, 1);  // fitted (0, 200, 800, 400)
  EXPECT_TRUE(rc.HasView());
  EXPECT_POINT(Apply(rc.view, 0, 0), 100, 250);
  EXPECT_POINT(Apply(rc.view, 400, 200), 900, 650);
  EXPECT_POINT(Apply(rc.localView, 0, 0), 0, 200);  // without the target's offset
  EXPECT_POINT(Apply(rc.inverseView, 900, 650), 400, 200);
  EXPECT_FLOAT_EQ(rc.clipX, 400.0f);
  EXPECT_FLOAT_EQ(rc.viewWidth, 400.0f);
  EXPECT_FLOAT_EQ(rc.targetHeight, 800.0f);
  EXPECT_EQ(rc.picturePosition, 1);
  // The projection is the device's render target 0 (the 800 x 600 back buffer) in pixels.
  EXPECT_POINT(Apply(rc.projection, 0, 0), -1, 1);
  EXPECT_POINT(Apply(rc.projection, 800, 600), 1, -1);

  // Fill: the fitted rectangle starts left of the target; the right edge of the target then
  // lies 300 scene units into the view.
  rc.SetViewRect({100, 50, 800, 800}, {0, 0, 400, 200}, 2);
  EXPECT_POINT(Apply(rc.view, 0, 0), -300, 50);
  EXPECT_FLOAT_EQ(rc.clipX, 300.0f);
}

TEST_F(NullDeviceTest, EmptyViewOrTargetShowsNothingAndKeepsTransformsFinite) {
  const struct {
    const char* name;
    VQ_RectF target, view;
  } cases[] = {
      {"zero view", {0, 0, 800, 600}, {0, 0, 0, 0}},
      {"zero view height", {0, 0, 800, 600}, {0, 0, 400, 0}},
      {"zero target", {10, 10, 0, 0}, {0, 0, 400, 300}},
      {"negative target", {0, 0, -5, 600}, {0, 0, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int mode = 0; mode <= 3; ++mode) {
      ZQK_RenderContext rc;
      rc.CreateBorders();
      rc.SetViewRect(c.target, c.view, mode);
      EXPECT_FALSE(rc.HasView());
      EXPECT_TRUE(AllFinite(rc.view));
      EXPECT_TRUE(AllFinite(rc.inverseView));
      EXPECT_TRUE(AllFinite(rc.localView));
      EXPECT_TRUE(std::isfinite(rc.clipX));
      Dev().GetTrace().Clear();
      rc.DrawBorders();
      EXPECT_TRUE(Dev().GetTrace().Find("DrawPrimitive").empty());
    }
  }
}

TEST_F(NullDeviceTest, WorldZoomScalesAboutTheViewCentre) {
  ZQK_RenderContext rc;
  rc.SetViewRect({0, 0, 800, 400}, {0, 0, 400, 200}, 1);
  rc.SetWorldZoom(1, 0, 0);
  EXPECT_EQ(rc.world, base::Matrix::Identity());
  EXPECT_EQ(rc.inverseWorld, base::Matrix::Identity());
  rc.SetWorldZoom(2, 0, 0);
  EXPECT_POINT(Apply(rc.world, 200, 100), 200, 100);
  EXPECT_POINT(Apply(rc.world, 0, 0), -200, -100);
  EXPECT_POINT(Apply(rc.inverseWorld, -200, -100), 0, 0);
  rc.SetWorldZoom(1, 0.25f, -0.5f);  // offsets in view sizes
  EXPECT_POINT(Apply(rc.world, 0, 0), 100, -100);
}

TEST_F(NullDeviceTest, CameraZoomCentresItsPointAndParallaxFollowsTheDepth) {
  ZQK_RenderContext rc;
  rc.SetViewRect({0, 0, 800, 400}, {0, 0, 400, 200}, 2);
  const float centre[3] = {300, 200, 0};
  rc.SetZoom(1000, 500, centre, 2.0f, true);
  EXPECT_POINT(Apply(rc.zoomMatrix, 300, 200), 200, 100);  // centre to the view's middle
  EXPECT_POINT(Apply(rc.zoomMatrix, 310, 200), 220, 100);  // then scaled about it
  EXPECT_FLOAT_EQ(rc.parallaxOffset.x, 200.0f);
  EXPECT_FLOAT_EQ(rc.parallaxOffset.y, 50.0f);

  const base::Matrix object = base::MatrixTranslation(-10, 0, 0);
  base::Matrix m;
  rc.SetParallaxDepth(50);  // k = 1
  EXPECT_POINT(Apply(rc.ComposeWorld(m, object), 310, 200), 400, 150);
  rc.SetParallaxDepth(100);  // moves with the picture
  EXPECT_POINT(Apply(rc.ComposeWorld(m, object), 310, 200), 200, 100);

  // Without the camera the whole-scene world applies and parallax does not.
  rc.SetParallaxDepth(50);
  rc.SetZoom(1000, 500, centre, 2.0f, false);
  rc.SetWorldZoom(1, 0, 0);
  EXPECT_POINT(Apply(rc.ComposeWorld(m, object), 310, 200), 300, 200);

  // Mode 3 passes the object's matrix through, camera and parallax alike.
  rc.SetZoom(1000, 500, centre, 2.0f, true);
  rc.SetViewRect({0, 0, 512, 512}, {0, 0, 512, 512}, 3);
  EXPECT_EQ(rc.ComposeWorld(m, object), object);

  // SetWorld hands the composed matrix to the device.
  rc.SetViewRect({0, 0, 800, 400}, {0, 0, 400, 200}, 2);
  rc.SetWorld(object);
  base::Matrix deviceWorld;
  Dev().GetTransform(gfx::TransformState::World, &deviceWorld);
  EXPECT_EQ(deviceWorld, rc.ComposeWorld(m, object));
}

TEST(Parallax, FactorIsAFloatDivisionAndDepthZeroHasNone) {
  const struct {
    unsigned depth;
    float k;
  } cases[] = {
      {100, 0.0f}, {50, 1.0f}, {200, -0.5f}, {30, 100.0f / 30.0f - 1.0f},  // 2 with integers
      {60, 100.0f / 60.0f - 1.0f},  // 0 with integers: the same speed as depth 100
      {1, 99.0f},  {0, 0.0f},  {4000000000u, 100.0f / 4e9f - 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_FLOAT_EQ(ZQK_RenderContext::ParallaxFactor(c.depth), c.k);
  }
  ZQK_RenderContext rc;
  rc.parallaxOffset = {200, 50, 0};
  rc.SetParallaxDepth(0);
  EXPECT_EQ(rc.parallaxMatrix, base::Matrix::Identity());
}

TEST_F(NullDeviceTest, BorderBandsFrameTheViewWindowInOpaqueBlack) {
  ZQK_RenderContext rc;
  rc.CreateBorders();
  rc.SetViewRect({0, 0, 800, 400}, {0, 0, 400, 200}, 1);
  const float w = 400, h = 200, b = 1000;
  const float expected[4][4][2] = {
      {{w + b, -b}, {w + b, 0}, {-b, -b}, {-b, 0}},              // top
      {{-b, -b}, {0, -b}, {-b, h + b}, {0, h + b}},              // left
      {{-b, h + b}, {-b, h}, {w + b, h + b}, {w + b, h}},        // bottom
      {{w + b, h + b}, {w, h + b}, {w + b, -b}, {w, -b}},        // right
  };
  for (int band = 0; band < 4; ++band) {
    SCOPED_TRACE(band);
    ASSERT_TRUE(rc.borders[band].vertices.buffer);
    const auto v = render_test::ReadBuffer<DX_V::PC>(*rc.borders[band].vertices.buffer);
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(v[i].x, expected[band][i][0]);
      EXPECT_FLOAT_EQ(v[i].y, expected[band][i][1]);
      EXPECT_FLOAT_EQ(v[i].z, 0.0f);
      EXPECT_EQ(v[i].color, 0xFF000000u);
    }
  }

  // Drawn with the view, the projection and the whole-scene world (never the camera), colour
  // from the vertices, and the stage put back to the texture afterwards.
  const float centre[3] = {0, 0, 0};
  rc.SetZoom(400, 200, centre, 3.0f, true);
  rc.SetWorldZoom(1, 0, 0);
  Dev().GetTrace().Clear();
  rc.DrawBorders();
  const auto draws = Dev().GetTrace().Find("DrawPrimitive(");
  ASSERT_EQ(draws.size(), 4u);
  for (const auto& d : draws) {
    ASSERT_NE(d.state, nullptr);
    EXPECT_EQ(d.state->fvf, 0x42u);
    EXPECT_EQ(d.state->stream.stride, 16u);
    EXPECT_EQ(d.state->Tss(0, gfx::TextureStageState::ColorArg1), gfx::kTaDiffuse);
    EXPECT_EQ(d.state->Tss(0, gfx::TextureStageState::AlphaArg1), gfx::kTaDiffuse);
    EXPECT_EQ(d.state->world, base::Matrix::Identity());
    EXPECT_EQ(d.state->view, rc.view);
  }
  EXPECT_EQ(Dev().State().Tss(0, gfx::TextureStageState::ColorArg1), gfx::kTaTexture);
  EXPECT_EQ(Dev().State().Tss(0, gfx::TextureStageState::AlphaArg1), gfx::kTaTexture);
}

TEST_F(NullDeviceTest, RectangleContainsTargetPixelsThroughTheInverses) {
  MediaRectangle rect;
  rect.left = 10;
  rect.right = 20;
  rect.top = 30;
  rect.bottom = 40;
  EXPECT_FALSE(rect.Contains(20, 260));  // no render context on this thread

  ZQK_RenderContext rc;
  ScopedRenderContext current(&rc);
  rc.SetViewRect({0, 0, 800, 800}, {0, 0, 400, 200}, 1);  // scene (x, y) at (2x, 2y + 200)
  const struct {
    float x, y;
    bool inside;
  } plain[] = {{20, 260, true},  {40, 280, true},  {30, 270, true},
               {19, 260, false}, {41, 281, false}, {30, 200, false}};
  for (const auto& p : plain) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(rect.Contains(p.x, p.y), p.inside);
  }
  // The whole-scene world shifts the picture by 100 scene units: the hit moves with it.
  rc.SetWorldZoom(1, 0.25f, 0);
  EXPECT_TRUE(rect.Contains(220, 260));
  EXPECT_FALSE(rect.Contains(20, 260));
  // Nothing shown, nothing hit.
  rc.SetViewRect({0, 0, 0, 0}, {0, 0, 400, 200}, 1);
  EXPECT_FALSE(rect.Contains(0, 0));
}

}  // namespace
