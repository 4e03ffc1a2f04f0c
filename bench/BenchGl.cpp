/*
 * Builds the devices, loads the scenes and times the draws that the scene benchmarks share. The
 * resource device, the current manager and the current render context live in slots outside these
 * objects, so set-up fills the slots before scene code runs and teardown empties them after the
 * scene objects are gone. Teardown writes null and does not restore earlier values, so two rigs or
 * frames must not overlap. GL timings end in glFinish, which makes the clock cover the GPU's work
 * and not just the queuing of commands.
 */
#include "bench/BenchGl.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "scene/registry/StartupObjects.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace bench {

std::string BlackPicture() { return std::string(GLIMVANE_SOURCE_DIR) + "/resources/scenes/black.png"; }

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// SkipWithError only marks the run as skipped and does not leave the benchmark function, so the
// caller must test for null and return.
std::unique_ptr<gfx::Device> HeadlessDevice(benchmark::State& state, uint32_t width,
                                            uint32_t height) {
  auto context = gfx::gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  gfx::PresentParams p;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  return gfx::gl::CreateDevice(context, p);
}

std::unique_ptr<gfx::Device> NullDevice(uint32_t width, uint32_t height, bool trace, bool pixels) {
  gfx::PresentParams p;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  gfx::NullOptions options;
  options.trace = trace;
  options.pixels = pixels;
  return gfx::Device::CreateNull(p, options);
}

// The slots are filled before the light creates its device objects, so that the device, manager
// and context are already current at that point.
ObjectRig::ObjectRig(std::unique_ptr<gfx::Device> d) : device(std::move(d)) {
  RegisterAllSceneClasses();
  SetResourceDevice(device.get());
  CurrentDocResManagerSlot() = &manager;
  CurrentRenderContextSlot() = &context;
  manager.SceneFrame().width = 1920;
  manager.SceneFrame().height = 1080;
  light = std::make_unique<VQ_2D_Light>();
  light->CreateDeviceObjects();
}

// The light goes first, while its device and the slots are still in place. The members are
// destroyed after this body in reverse order, so the device outlives the context and the manager.
ObjectRig::~ObjectRig() {
  light.reset();
  CurrentRenderContextSlot() = nullptr;
  CurrentDocResManagerSlot() = nullptr;
  SetResourceDevice(nullptr);
}

// The process id keeps parallel runs apart, but a second call with the same name in one process
// overwrites the first file. The stream is a temporary that closes at the end of its statement, so
// the file can be read once the path is returned.
std::filesystem::path SaveScene(const std::vector<uint8_t>& bytes, const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_bench_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

SceneFrame::SceneFrame(gfx::Device& device, const std::filesystem::path& scene, bool gl,
                       uint32_t lightMapWidth, uint32_t lightMapHeight)
    : device_(device), gl_(gl) {
  RegisterAllSceneClasses();
  SetResourceDevice(&device);
  SetOffscreenSizeHint({static_cast<int>(lightMapWidth), static_cast<int>(lightMapHeight), 1});
  // Held by a unique_ptr until the show takes it, so a throw from the loader frees the context.
  auto context = std::make_unique<ZQK_RenderContext>();
  context->picturePosition = 2;
  show_.reset(LoadSceneFile(scene));
  // Read only after loading, when the slot holds the manager in use for this scene; the destructor
  // deletes it.
  manager_ = CurrentDocResManagerSlot();
  show_->SetRenderContext(context.release());
  show_->PrepareSlides();
  show_->Update(0.0);
}

SceneFrame::~SceneFrame() {
  // The show is destroyed before the manager, and both before the resource device is unset.
  show_.reset();
  delete manager_;
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
  SetOffscreenSizeHint({});
}

void SceneFrame::Draw() {
  // Time moves before the update, so the first frame after construction shows 1/60 s, not 0, which
  // the constructor has already updated to.
  t_ += 1.0 / 60.0;
  show_->Update(t_);
  device_.BeginScene();
  device_.Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
  show_->Render(false);
  device_.EndScene();
  device_.Present();
  if (gl_) {
    glFinish();
  } else if (device_.Tracing()) {
    // Without this the trace would grow with each frame and weigh on long runs.
    device_.GetTrace().Clear();
  }
}

// Counts from the current scene time: Run(3.0) on a new frame draws about 180 frames, and a time
// already reached draws none.
void SceneFrame::Run(double seconds) {
  while (t_ < seconds) Draw();
}

namespace {

// The yardstick's quad: a 2048 x 2048 grey picture over 1920 x 1080 (position with rhw,
// diffuse, one texture: FVF 0x144).
struct YardstickVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
// The texture coordinates cover just the part of the picture that matches the screen, 1920 / 2048
// = 0.9375 across and about 0.527 down, so one texel falls on one pixel.
constexpr float kQuadW = 1920, kQuadH = 1080, kQuadU = 1920 / 2048.f, kQuadV = 1080 / 2048.f;
constexpr YardstickVertex kYardstick[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                           {kQuadW, 0, 0, 1, 0xFFFFFFFF, kQuadU, 0},
                                           {0, kQuadH, 0, 1, 0xFFFFFFFF, 0, kQuadV},
                                           {kQuadW, kQuadH, 0, 1, 0xFFFFFFFF, kQuadU, kQuadV}};

// Fills by pitch and not by 2048 * 4, as a locked row may be wider than its pixels. Alpha becomes
// 0x80 as well as the colours.
gfx::Ptr<gfx::Texture> YardstickPicture(gfx::Device& device) {
  gfx::Ptr<gfx::Texture> texture =
      device.CreateTexture(2048, 2048, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  gfx::LockedRect locked;
  texture->LockRect(0, &locked, nullptr, 0);
  std::memset(locked.bits, 0x80, static_cast<size_t>(locked.pitch) * 2048);
  texture->UnlockRect(0);
  return texture;
}

}  // namespace

FullScreenQuad::FullScreenQuad(gfx::Device& device)
    : device_(device), texture_(YardstickPicture(device)) {}

// Sets its states on every call, because a scene frame drawn in between may leave others behind.
void FullScreenQuad::Draw() {
  device_.SetRenderState(gfx::RenderState::Lighting, 0);
  device_.SetRenderState(gfx::RenderState::ZEnable, 0);
  device_.SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  device_.SetSamplerState(0, gfx::SamplerState::MinFilter, 2);
  device_.SetSamplerState(0, gfx::SamplerState::MagFilter, 2);
  device_.SetTexture(0, texture_.Get());
  device_.SetFVF(0x144);
  device_.BeginScene();
  device_.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, kYardstick, sizeof kYardstick[0]);
  device_.EndScene();
  device_.Present();
  glFinish();
}

// The first glFinish drains earlier work so that it is not charged to the quads. Finishing after
// each draw keeps them from overlapping, so 50 draws in 0.1 s give 0.002 s each. `frames` must be
// above zero.
double FullScreenQuadSeconds(gfx::Device& device, int frames) {
  gfx::Ptr<gfx::Texture> texture = YardstickPicture(device);
  device.SetRenderState(gfx::RenderState::Lighting, 0);
  device.SetRenderState(gfx::RenderState::ZEnable, 0);
  device.SetTexture(0, texture.Get());
  device.SetFVF(0x144);
  glFinish();
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, kYardstick, sizeof kYardstick[0]);
    glFinish();
  }
  // Unbinds the picture before the local reference to it ends.
  device.SetTexture(0, nullptr);
  return Seconds(start) / frames;
}

// The resource device and the size hint must be set beforehand, as ObjectDrawGl does. Only a
// VQ_Error is turned into a skipped benchmark; other exceptions pass through.
std::unique_ptr<VQ_SlideShow_Light> LoadBenchScene(benchmark::State& state,
                                                   const std::vector<uint8_t>& bytes) {
  RegisterAllSceneClasses();
  std::unique_ptr<VQ_SlideShow_Light> show;
  try {
    const auto path = std::filesystem::temp_directory_path() /
                      ("glimvane_bench_" + std::to_string(::getpid()) + ".zeq");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    show.reset(LoadSceneFile(path));
    std::filesystem::remove(path);
  } catch (const VQ_Error& e) {
    state.SkipWithError(e.Describe().c_str());
    return nullptr;
  }
  show->SetRenderContext(new ZQK_RenderContext());
  show->PrepareSlides();
  show->Update(0.0f);
  return show;
}

// `make` runs while the scene is being written, so the object timed is the one read back from the
// file, not the one `make` returned.
void ObjectDrawGl(benchmark::State& state, const std::string& picture,
                  const std::function<VQ_ABObj_Constructor*()>& make) {
  auto context = gfx::gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return;
  }
  gfx::PresentParams params;
  params.backBufferWidth = 1920;
  params.backBufferHeight = 1080;
  std::unique_ptr<gfx::Device> device = gfx::gl::CreateDevice(context, params);
  std::vector<uint8_t> bytes;
  try {
    bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", picture);
      slide->mode = 1;
      scenebuild::AddObject(*slide, make());
    });
  } catch (const VQ_Error& e) {
    state.SkipWithError(e.Describe().c_str());
    return;
  }
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({1920, 1080, 1});
  {
    std::unique_ptr<VQ_SlideShow_Light> show = LoadBenchScene(state, bytes);
    // Takes ownership of the manager even when the load gave no show, so both paths free it below.
    std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
    if (show) {
      device->BeginScene();
      show->Render(false);  // the views the pass draws with
      device->EndScene();
      VQ_SlideContainer& slide = *show->slides.front();
      ZQK_RenderObj& object = *slide.runObjects.front();
      VQ_2D_Light* light = slide.content.Get();
      const double quad = FullScreenQuadSeconds(*device, 50);
      double total = 0;
      // An object outside the light map draws through Render (particle systems draw only
      // there); a light-map object's pass is timed alone, without the switch into the map.
      const bool lightMap = object.DrawsToLightMap() != 0;
      // Declared outside the loop, so a change Render makes through the pointer carries into the
      // next iteration.
      int chain = 1 << 30;
      for (auto _ : state) {
        const auto start = Clock::now();
        device->BeginScene();
        if (lightMap) {
          object.Draw(light);
        } else {
          object.Render(light, &chain);
        }
        device->EndScene();
        glFinish();
        const double took = Seconds(start);
        total += took;
        // Google Benchmark uses this time only for benchmarks registered with UseManualTime; the
        // ratio below does not depend on it.
        state.SetIterationTime(took);
      }
      // Mean draw time over quad time: 0.3 s in 100 iterations is 0.003 s, and against a quad of
      // 0.002 s the ratio is 1.5.
      state.counters["ratio"] = total / static_cast<double>(state.iterations()) / quad;
    }
    // Show first, then manager, then the slot, which would otherwise keep pointing at the deleted
    // manager.
    show.reset();
    manager.reset();
    CurrentDocResManagerSlot() = nullptr;
  }
  SetResourceDevice(nullptr);
}

}  // namespace bench
