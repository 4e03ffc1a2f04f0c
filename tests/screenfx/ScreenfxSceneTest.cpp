// The closing scene of the screen effects ("scenebuild screenfx": every background layer, one
// per slide, and the 22 shader-effect classes spread over them) on the recording device: the
// dumper lists every class, and every slide renders at its middle after a device loss and reset,
// with the view stack empty after each frame and no effect missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "platform/resources/ResourceModule.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tools/scenebuild/EffectScenes3.h"
#include "tools/zeqdump/SceneDump.h"

namespace {

const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png";

const char* const kLights[] = {"VQ_2D_Light",       "VQ_FlameLight",  "VQ_GlassBallLight",
                               "VQ_MatrixCodeLight", "FakeUndervater", "FakeLake2D",
                               "VQ_WaterRingLight"};
const char* const kEffects[] = {
    "VQ_PatternBrush",  "VQ_PatternBrushC",  "VQ_BackgroundCopy",  "VQ_WavesFX",
    "VQ_WaterFX",       "VQ_LightFX",        "VQ_LightFX_II",      "VQ_FireFX",
    "VQ_DayToNight",    "VQ_HeatDistortion", "VQ_MoveFX",          "VQ_WaterfallFX",
    "VQ_CloudFX",       "VQ_ExpandFX",       "VQ_RadialWaveFX",    "VQ_RotationFX",
    "VQ_BendFX",        "VQ_KolvaneLinear",  "VQ_KolvaneRadial",   "VQ_KolvaneVortical",
    "VQ_PerspectiveFX", "VQ_StretchFX"};

// The scene in a file for as long as the object lives.
class SceneFile {
 public:
  SceneFile()
      : path_(std::filesystem::temp_directory_path() /
              ("glimvane_screenfx_" + std::to_string(::getpid()) + ".zeq")) {
    const std::vector<uint8_t> bytes = scenebuild::BuildScreenfxScene(kPicture);
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~SceneFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(ScreenfxScene, TheDumpListsEveryClass) {
  const SceneFile file;
  std::ostringstream out;
  EXPECT_EQ(zeqdump::DumpScene(file.Path(), out), 0) << out.str();
  const std::string dump = out.str();
  for (const char* name : kLights)
    EXPECT_NE(dump.find(std::string(" ") + name + " v"), std::string::npos) << name;
  // A slide is written as prepared: its objects are the render objects' clones, and the clone
  // of a VQ_PatternBrushC is a VQ_PatternBrush. Its record stays for scenes written elsewhere.
  for (const char* name : kEffects) {
    if (std::string(name) == "VQ_PatternBrushC") continue;
    EXPECT_NE(dump.find(std::string(" ") + name + " v"), std::string::npos) << name;
  }
  size_t patterns = 0;
  for (size_t at = dump.find(" VQ_PatternBrush v"); at != std::string::npos;
       at = dump.find(" VQ_PatternBrush v", at + 1))
    ++patterns;
  EXPECT_EQ(patterns, 2u);
}

TEST(ScreenfxScene, EverySlideRendersAtItsMiddleAfterALossAndReset) {
  RegisterAllSceneClasses();
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  std::vector<std::string> log;
  platform::SetResourceLogSink([&](const std::string& line) { log.push_back(line); });
  gfx::PresentParams params;
  params.backBufferWidth = 64;
  params.backBufferHeight = 40;
  // Untraced: the trace keeps the state of every draw, the textures it bound included.
  gfx::NullOptions options;
  options.trace = false;
  std::unique_ptr<gfx::Device> device = gfx::Device::CreateNull(params, options);
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({64, 40, 1});
  {
    const SceneFile file;
    std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(file.Path()));
    ASSERT_NE(show, nullptr);
    std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
    ASSERT_EQ(show->slides.size(), std::size(kLights));
    show->SetRenderContext(new ZQK_RenderContext());
    show->PrepareSlides();
    // Each slide lasts 12 s (fade in, show, fade out); the first starts 1 s in, so slide k is
    // at its middle at 12 k + 5.
    std::vector<VQ_SlideContainer*> drawn;
    double t = 0.0;
    show->Update(t);
    for (size_t k = 0; k < show->slides.size(); ++k) {
      for (; t < 12.0 * static_cast<double>(k) + 5.0; t += 0.1) show->Update(t);
      // The device goes and comes back under the current slide.
      show->OnLostDevice();
      manager->OnLostDevice();
      ASSERT_EQ(device->Reset(params), gfx::Result::Ok) << "slide " << k;
      show->OnResetDevice();
      show->Update(t);
      device->BeginScene();
      device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
      show->Render(false);
      device->EndScene();
      EXPECT_TRUE(GetViewQuadStack().empty()) << "slide " << k;
      ASSERT_NE(show->Current(), nullptr);
      EXPECT_FALSE(show->Current()->content->InsideLightMap()) << "slide " << k;
      drawn.push_back(show->Current());
    }
    // Every slide was current once, in order.
    for (size_t k = 0; k < drawn.size(); ++k) EXPECT_EQ(drawn[k], show->slides[k].Get()) << k;
    CurrentDocResManagerSlot() = manager.get();
    show.reset();
    manager.reset();
  }
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  GetViewQuadStack().clear();
  SetOffscreenSizeHint({});
  SetResourceDevice(nullptr);
  platform::SetResourceLogSink({});
  // The scene's HLSL plays through our effects: no effect is drawn without.
  for (const std::string& line : log)
    EXPECT_EQ(line.find("drawing without it"), std::string::npos) << line;
}

}  // namespace
