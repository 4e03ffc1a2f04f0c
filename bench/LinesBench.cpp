// Cost of the ribbon lines. On the recording device (tracing off): the engine's CPU per frame
// of the lines scene (the slide show's Update and Render of its four lines over the picture),
// with the heap allocations of the Update as a counter (goal 0; the effect layer's per-draw
// bookkeeping in Render is counted apart); ns per strip quad written by a shooting line with
// about 50 shots in flight (goal <= 50 ns), with its allocations per frame. On the headless GL
// device at 1280x720: a frame of the picture alone (one full-screen textured quad, the
// yardstick), and with a line across it 40 units wide drawn plain and with the multiply blend
// (the strip into the off-screen surface, then the full-screen composite).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Random.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/lines/PathLines.h"
#include "particle_effects/lines/ZQK_ShootingLine.h"
#include "platform/resources/ResourceModule.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/LineScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "resources/library/pictures/backdrop5.png";


void StraightPath(SplinePath& path, float y) {
  path.AddPoint(DX_SmartPnt({16, y, 0}), nullptr);
  path.AddPoint(DX_SmartPnt({240, y, 0}), nullptr);
}

void StripLook(ZQK_ParticleAppearance& look) {
  look.effectLink = scenebuild::LibraryEffectLink(kLineEffectId);
  VQ_NamedFileLinkData data;
  data.links.assign(1, scenebuild::LibraryImageLink(2022));
  look.textureLink.Assign(data);
}

// Frames of the scene through the slide show, as the player runs it, on `device` (w x h).
void SceneFrames(benchmark::State& state, gfx::Device& device, int w, int h,
                 const std::vector<uint8_t>& bytes, bool gl) {
  base::SRand(1);
  RegisterParticleEffectClasses();
  RegisterSlideClasses();
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_linesbench_" + std::to_string(::getpid()) + ".zeq");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  SetResourceDevice(&device);
  SetOffscreenSizeHint({w, h, 1});
  auto context = std::make_unique<ZQK_RenderContext>();
  context->picturePosition = 2;
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  show->SetRenderContext(context.release());
  show->PrepareSlides();
  double t = 0.0;
  long updateAllocations = 0, renderAllocations = 0;
  const auto frame = [&] {
    const long before = AllocationCount();
    show->Update(static_cast<float>(t += 1.0 / 60.0));
    const long updated = AllocationCount();
    device.BeginScene();
    device.Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    show->Render(false);
    device.EndScene();
    device.Present();
    if (gl) glFinish();
    updateAllocations += updated - before;
    renderAllocations += AllocationCount() - updated;
  };
  for (int i = 0; i < 600; ++i) frame();  // every line through a cycle
  updateAllocations = renderAllocations = 0;
  for (auto _ : state) frame();
  const auto n = static_cast<double>(state.iterations());
  state.counters["update_allocations"] = static_cast<double>(updateAllocations) / n;
  state.counters["render_allocations"] = static_cast<double>(renderAllocations) / n;
  show.reset();
  delete manager;
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
  SetOffscreenSizeHint({});
  std::filesystem::remove(path);
}

// The recording device clears and copies its surfaces on the CPU: a small back buffer keeps
// that pixel work out of the figure.
void LinesSceneFrameNull(benchmark::State& state) {
  auto device = bench::NullDevice(64, 64);
  SceneFrames(state, *device, 64, 64, scenebuild::BuildLinesScene(kPicture), false);
}
BENCHMARK(LinesSceneFrameNull)->Unit(benchmark::kMicrosecond);

// Shots over a 224-unit path at 60 units per second with 100-unit trails, one every 0.11 s:
// about 50 in flight, some 30 trail quads each.
void ShotStripQuads(benchmark::State& state) {
  base::SRand(1);
  RegisterParticleEffectClasses();
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  auto device = bench::NullDevice(256, 256);
  SetResourceDevice(device.get());
  VQ_DocResManager manager;
  CurrentDocResManagerSlot() = &manager;
  ZQK_RenderContext context;
  context.sceneWidth = 256;
  context.sceneHeight = 256;
  CurrentRenderContextSlot() = &context;
  auto* line = new ZQK_ShootingLine();
  StraightPath(line->path, 128);
  StripLook(line->lineAppearance);
  line->shotTimer.minimum.value = 0.11f;
  line->shotTimer.maximum.value = 0.11f;
  line->shotSpeed.SetValue(60);
  line->trailLength.value = 100;
  line->waveAmplitude.value = 10;
  line->waveFrequency.SetValue(200);
  line->width.width.SetValue(8);
  line->timing.value = 1;  // no pre-warm: ramp up below
  {
    ZQK_ParticleSystemMech mech(line);
    double t = 0;
    for (int i = 0; i < 600; ++i) mech.Update(t += 1.0 / 60);
    long allocations = 0;
    int64_t quads = 0;
    for (auto _ : state) {
      const long before = AllocationCount();
      mech.Update(t += 1.0 / 60);
      allocations += AllocationCount() - before;
      quads += mech.QuadCount(1);
    }
    state.counters["ns_per_quad"] = benchmark::Counter(
        static_cast<double>(quads), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["shots"] = static_cast<double>(line->shots.size());
    state.counters["quads"] = static_cast<double>(mech.QuadCount(1));
  }
  CurrentRenderContextSlot() = nullptr;
  CurrentDocResManagerSlot() = nullptr;
  SetResourceDevice(nullptr);
}
BENCHMARK(ShotStripQuads)->Unit(benchmark::kMicrosecond);

// Argument: -1 the picture alone; 0 and 1 a continuous growing line across it (the whole path,
// 224 x 40 scene units of 256 x 256) drawn plain (0) or multiplied (1).
void GlLineFrame(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, 1280, 720);
  if (!device) return;
  const int blend = static_cast<int>(state.range(0));
  const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Line", kPicture);
    slide->mode = 1;
    if (blend < 0) return;
    auto* line = new ZQK_GrovingLine();
    StraightPath(line->path, 128);
    StripLook(line->lineAppearance);
    line->lineAppearance.blendMode.value = blend;
    line->width.width.SetValue(40);
    scenebuild::AddObject(*slide, line);
  });
  SceneFrames(state, *device, 1280, 720, bytes, true);
}
BENCHMARK(GlLineFrame)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
