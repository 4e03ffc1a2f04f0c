// The sprite effects on the GL device: through the headless renderer's own path, each slide of
// the sprites2 scene at a time inside its show against its golden, and a picture embedded by
// the scene builder drawn by a sprite array, which must blend by its own alpha whatever drew
// before it and whichever readers share its link; directly, a sprite array drawn after a draw
// that left the source blend factor at One (as a replacing pass inside a light map leaves it).
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/sprites_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/render/ZQK_RenderContext.h"
#include "platform/resources/FileBytes.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "sprites/effects/VQ_SparkleConstructor.h"
#include "sprites/effects/VQ_StatObjConstructor.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"
#include "sprites/sprite/VQ_SpriteArrayObj.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/scenebuild/SpriteScenes2.h"

namespace {

constexpr test::Rgba kBackdrop{30, 38, 56, 255};

class Sprites2Gl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 160;
    height_ = 120;
    test::SceneGlTest::SetUp();
  }
  // The largest channel difference between two frames.
  static int MaxDiff(const test::Image& a, const test::Image& b) {
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
};

// Each slide well inside its show (fade-in 0.5 s, show 8 s, fade-out 0.5 s): the ambient slide
// at 4 s, the creatures at 15 s (the ghosts on), the flashes at 20 s (an explosion
// showing).
TEST_F(Sprites2Gl, EachSlideInsideItsShow) {
  width_ = 320;
  height_ = 240;
  MakeDevice(width_, height_);
  const std::vector<uint8_t> scene = scenebuild::BuildSprites2Scene(scenebuild::Sprites2Backdrop());
  const std::vector<uint8_t> plain =
      scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& show) {
        scenebuild::AddPictureSlide(show, u"Plain", scenebuild::Sprites2Backdrop())->mode = 1;
      });
  const test::Image backdrop = RenderSceneBytes(plain, {.time = 4.0, .picturePosition = 0});
  const struct {
    double time;
    const char* golden;
  } kSlides[] = {{4.0, "sprites/sprites2_ambient.png"},
                 {15.0, "sprites/sprites2_creatures.png"},
                 {20.0, "sprites/sprites2_flashes.png"}};
  for (const auto& slide : kSlides) {
    SCOPED_TRACE(slide.golden);
    const test::Image frame = RenderSceneBytes(scene, {.time = slide.time, .picturePosition = 0});
    EXPECT_GT(MaxDiff(frame, backdrop), 100);  // the effects show over the picture
    EXPECT_EQ(test::CheckGolden(frame, slide.golden, 8, 0.5), "");
  }
}

// A 16 x 16 picture: an opaque red disc of radius 5 in the middle; outside it alpha 0 over white,
// so a draw that ignores the alpha shows white squares.
test::Image DiscPicture() {
  test::Image picture;
  picture.width = picture.height = 16;
  picture.rgba.assign(16 * 16 * 4, 0);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
      const bool in = dx * dx + dy * dy <= 25.0f;
      picture.Set(x, y, in ? test::Rgba{230, 20, 20, 255} : test::Rgba{255, 255, 255, 0});
    }
  return picture;
}

TEST_F(Sprites2Gl, EmbeddedPictureKeepsTheBackgroundAtItsCorners) {
  ASSERT_TRUE(test::WritePng((Dir() / "plain.png").string(), test::Checker(320, 240, 320, kBackdrop,
                                                                           kBackdrop)));
  ASSERT_TRUE(test::WritePng((Dir() / "disc.png").string(), DiscPicture()));
  // What else the slide holds, drawn before the static object.
  const struct {
    const char* name;
    std::function<void(VQ_SlideContainer&)> before;
  } kCases[] = {
      {"alone", [](VQ_SlideContainer&) {}},
      {"after additive sprites",
       [this](VQ_SlideContainer& slide) {
         auto* glints = new VQ_SparkleConstructor();
         glints->spriteCount.value = 4;
         glints->size.value = 16;
         glints->blendMode.value = 1;
         glints->top = 0.0f;
         glints->bottom = 0.2f;  // kept away from the disc
         glints->imageLink = scenebuild::EmbeddedImageLink(Dir() / "disc.png");
         scenebuild::AddObject(slide, glints);
       }},
      {"after a glowing discharge",
       [](VQ_SlideContainer& slide) {
         auto* d = new VQ_DischargeFXConstructor();
         d->spriteCount.value = 4;
         d->size.value = 20;
         d->startPoint.value = {20.0f, 20.0f, 0.0f};
         d->endPoint.value = {300.0f, 20.0f, 0.0f};
         d->overlayLink = scenebuild::LibraryImageLink(2022);
         scenebuild::AddObject(slide, d);
       }},
      {"its link also read as frames",
       [this](VQ_SlideContainer& slide) {
         auto* framed = new VQ_StatObjConstructor();
         framed->size.value = 32;
         framed->imageKind = 2;
         framed->placement.extra1.value = 40;
         framed->placement.extra2.value = 200;
         framed->imageLink = scenebuild::EmbeddedImageLink(Dir() / "disc.png");
         scenebuild::AddObject(slide, framed);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide =
              scenebuild::AddPictureSlide(show, u"Slide 0", Dir() / "plain.png");
          slide->mode = 1;
          c.before(*slide);
          auto* disc = new VQ_StatObjConstructor();  // 64 scene pixels about the middle
          disc->size.value = 64;
          disc->placement.extra1.value = 160;
          disc->placement.extra2.value = 120;
          disc->imageLink = scenebuild::EmbeddedImageLink(Dir() / "disc.png");
          scenebuild::AddObject(*slide, disc);
        });
    const test::Image frame = RenderSceneBytes(bytes, {.time = 0.5, .picturePosition = 0});
    // On the 160 x 120 target the disc's quad spans 64..96 x 44..76.
    const test::Rgba centre = frame.At(80, 60);
    EXPECT_GT(centre.r, 180) << test::ToString(centre);
    EXPECT_LT(centre.g, 60) << test::ToString(centre);
    for (const auto& [x, y] : {std::pair{66u, 46u}, {93u, 46u}, {66u, 73u}, {93u, 73u}}) {
      EXPECT_TRUE(test::Near(frame.At(x, y), kBackdrop, 3))
          << x << "," << y << ": " << test::ToString(frame.At(x, y));
    }
  }
}


// A document on the GL device with an identity camera: a sprite of size 1 at (0, 0) covers the
// middle half of the target.
class SpriteArrayGl : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = height_ = 64;
    test::GlTest::SetUp();
    if (IsSkipped()) return;
    SetResourceDevice(&Dev());
    CurrentDocResManagerSlot() = &manager_;
    CurrentRenderContextSlot() = &context_;
    manager_.SceneFrame().width = 64;
    manager_.SceneFrame().height = 64;
    light_ = std::make_unique<VQ_2D_Light>();
    light_->CreateDeviceObjects();
  }
  void TearDown() override {
    light_.reset();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    test::GlTest::TearDown();
  }
  VQ_DocResManager manager_;
  ZQK_RenderContext context_;
  std::unique_ptr<VQ_2D_Light> light_;
};

TEST_F(SpriteArrayGl, BlendsByItsAlphaWhateverTheSourceFactorWas) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_sprite_disc_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(test::WritePng(path.string(), DiscPicture()));
  const auto bytes = platform::ReadRegularFile(path.string(), 1 << 20, nullptr);
  std::filesystem::remove(path);
  ASSERT_TRUE(bytes.has_value());
  VQ_ResourceItem item(u"disc.png");
  item.SetBytes(bytes->data(), bytes->size());
  VQ_StatObjConstructor disc;
  disc.size.value = 1;
  disc.imageLink = manager_.MakeImageLink(item);
  std::unique_ptr<ZQK_RenderObj> object(disc.CreateRenderObject());
  object->Update(0.1);
  for (const gfx::Blend left : {gfx::Blend::SrcAlpha, gfx::Blend::One}) {
    SCOPED_TRACE(static_cast<int>(left));
    Dev().BeginScene();
    Dev().Clear(0, nullptr, gfx::kClearTarget, 0xFF1E2638u, 1.0f, 0);  // kBackdrop
    Dev().SetRenderState(gfx::RenderState::Lighting, 0);  // as a slide draws its objects
    Dev().SetRenderState(gfx::RenderState::ZEnable, 0);
    Dev().SetRenderState(gfx::RenderState::SrcBlend, static_cast<uint32_t>(left));
    object->Draw(light_.get());
    Dev().EndScene();
    const test::Image frame = ReadBackBuffer();
    EXPECT_GT(frame.At(32, 32).r, 180) << test::ToString(frame.At(32, 32));
    for (const auto& [x, y] : {std::pair{17u, 17u}, {46u, 17u}, {17u, 46u}, {46u, 46u}}) {
      EXPECT_TRUE(test::Near(frame.At(x, y), kBackdrop, 3))
          << x << "," << y << ": " << test::ToString(frame.At(x, y));
    }
  }
}

}  // namespace
