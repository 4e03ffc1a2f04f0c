// Cost of the texts: the built-in scene (shown at every start and device reset) from the
// program's resource to its first drawn frame on headless GL at 1920 x 1080, and one text
// object's frame (shadow and main pass over the whole screen) next to one full-screen textured
// quad (counter "ratio").
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "sprites/text/VQ_StaticText.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

void BuiltInSceneFirstFrame(benchmark::State& state) {
  RegisterAllSceneClasses();
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({1920, 1080, 1});
  for (auto _ : state) {
    std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneResource(kBuiltInSceneId));
    std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
    show->SetRenderContext(new ZQK_RenderContext());
    show->PrepareSlides();
    show->Update(0.0);
    device->BeginScene();
    show->Render(false);
    device->EndScene();
    glFinish();
    show.reset();
    manager.reset();
    CurrentDocResManagerSlot() = nullptr;
  }
  SetResourceDevice(nullptr);
}
BENCHMARK(BuiltInSceneFirstFrame)->Unit(benchmark::kMillisecond);

void TextObjectGl(benchmark::State& state) {
  bench::ObjectDrawGl(state, bench::BlackPicture(), [] {
    auto* text = new VQ_StaticText();
    // The black picture is 16 x 16 scene units: the quad covers the whole screen.
    text->quad.SetFromSize(16, 16, {8, 8, 0});
    text->spin.SetValue(0, nullptr);
    text->shadowOn.value = 1;
    text->shadowDistance.value = 4;
    scenebuild::UseOurParticleLook(
        text->appearance, scenebuild::EmbeddedImageLink(std::string(GLIMVANE_SOURCE_DIR) +
                                                        "/resources/scenes/loading-text.png"));
    return text;
  });
}
BENCHMARK(TextObjectGl)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
