// Golden renders of the underwater light, the lake and the water ring (over the picture and
// over the light map) on the headless GL device through the headless renderer's own path, over
// corners64x40.png; the lake's mirror and bump probed on a four-quadrant picture. Tolerances as
// in SceneGoldenGlTest (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <filesystem>
#include <functional>
#include <string>

#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/FakeLake2D.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/LightScenes2.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png";

class Lights2Golden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 40;
    test::SceneGlTest::SetUp();
  }
  // One slide whose light `make` gives (null: the plain light), rendered at `time`.
  test::Image Render(const std::function<VQ_2D_Light*()>& make, double time) {
    return RenderSlide(kPicture, [&](VQ_SlideContainer& slide) {
      if (VQ_2D_Light* light = make ? make() : nullptr) {
        light->imageLink = slide.content->imageLink;
        slide.content = VQ_SafePtr<VQ_2D_Light>(light);
      }
    }, time);
  }
  // One slide over `picture`, changed by `set` while the scene is written.
  test::Image RenderSlide(const std::filesystem::path& picture,
                          const std::function<void(VQ_SlideContainer&)>& set, double time) {
    const auto bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", picture);
          if (set) set(*slide);
        });
    return RenderSceneBytes(bytes, {.time = time});
  }
  // The bytes in a file that goes at TearDown.
  std::filesystem::path File(const std::vector<uint8_t>& bytes, const std::string& extension) {
    return WriteFile("file" + std::to_string(files_++) + extension, bytes);
  }
  static int MaxDiff(const test::Image& a, const test::Image& b) {
    int worst = 0;
    for (int y = 0; y < static_cast<int>(a.height); ++y)
      for (int x = 0; x < static_cast<int>(a.width); ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
  int files_ = 0;
};

TEST_F(Lights2Golden, UnderwaterWobblesTheWholeFrame) {
  const test::Image plain = Render({}, 1.0);
  const test::Image under = Render(
      [] {
        auto* light = new FakeUndervater();
        light->effect.amplitude.SetValue(400u);  // 0.05 of the picture, to show on 64 x 40
        return light;
      },
      1.0);
  EXPECT_EQ(test::CheckGolden(under, "screenfx/light_underwater.png", 8, 0.5), "");
  EXPECT_GT(MaxDiff(under, plain), 16);
}

TEST_F(Lights2Golden, TheWaterRingInBothModes) {
  const test::Image plain = Render({}, 1.0);
  for (int mode : {0, 1}) {
    // The drops fall where the random stream says; the renderer seeds it: 60 steps to t 1.
    const test::Image ring = Render(
        [mode] {
          auto* light = new VQ_WaterRingLight();
          light->lightMapSwitch.value = mode;
          return light;
        },
        1.0);
    EXPECT_EQ(test::CheckGolden(ring, "screenfx/light_water_ring_mode" + std::to_string(mode) + ".png",
                                8, 0.5),
              "");
    EXPECT_GT(MaxDiff(ring, plain), 0) << mode;  // refracted, never the plain picture
  }
}

TEST_F(Lights2Golden, TheLakeWithAGeneratedMap) {
  const test::Image plain = Render({}, 1.0);
  const test::Image lake = RenderSlide(kPicture, [](VQ_SlideContainer& slide) {
    scenebuild::MakeLake(slide, scenebuild::LakeNormalMap(64));
  }, 1.0);
  EXPECT_EQ(test::CheckGolden(lake, "screenfx/light_lake.png", 8, 0.5), "");
  // Above the horizon (y = 25 of 40) and its fade strip the picture stays as it is.
  int above = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 64; ++x) {
      const test::Rgba p = lake.At(x, y), q = plain.At(x, y);
      above = std::max({above, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  EXPECT_LE(above, 2);
  EXPECT_GT(MaxDiff(lake, plain), 16);
}

// A 64 x 40 picture of four colours: red, green above; blue, white below (split at 32, 20).
std::vector<uint8_t> Quadrants() {
  return scenebuild::PixelPicture(64, 40, [](int x, int y) {
    static const uint32_t kColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    return kColours[(y >= 20 ? 2 : 0) + (x >= 32 ? 1 : 0)];
  });
}

bool Near(const test::Rgba& p, int r, int g, int b) {
  return std::abs(p.r - r) <= 24 && std::abs(p.g - g) <= 24 && std::abs(p.b - b) <= 24;
}

TEST_F(Lights2Golden, TheLakeMirrorsThePictureAboutItsHorizon) {
  const auto picture = File(Quadrants(), ".dds");
  // Bands off, so the water is the mirror alone; horizon 25 of 40.
  auto lake = [&](const std::vector<uint8_t>& map) {
    return RenderSlide(picture, [&](VQ_SlideContainer& slide) {
      scenebuild::MakeLake(slide, map)->bandOpacity.SetValue(0u);
    }, 0.0);
  };
  const test::Image mirror = lake({});
  // Row 27 shows row 22 (below the split: blue, white), row 36 shows row 13 (red, green).
  EXPECT_TRUE(Near(mirror.At(10, 27), 0, 0, 255)) << test::ToString(mirror.At(10, 27));
  EXPECT_TRUE(Near(mirror.At(50, 27), 255, 255, 255)) << test::ToString(mirror.At(50, 27));
  EXPECT_TRUE(Near(mirror.At(10, 36), 255, 0, 0)) << test::ToString(mirror.At(10, 36));
  EXPECT_TRUE(Near(mirror.At(50, 36), 0, 255, 0)) << test::ToString(mirror.At(50, 36));
  EXPECT_TRUE(Near(mirror.At(10, 22), 0, 0, 255));  // above the horizon: the picture
  EXPECT_TRUE(Near(mirror.At(10, 12), 255, 0, 0));

  // A constant map (du 127, dv 0). The slide's first update comes at its local time (its
  // fade-in), a step capped at 0.2 s: a = 4.5 x 0.2 = 0.9, so the reflection moves by
  // 0.04 cos 0.9 = 0.0249 in u (1.59 pixels) and the red-green edge of the mirrored top row
  // from x 32 to about 30.4.
  const test::Image bumped = lake(scenebuild::BumpPicture(
      16, 16, [](int, int) { return std::pair<int8_t, int8_t>(127, 0); }));
  EXPECT_TRUE(Near(mirror.At(31, 36), 255, 0, 0)) << test::ToString(mirror.At(31, 36));
  EXPECT_TRUE(Near(bumped.At(31, 36), 0, 255, 0)) << test::ToString(bumped.At(31, 36));
  EXPECT_TRUE(Near(bumped.At(29, 36), 255, 0, 0)) << test::ToString(bumped.At(29, 36));
  EXPECT_TRUE(Near(bumped.At(10, 22), 0, 0, 255));  // the picture above is not moved
}

TEST_F(Lights2Golden, AFlatRingSamplesThePictureCentreAtTheViewCentre) {
  // The layer straight on the GL device: a 2 x 2 picture of four colours shown as 64 x 40.
  // With the field flat the view ray at the centre meets the water head on: the pixels
  // around the view's centre (between the two middle vertices) read uv (0.5, 0.5), where the
  // linear filter mixes the four texels equally; a quadrant's middle reads its own colour.
  SetResourceDevice(&Dev());
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  ZQK_RenderContext context;
  CurrentRenderContextSlot() = &context;
  SetOffscreenSizeHint({64, 40, 1});
  {
    VQ_SlideContainer slide;
    auto* ring = new VQ_WaterRingLight();
    ring->imageLink.value.path = u"four.png";
    VQ_Texture texture = Dev().CreateTexture(2, 2, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    gfx::LockedRect rect;
    ASSERT_EQ(texture->LockRect(0, &rect, nullptr, 0), gfx::Result::Ok);
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int y = 0; y < 2; ++y)
      std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch, colours + 2 * y, 8);
    texture->UnlockRect(0);
    VQ_TextureInfo info;
    info.Set(texture, 64, 40);
    manager.GetTextures(ring->imageLink).SetSingle(info);
    slide.content = VQ_SafePtr<VQ_2D_Light>(ring);
    slide.Prepare();
    ring->OnResetDevice();
    VQ_TexQuad screen;
    ring->ApplyView(screen.FromBackBuffer());
    ring->surface->field.assign(ring->surface->field.size(), VQ_RippleSurface::Cell{});
    ring->surface->Step({0.0f, 120.0f, 0.0f});
    Dev().BeginScene();
    Dev().Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    slide.Render(false);
    Dev().EndScene();
    const test::Image image = ReadBackBuffer();
    // The highlight adds at most a few levels over the picture.
    for (const auto& [x, y] : {std::pair{31, 19}, {32, 19}, {31, 20}, {32, 20}}) {
      const test::Rgba p = image.At(x, y);
      EXPECT_NEAR(p.r, 128, 16) << x << "," << y << " " << test::ToString(p);
      EXPECT_NEAR(p.g, 128, 16) << x << "," << y << " " << test::ToString(p);
      EXPECT_NEAR(p.b, 128, 16) << x << "," << y << " " << test::ToString(p);
    }
    EXPECT_TRUE(Near(image.At(16, 10), 255, 0, 0)) << test::ToString(image.At(16, 10));
    EXPECT_TRUE(Near(image.At(48, 30), 255, 255, 255)) << test::ToString(image.At(48, 30));
    slide.content.Release();
  }
  GetViewQuadStack().clear();
  CurrentRenderContextSlot() = nullptr;
  SetOffscreenSizeHint({});
  SetResourceDevice(nullptr);
}

}  // namespace
