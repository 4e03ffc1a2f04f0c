// Cost of the ribbon lines. On the recording device (tracing off): the engine's CPU per frame
// of the lines scene (Update + Render of its four lines over the picture) with the heap
// allocations per frame as a counter (goal 0); ns per strip quad written by a shooting line
// with about 50 shots in flight (goal <= 50 ns), with its allocations per frame. On the
// headless GL device at 1280x720: one frame of a growing line drawn with the multiply blend
// (strip into the off-screen surface, then the full-screen composite) and of the same line
// drawn plain, against one full-screen textured quad.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Random.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/lines/PathLines.h"
#include "particle_effects/lines/ZQK_ShootingLine.h"
#include "platform/resources/ResourceModule.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/LineScenes.h"

namespace {

const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "resources/library/pictures/backdrop5.png";

std::unique_ptr<gfx::Device> NullDevice(int w, int h) {
  gfx::PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  gfx::NullOptions o;
  o.trace = false;
  return gfx::Device::CreateNull(p, o);
}

// The lines scene through the slide show, as the player runs it. The recording device clears
// and copies its surfaces on the CPU: a small back buffer keeps that pixel work out of the
// figure.
void LinesSceneFrameNull(benchmark::State& state) {
  base::SRand(1);
  RegisterParticleEffectClasses();
  RegisterSlideClasses();
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  const auto bytes = scenebuild::BuildLinesScene(kPicture);
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_linesbench_" + std::to_string(::getpid()) + ".zeq");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto device = NullDevice(64, 64);
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({64, 64, 1});
  auto context = std::make_unique<ZQK_RenderContext>();
  context->picturePosition = 2;
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  show->SetRenderContext(context.release());
  show->PrepareSlides();
  double t = 0.0;
  const auto frame = [&] {
    show->Update(static_cast<float>(t += 1.0 / 60.0));
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    show->Render(false);
    device->EndScene();
    device->Present();
  };
  for (int i = 0; i < 600; ++i) frame();  // every line through a cycle
  long allocations = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    frame();
    allocations += AllocationCount() - before;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  show.reset();
  delete manager;
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
  SetOffscreenSizeHint({});
  std::filesystem::remove(path);
}
BENCHMARK(LinesSceneFrameNull)->Unit(benchmark::kMicrosecond);

// The document and render context a line runs in, 1280 x 720 scene units.
struct Stage {
  explicit Stage(gfx::Device& device) {
    RegisterParticleEffectClasses();
    platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
    SetResourceDevice(&device);
    CurrentDocResManagerSlot() = &manager;
    context.sceneWidth = 1280;
    context.sceneHeight = 720;
    CurrentRenderContextSlot() = &context;
    SetOffscreenSizeHint({1280, 720, 1});
    light.OnResetDevice();
    light.imageQuad.Create();
    VQ_TextureInfo picture;
    picture.Set(device.CreateTexture(1280, 720, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed),
                1280, 720);
    light.imageQuad.SetTexture(picture);
    VQ_TexQuad target;
    const float xy[4][2] = {{0, 720}, {0, 0}, {1280, 720}, {1280, 0}};
    for (int i = 0; i < 4; ++i) {
      target.corners[i].x = xy[i][0];
      target.corners[i].y = xy[i][1];
    }
    light.ApplyView(target);
  }
  ~Stage() {
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }
  VQ_DocResManager manager;
  ZQK_RenderContext context;
  VQ_2D_Light light;
};

void StripLook(ZQK_ParticleAppearance& look) {
  look.effectLink = VQ_HLSLEffectFile(kLineEffectId, kLibraryFileName);
  VQ_NamedFileLinkData data;
  data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
  look.textureLink.Assign(data);
}

void StraightPath(SplinePath& path, float y) {
  path.AddPoint(DX_SmartPnt({40, y, 0}), nullptr);
  path.AddPoint(DX_SmartPnt({1240, y, 0}), nullptr);
}

// Shots over a 1200-unit path at 240 units per second with 400-unit trails, one every 0.13 s:
// about 50 in flight, some 40 trail quads each.
void ShotStripQuads(benchmark::State& state) {
  base::SRand(1);
  auto device = NullDevice(1280, 720);
  Stage stage(*device);
  auto* line = new ZQK_ShootingLine();
  StraightPath(line->path, 360);
  StripLook(line->lineAppearance);
  line->shotTimer.minimum.value = 0.13f;
  line->shotTimer.maximum.value = 0.13f;
  line->shotSpeed.SetValue(240);
  line->trailLength.value = 400;
  line->waveAmplitude.value = 30;
  line->waveFrequency.SetValue(200);
  line->width.width.SetValue(8);
  line->timing.value = 1;  // no pre-warm: ramp up below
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
BENCHMARK(ShotStripQuads)->Unit(benchmark::kMicrosecond);

// ---- headless GL ----

std::unique_ptr<gfx::Device> GlDevice(benchmark::State& state) {
  auto context = gfx::gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  gfx::PresentParams p;
  p.backBufferWidth = 1280;
  p.backBufferHeight = 720;
  return gfx::gl::CreateDevice(context, p);
}

// Argument: the line's blend mode (1 multiply, 0 plain) or -1 for the yardstick, the slide's
// full-screen picture quad drawn once through the line effect's composite.
void GlLineFrame(benchmark::State& state) {
  base::SRand(1);
  auto device = GlDevice(state);
  if (!device) return;
  Stage stage(*device);
  const int blend = static_cast<int>(state.range(0));
  auto* line = new ZQK_GrovingLine();  // continuous: the whole path, 1200 x 40
  StraightPath(line->path, 360);
  StripLook(line->lineAppearance);
  line->lineAppearance.blendMode.value = blend < 0 ? 0 : blend;
  line->width.width.SetValue(40);
  ZQK_ParticleSystemMech mech(line);
  double t = 0;
  for (int i = 0; i < 100; ++i) mech.Update(t += 1.0 / 60);
  gfx::Effect* effect = line->lineAppearance.effect.Get();
  const auto frame = [&] {
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    if (blend < 0) {
      effect->SetTexture("Texture0", line->lineAppearance.CurrentFrame());
      effect->SetTechnique("BlendMultiplay");
      stage.light.DrawWithEffect(stage.light.GetScreenQuad(), effect);
    } else {
      int counter = mech.DrawsToLightMap();
      mech.Render(&stage.light, &counter);
    }
    device->EndScene();
    device->Present();
    glFinish();
  };
  for (int i = 0; i < 5; ++i) frame();
  for (auto _ : state) frame();
  state.counters["strip_quads"] = mech.QuadCount(0);
}
BENCHMARK(GlLineFrame)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
