// Cost of scenes: loading a scene that embeds 20 MB of pictures, reading only (no device: the
// pictures stay undecoded) against reading and decoding (recording device: every picture is
// decoded and uploaded); and one frame of a one-slide scene at 1920x1080 on the recording
// device (with and without its CPU pixel work) and on the headless GL device, the latter also
// as a ratio to one full-screen textured quad measured in the same run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

const std::filesystem::path kPicture = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// Copies of the picture under distinct names, one per slide, until 20 MB are embedded.
const std::filesystem::path& TwentyMegabyteScene() {
  static const std::filesystem::path path = [] {
    const auto size = std::filesystem::file_size(kPicture);
    const int copies = static_cast<int>((20u << 20) / size) + 1;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("glimvane_bench_pics_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < copies; ++i) {
      files.push_back(dir / ("picture" + std::to_string(i) + ".jpg"));
      std::filesystem::copy_file(kPicture, files.back(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      for (const auto& f : files) scenebuild::AddPictureSlide(show, u"Slide", f);
    });
    std::filesystem::remove_all(dir);
    return bench::SaveScene(bytes, "20mb.zeq");
  }();
  return path;
}

void LoadOnce(const std::filesystem::path& path) {
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  show.reset();
  delete manager;
  CurrentDocResManagerSlot() = nullptr;
}

void LoadScene20MB(benchmark::State& state) {
  RegisterSlideClasses();
  const auto& path = TwentyMegabyteScene();
  std::unique_ptr<gfx::Device> device;
  if (state.range(0) != 0) {
    device = bench::NullDevice(64, 64, true);
  }
  SetResourceDevice(device.get());
  for (auto _ : state) LoadOnce(path);
  SetResourceDevice(nullptr);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
  state.SetLabel(state.range(0) != 0 ? "read + decode (recording device)" : "read only");
}
BENCHMARK(LoadScene20MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo-like scene: one slide, a 2560x1600 picture, a moving camera.
const std::filesystem::path& DemoScene() {
  static const std::filesystem::path scene =
      bench::SaveScene(scenebuild::BuildDemoScene(kPicture), "demo_frame.zeq");
  return scene;
}

// Frames of the demo-like scene at 1920x1080, drawn as the player draws them.
void Frame(benchmark::State& state, gfx::Device& device, bool gl) {
  bench::SceneFrame frame(device, DemoScene(), gl);
  for (auto _ : state) frame.Draw();
}

// The engine's own CPU per frame on the recording device. Argument 0: no trace and no pixel
// work (the engine alone); 1: the trace and the CPU clears of every render target (what the
// tests that read pixels back pay).
void FrameNull1080p(benchmark::State& state) {
  auto device = bench::NullDevice(1920, 1080, state.range(0) != 0, state.range(0) != 0);
  Frame(state, *device, false);
  state.SetLabel(state.range(0) != 0 ? "trace + pixel work" : "engine only");
}
BENCHMARK(FrameNull1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FrameHeadless1080p(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  Frame(state, *device, true);
}
BENCHMARK(FrameHeadless1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The background-only frame of the demo-like scene against one full-screen textured quad (a
// 2048x2048 picture, linear filter, no blending: gfx_bench's FullScreenQuad/2) on the same
// headless device, alternately in one run, each to its glFinish. Counters: the two times in
// milliseconds and their ratio (the goal is 1.3 or less).
void BackgroundFrameToQuad1080p(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  bench::SceneFrame frame(*device, DemoScene(), true);
  bench::FullScreenQuad quad(*device);
  using Clock = std::chrono::steady_clock;
  Clock::duration frameTime{}, quadTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame.Draw();  // to its glFinish
    const auto t1 = Clock::now();
    quad.Draw();
    quadTime += Clock::now() - t1;
    frameTime += t1 - t0;
  }
  const double n = static_cast<double>(state.iterations());
  const double frameMs = std::chrono::duration<double, std::milli>(frameTime).count() / n;
  const double quadMs = std::chrono::duration<double, std::milli>(quadTime).count() / n;
  state.counters["frame_ms"] = frameMs;
  state.counters["quad_ms"] = quadMs;
  state.counters["ratio"] = quadMs > 0 ? frameMs / quadMs : 0;
}
BENCHMARK(BackgroundFrameToQuad1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifndef GLIMVANE_SOURCE_DIR
#define GLIMVANE_SOURCE_DIR "."
#endif

// Bytes of the process heap in use (small blocks and the mapped large ones).
double HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// Bytes of the slides' pictures as the device holds them (every level).
double PictureBytes(VQ_SlideShow_Light& show) {
  double bytes = 0;
  for (auto& slide : show.slides) {
    if (!slide || !slide->content || !slide->content->imageQuad.texture) continue;
    gfx::Texture& t = *slide->content->imageQuad.texture;
    for (uint32_t level = 0; level < t.GetLevelCount(); ++level) {
      gfx::SurfaceDesc d;
      if (t.GetLevelDesc(level, &d) == gfx::Result::Ok)
        bytes += double(d.width) * d.height * gfx::FormatBytes(d.format);
    }
  }
  return bytes;
}

// The engine's own heap with the bundled demo scene loaded and started on the recording device
// (no trace, no pixel work: the device's copies of the pictures and targets are the memory the
// GL driver would hold), against the bytes of the pictures it must hold; then over 100
// switches between the two bundled scenes as the player makes them (the next scene loaded and
// prepared, the previous one freed). Counters in MB: the pictures, the heap after the first
// load, the heap after the last switch and the largest heap between switches; the ratio of the
// first heap to the pictures.
void DemoSceneHeap(benchmark::State& state) {
  RegisterSlideClasses();
  auto device = bench::NullDevice(1920, 1080, false, false);
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({1920, 1080, 1});
  const std::filesystem::path scenes[2] = {GLIMVANE_SOURCE_DIR "/resources/scenes/demo.zeq",
                                           GLIMVANE_SOURCE_DIR "/resources/scenes/demo2.zeq"};
  struct Loaded {
    std::unique_ptr<VQ_SlideShow_Light> show;
    VQ_DocResManager* manager = nullptr;
    void Free() {
      CurrentDocResManagerSlot() = manager;
      show.reset();
      delete manager;
      manager = nullptr;
      CurrentDocResManagerSlot() = nullptr;
      CurrentRenderContextSlot() = nullptr;
    }
  };
  auto load = [&](const std::filesystem::path& path) {
    Loaded l;
    l.show.reset(LoadSceneFile(path));
    l.manager = CurrentDocResManagerSlot();
    l.show->SetRenderContext(new ZQK_RenderContext());
    l.show->PrepareSlides();
    l.show->Update(0.0);
    CurrentDocResManagerSlot() = nullptr;
    return l;
  };
  double pictures = 0, first = 0, last = 0, largest = 0;
  for (auto _ : state) {
    const double base = HeapBytes();
    Loaded current = load(scenes[0]);
    pictures = PictureBytes(*current.show);
    first = HeapBytes() - base;
    largest = first;
    for (int i = 1; i <= 100; ++i) {
      Loaded next = load(scenes[i % 2]);
      largest = std::max(largest, HeapBytes() - base);
      current.Free();
      current = std::move(next);
      last = HeapBytes() - base;
    }
    current.Free();
  }
  SetResourceDevice(nullptr);
  SetOffscreenSizeHint({});
  state.counters["pictures_MB"] = pictures / 1e6;
  state.counters["heap_MB"] = first / 1e6;
  state.counters["after100_MB"] = last / 1e6;
  state.counters["largest_MB"] = largest / 1e6;
  state.counters["ratio"] = pictures > 0 ? first / pictures : 0;
}
BENCHMARK(DemoSceneHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
