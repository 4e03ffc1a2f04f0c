// The plain 2D light draws its picture straight into the frame when no object of the slide
// reads the picture so far; with a light-map object it draws the picture into its light map
// and composes that onto the frame. Both paths must give the same pixels: a demo-like scene
// (a picture under a moving, zooming camera) at several moments of its flight, each
// frame drawn both ways on the headless GL device and compared (max 2, mean 0.2: the
// composed path samples the light map once more through the same linear filter).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/render/ZQK_RenderContext.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

class Owner : public VQ_ABObj_Constructor {
 public:
  ZQK_RenderObj* CreateRenderObject() override { return nullptr; }
};
struct OwnerHolder {
  Owner owner_;
};

// A light-map object that is switched off: it opens the light-map path for the background
// but draws nothing, so the frame shows the light map composed onto the target.
class HiddenLightMapObject : private OwnerHolder, public ZQK_RenderObj {
 public:
  HiddenLightMapObject() : ZQK_RenderObj(&owner_) { visible = false; }
  void Draw(VQ_2D_Light*) override {}
  int DrawsToLightMap() override { return 1; }
  void Update(double) override {}
};

class BackgroundPath : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = 320;
    height_ = 200;
    test::GlTest::SetUp();
  }
};

TEST_F(BackgroundPath, StraightAndThroughTheLightMapGiveTheSamePixels) {
  if (!device_) GTEST_SKIP() << "no GL 3.3 context";
  RegisterSlideClasses();
  // A picture flown over by a zooming camera (back and forth between two stops, 2 s a leg).
  const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& s) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(
        s, u"Slide 0",
        std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png");
    slide->mode = 1;
    VQM_Camera& camera = slide->content->camera;
    camera.mode = VQM_Camera::kPath;
    scenebuild::AddCameraStop(camera, 20.0f, 14.0f, 2.0f, 150);
    scenebuild::AddCameraStop(camera, 44.0f, 26.0f, 2.0f, 200);
    camera.SetPathViewSize(64, 40);
  });
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_path_" + std::to_string(::getpid()) + ".zeq");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  SetResourceDevice(&Dev());
  SetOffscreenSizeHint({static_cast<int>(width_), static_cast<int>(height_), 1});
  auto context = std::make_unique<ZQK_RenderContext>();
  context->picturePosition = 2;
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
  std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
  show->SetRenderContext(context.release());
  show->PrepareSlides();
  show->Update(0.0);
  VQ_SlideContainer& slide = *show->slides[0];
  auto frame = [&](bool throughLightMap) {
    if (throughLightMap)
      slide.runObjects.push_back(VQ_SafePtr<ZQK_RenderObj>(new HiddenLightMapObject()));
    Dev().BeginScene();
    Dev().Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    show->Render(false);
    Dev().EndScene();
    if (throughLightMap) slide.runObjects.pop_back();
    return ReadBackBuffer();
  };

  double t = 0.0;
  for (const double moment : {0.0, 0.7, 1.4, 2.5, 3.3, 5.1}) {
    SCOPED_TRACE(moment);
    for (; t < moment; t += 1.0 / 30.0) show->Update(t);
    const test::Image straight = frame(false);
    const test::Image composed = frame(true);
    EXPECT_TRUE(slide.content->targetTexture) << "the light map was not drawn";
    const test::Comparison c = test::Compare(straight, composed);
    ASSERT_TRUE(c.sameSize);
    EXPECT_LE(c.maxDiff, 2);
    EXPECT_LE(c.meanDiff, 0.2);
    // Not a black frame compared with a black frame: the picture is there.
    EXPECT_NE(straight.At(width_ / 2, height_ / 2), (test::Rgba{0, 0, 0, 255}));
  }
  CurrentDocResManagerSlot() = manager.get();
  show.reset();
  manager.reset();
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
  SetOffscreenSizeHint({});
  std::filesystem::remove(path);
}

}  // namespace
