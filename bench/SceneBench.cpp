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

std::filesystem::path SaveScene(const std::vector<uint8_t>& bytes, const char* name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_bench_" + std::to_string(::getpid()) + name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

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
    return SaveScene(bytes, "_20mb.zeq");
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
    gfx::PresentParams p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    device = gfx::Device::CreateNull(p);
  }
  SetResourceDevice(device.get());
  for (auto _ : state) LoadOnce(path);
  SetResourceDevice(nullptr);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
  state.SetLabel(state.range(0) != 0 ? "read + decode (recording device)" : "read only");
}
BENCHMARK(LoadScene20MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo-like scene (one slide, a 2560x1600 picture, a moving camera) loaded and started on
// a device at 1920x1080, drawn as the player draws a frame.
class DemoFrame {
 public:
  explicit DemoFrame(gfx::Device& device) : device_(device) {
    RegisterSlideClasses();
    static const std::filesystem::path scene =
        SaveScene(scenebuild::BuildDemoScene(kPicture), "_frame.zeq");
    SetResourceDevice(&device);
    SetOffscreenSizeHint({1920, 1080, 1});
    auto context = std::make_unique<ZQK_RenderContext>();
    context->picturePosition = 2;
    show_.reset(LoadSceneFile(scene));
    manager_ = CurrentDocResManagerSlot();
    show_->SetRenderContext(context.release());
    show_->PrepareSlides();
    show_->Update(0.0);
  }
  ~DemoFrame() {
    show_.reset();
    delete manager_;
    CurrentDocResManagerSlot() = nullptr;
    CurrentRenderContextSlot() = nullptr;
    SetResourceDevice(nullptr);
  }
  void Draw() {
    t_ += 1.0 / 60.0;
    show_->Update(t_);
    device_.BeginScene();
    device_.Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    show_->Render(false);
    device_.EndScene();
    device_.Present();
  }

 private:
  gfx::Device& device_;
  std::unique_ptr<VQ_SlideShow_Light> show_;
  VQ_DocResManager* manager_ = nullptr;
  double t_ = 0.0;
};

void Frame(benchmark::State& state, gfx::Device& device, bool gl) {
  DemoFrame frame(device);
  for (auto _ : state) {
    frame.Draw();
    if (gl) glFinish();
    if (!gl && device.Tracing()) device.GetTrace().Clear();
  }
}

// The engine's own CPU per frame on the recording device. Argument 0: no trace and no pixel
// work (the engine alone); 1: the trace and the CPU clears of every render target (what the
// tests that read pixels back pay).
void FrameNull1080p(benchmark::State& state) {
  gfx::PresentParams p;
  p.backBufferWidth = 1920;
  p.backBufferHeight = 1080;
  gfx::NullOptions options;
  options.trace = state.range(0) != 0;
  options.pixels = state.range(0) != 0;
  auto device = gfx::Device::CreateNull(p, options);
  Frame(state, *device, false);
  state.SetLabel(state.range(0) != 0 ? "trace + pixel work" : "engine only");
}
BENCHMARK(FrameNull1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

std::unique_ptr<gfx::Device> HeadlessDevice1080p(benchmark::State& state) {
  auto context = gfx::gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  gfx::PresentParams p;
  p.backBufferWidth = 1920;
  p.backBufferHeight = 1080;
  return gfx::gl::CreateDevice(context, p);
}

void FrameHeadless1080p(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = HeadlessDevice1080p(state);
  if (!device) return;
  Frame(state, *device, true);
}
BENCHMARK(FrameHeadless1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The background-only frame of the demo-like scene against one full-screen textured quad (a
// 2048x2048 picture, linear filter, no blending: gfx_bench's FullScreenQuad/2) on the same
// headless device, alternately in one run, each to its glFinish. Counters: the two times in
// milliseconds and their ratio (the goal is 1.3 or less).
void BackgroundFrameToQuad1080p(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = HeadlessDevice1080p(state);
  if (!device) return;
  gfx::Ptr<gfx::Texture> texture =
      device->CreateTexture(2048, 2048, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  gfx::LockedRect locked;
  texture->LockRect(0, &locked, nullptr, 0);
  std::memset(locked.bits, 0x80, static_cast<size_t>(locked.pitch) * 2048);
  texture->UnlockRect(0);
  struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
  };
  const float w = 1920, h = 1080, u = 1920 / 2048.f, v = 1080 / 2048.f;
  const Vertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 1, 0xFFFFFFFF, u, 0},
                          {0, h, 0, 1, 0xFFFFFFFF, 0, v}, {w, h, 0, 1, 0xFFFFFFFF, u, v}};
  DemoFrame frame(*device);
  using Clock = std::chrono::steady_clock;
  Clock::duration frameTime{}, quadTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame.Draw();
    glFinish();
    const auto t1 = Clock::now();
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, 2);
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, 2);
    device->SetTexture(0, texture.Get());
    device->SetFVF(0x144);
    device->BeginScene();
    device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
    device->EndScene();
    device->Present();
    glFinish();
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
  gfx::PresentParams p;
  p.backBufferWidth = 1920;
  p.backBufferHeight = 1080;
  gfx::NullOptions options;
  options.trace = false;
  options.pixels = false;
  auto device = gfx::Device::CreateNull(p, options);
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
