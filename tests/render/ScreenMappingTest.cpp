// Picture position in screen-mapping form: the fitted rectangle, the picture-to-target scale
// and the mode's zoom about the picture centre for modes 0 to 3, the frame zoom, the
// screen-to-picture conversion and the scene-frame record. Values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/render/ZQK_RenderContext.h"
#include "host/render/ZQK_ScreenMapping.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/render/RenderFixture.h"

namespace {

using render_test::NullDeviceTest;

VQ_TextureInfo Picture(uint32_t w, uint32_t h) {
  VQ_TextureInfo info;
  info.width = w;
  info.height = h;
  info.aspect = static_cast<float>(h) / static_cast<float>(w);
  return info;
}

struct MappingCase {
  const char* name;
  uint32_t imageW, imageH;
  int w, h, mode;
  int left, top, right, bottom;
  float ratio, t, u;
};

class ScreenMappingFit : public NullDeviceTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ScreenMappingFit, FitsAndZoomsAboutThePictureCentre) {
  const MappingCase& c = GetParam();
  ZQK_ScreenMapping sm;
  sm.Fit(c.w, c.h, Picture(c.imageW, c.imageH), c.mode, true);
  EXPECT_EQ(sm.mode, c.mode);
  EXPECT_EQ(sm.fittedLeft, c.left);
  EXPECT_EQ(sm.fittedTop, c.top);
  EXPECT_EQ(sm.fittedRight, c.right);
  EXPECT_EQ(sm.fittedBottom, c.bottom);
  EXPECT_FLOAT_EQ(sm.ratio, c.ratio);
  EXPECT_FLOAT_EQ(sm.inverseZoomX, 1.0f / c.t);
  EXPECT_FLOAT_EQ(sm.inverseZoomY, 1.0f / c.u);
  EXPECT_FLOAT_EQ(sm.scaleX, static_cast<float>(c.w) / static_cast<float>(c.right - c.left));
  EXPECT_FLOAT_EQ(sm.scaleY, static_cast<float>(c.h) / static_cast<float>(c.bottom - c.top));
  // The zoom keeps the picture centre in place.
  const float cx = static_cast<float>(c.imageW) / 2, cy = static_cast<float>(c.imageH) / 2;
  const base::Vec3 centre = base::Vec3TransformCoord({cx, cy, 0}, sm.pictureZoom);
  EXPECT_NEAR(centre.x, cx, 1e-3);
  EXPECT_NEAR(centre.y, cy, 1e-3);
  // Picture pixels to target pixels: the picture's top-left lands on the fitted corner.
  const base::Vec3 origin = base::Vec3TransformCoord({0, 0, 0}, sm.pictureToTarget);
  EXPECT_NEAR(origin.x, c.left, 1e-3);
  EXPECT_NEAR(origin.y, c.top, 1e-3);
  const base::Vec3 far = base::Vec3TransformCoord(
      {static_cast<float>(c.imageW), static_cast<float>(c.imageH), 0}, sm.pictureToTarget);
  EXPECT_NEAR(far.x, c.right, 1e-2);
  EXPECT_NEAR(far.y, c.bottom, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScreenMappingFit,
    ::testing::Values(
        // A 400 x 200 picture in a 400 x 400 target: bars above and below.
        MappingCase{"wide_stretch", 400, 200, 400, 400, 0, 0, 100, 400, 300, 1.0f, 1.0f, 2.0f},
        MappingCase{"wide_fit", 400, 200, 400, 400, 1, 0, 100, 400, 300, 1.0f, 1.0f, 1.0f},
        // No left margin: fill zooms by target height / fitted height.
        MappingCase{"wide_fill", 400, 200, 400, 400, 2, 0, 100, 400, 300, 1.0f, 2.0f, 2.0f},
        MappingCase{"wide_passes", 400, 200, 400, 400, 3, 0, 100, 400, 300, 1.0f, 1.0f, 2.0f},
        // A tall picture: bars left and right; fill zooms by target width / fitted width, and
        // the ratio comes from the heights since the fitted width is not the target's.
        MappingCase{"tall_fill", 300, 600, 400, 400, 2, 100, 0, 300, 400, 1.5f, 2.0f, 2.0f},
        MappingCase{"tall_stretch", 300, 600, 400, 400, 0, 100, 0, 300, 400, 1.5f, 2.0f, 1.0f},
        MappingCase{"wide_ratio_from_widths", 1000, 500, 400, 400, 1, 0, 100, 400, 300, 2.5f,
                    1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NullDeviceTest, FitSetsTheDeviceTransformsOfTheTarget) {
  ZQK_ScreenMapping sm;
  sm.Fit(400, 300, Picture(400, 200), 1, false);
  base::Matrix world, view, projection;
  Dev().GetTransform(gfx::TransformState::World, &world);
  Dev().GetTransform(gfx::TransformState::View, &view);
  Dev().GetTransform(gfx::TransformState::Projection, &projection);
  EXPECT_EQ(world, base::Matrix::Identity());
  const base::Vec3 p = base::Vec3TransformCoord({5, 7, 0}, view);  // the eye sits at z = -1
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_FLOAT_EQ(p.y, 7);
  EXPECT_FLOAT_EQ(p.z, 1);
  // The projection spans the target given (400 x 300), not the 800 x 600 back buffer.
  const base::Vec3 corner = base::Vec3TransformCoord({400, 300, 0}, projection);
  EXPECT_NEAR(corner.x, 1, 1e-6);
  EXPECT_NEAR(corner.y, -1, 1e-6);
}

TEST_F(NullDeviceTest, FitWithAnEmptyTargetOrPictureLeavesTheMappingFinite) {
  const struct {
    int w, h;
    uint32_t iw, ih;
  } cases[] = {{0, 400, 400, 200}, {400, 0, 400, 200}, {400, 400, 0, 200}, {400, 400, 400, 0},
               {-3, 400, 400, 200}};
  for (const auto& c : cases) {
    ZQK_ScreenMapping sm;
    sm.Fit(c.w, c.h, Picture(c.iw == 0 ? 1 : c.iw, c.ih == 0 ? 1 : c.ih), 2, true);
    VQ_TextureInfo image = Picture(1, 1);
    image.width = c.iw;
    image.height = c.ih;
    sm.Fit(c.w, c.h, image, 0, true);
    EXPECT_EQ(sm.mode, 0);
    EXPECT_TRUE(std::isfinite(sm.inverseZoomX) && std::isfinite(sm.inverseZoomY));
    EXPECT_TRUE(std::isfinite(sm.zoomOffsetX) && std::isfinite(sm.zoomOffsetY));
    EXPECT_TRUE(std::isfinite(sm.ratio) && std::isfinite(sm.scaleX));
  }
}

TEST(ScreenMapping, FrameZoomScalesAboutThePictureCentreAndShifts) {
  ZQK_ScreenMapping sm;
  sm.imageWidth = 400;
  sm.imageHeight = 200;
  sm.SetFrameZoom(2, 0, 0);
  EXPECT_FLOAT_EQ(sm.frameOffsetX, -100);
  EXPECT_FLOAT_EQ(sm.frameOffsetY, -50);
  const base::Vec3 c = base::Vec3TransformCoord({200, 100, 0}, sm.frameZoom);
  EXPECT_NEAR(c.x, 200, 1e-4);
  EXPECT_NEAR(c.y, 100, 1e-4);
  sm.SetFrameZoom(1, 0.1f, -0.5f);  // shifts in picture sizes
  EXPECT_FLOAT_EQ(sm.frameOffsetX, 40);
  EXPECT_FLOAT_EQ(sm.frameOffsetY, -100);
  EXPECT_EQ(sm.frameZoom, base::MatrixTranslation(40, -100, 0));
  sm.SetFrameZoom(0, 0, 0);  // a zero scale would divide by zero: taken as 1
  EXPECT_FLOAT_EQ(sm.frameScale, 1);
  EXPECT_EQ(sm.frameZoom, base::Matrix::Identity());
}

TEST_F(NullDeviceTest, ScreenToPictureUndoesTheFillZoom) {
  ZQK_ScreenMapping sm;
  sm.Fit(400, 400, Picture(400, 200), 2, true);  // zoom 2 about (200, 100)
  const base::Vec2 centre = sm.ScreenToPicture(0.5f, 0.5f, 400, 200);
  EXPECT_FLOAT_EQ(centre.x, 200);
  EXPECT_FLOAT_EQ(centre.y, 100);
  const base::Vec2 left = sm.ScreenToPicture(0.0f, 0.5f, 400, 200);
  EXPECT_FLOAT_EQ(left.x, 100);  // the zoomed picture's left quarter is off screen
  sm.SetFrameZoom(1, 0.25f, 0);
  EXPECT_FLOAT_EQ(sm.ScreenToPicture(0.5f, 0.5f, 400, 200).x, 100);
}

TEST_F(NullDeviceTest, SceneFrameRecordsTheViewOnTheBackBuffer) {
  VQ_TexQuad quad;
  quad.corners[3].x = 640;
  UpdateSceneFrame(quad, 400, 300, 1024, 768);  // no document on this thread: nothing to do
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  UpdateSceneFrame(quad, 400, 300, 1024, 768);
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  EXPECT_FLOAT_EQ(frame.xScale, 2.0f);  // 800 / 400
  EXPECT_FLOAT_EQ(frame.yScale, 2.0f);  // 600 / 300
  EXPECT_FLOAT_EQ(frame.quad.corners[3].x, 640);
  EXPECT_EQ(frame.width, 1024);
  EXPECT_EQ(frame.height, 768);
  UpdateSceneFrame(quad, 0, 0, 1, 1);
  EXPECT_FLOAT_EQ(frame.xScale, 0.0f);
}

TEST_F(NullDeviceTest, ImageViewSetsSceneSizeAndRefitsTheMapping) {
  ZQK_RenderContext rc;
  VQ_TexQuad target;
  target.FromBackBuffer();  // 800 x 600
  rc.SetImageView(target, Picture(1600, 600), Picture(800, 600), 2, false);
  EXPECT_FLOAT_EQ(rc.sceneWidth, 1600);
  EXPECT_FLOAT_EQ(rc.sceneHeight, 600);
  EXPECT_FLOAT_EQ(rc.viewWidth, 800);
  EXPECT_FLOAT_EQ(rc.targetWidth, 800);
  EXPECT_FLOAT_EQ(rc.targetHeight, 600);
  ASSERT_NE(rc.screenMapping, nullptr);
  EXPECT_EQ(rc.screenMapping->mode, 2);
  EXPECT_EQ(rc.screenMapping->imageWidth, 1600u);
  // The 1600 x 600 picture fitted into 800 x 600 has bars above and below: fill zooms by
  // 600 / 300.
  EXPECT_FLOAT_EQ(rc.screenMapping->inverseZoomX, 0.5f);
}

}  // namespace
