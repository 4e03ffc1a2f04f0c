// The headless renderer (see SceneRender.h).
#include "tools/zeqrender/SceneRender.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"

namespace zeqrender {
namespace {

constexpr double kStep = 1.0 / 60.0;

// The scene and its manager for one render; the manager goes last, while it is current.
struct LoadedScene {
  explicit LoadedScene(VQ_DocResManager* before) : before_(before) {}
  ~LoadedScene() {
    CurrentDocResManagerSlot() = manager.get();
    show.reset();
    manager.reset();
    CurrentDocResManagerSlot() = before_;
  }
  std::unique_ptr<VQ_SlideShow_Light> show;
  std::unique_ptr<VQ_DocResManager> manager;

 private:
  VQ_DocResManager* before_;
};

// Restores the thread's slots and the resource device when the render ends.
class ScopedSlots {
 public:
  explicit ScopedSlots(gfx::Device& device)
      : context_(CurrentRenderContextSlot()),
        device_(GetResourceDevice()) {
    SetResourceDevice(&device);
  }
  ~ScopedSlots() {
    CurrentRenderContextSlot() = context_;
    SetResourceDevice(device_);
  }
 private:
  ZQK_RenderContext* context_;
  gfx::Device* device_;
};

Picture Render(gfx::Device& device, const Options& options,
               const std::function<VQ_SlideShow_Light*()>& load) {
  RegisterAllSceneClasses();
  base::SRand(1);  // every render of a scene draws the same random numbers
  ScopedSlots slots(device);
  SetOffscreenSizeHint({static_cast<int>(options.width), static_cast<int>(options.height), 1});
  auto context = std::make_unique<ZQK_RenderContext>();
  context->picturePosition = options.picturePosition;
  LoadedScene scene(CurrentDocResManagerSlot());
  scene.show.reset(load());
  scene.manager.reset(CurrentDocResManagerSlot());
  scene.show->SetRenderContext(context.release());
  scene.show->PrepareSlides();
  scene.show->Update(0.0);
  if (ZQK_RenderContext* current = CurrentRenderContextSlot()) current->SetWorldZoom(1.0f, 0.0f, 0.0f);
  double t = 0.0;
  for (double step = kStep; step <= options.time + 1e-9; step += kStep) scene.show->Update(t = step);
  for (int frame = 1; frame <= options.frames || frame == 1; ++frame) {
    if (frame > 1) scene.show->Update(t += kStep);
    device.BeginScene();
    device.Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    scene.show->Render(false);
    device.EndScene();
  }
  return ReadBackBuffer(device);
}

}  // namespace

Picture RenderScene(gfx::Device& device, const std::filesystem::path& scene,
                    const Options& options) {
  return Render(device, options, [&] { return LoadSceneFile(scene); });
}

Picture RenderBuiltInScene(gfx::Device& device, const Options& options) {
  return Render(device, options, [] { return LoadSceneResource(kBuiltInSceneId); });
}

Picture ReadBackBuffer(gfx::Device& device) {
  Picture picture;
  gfx::Ptr<gfx::Surface> back = device.GetBackBuffer();
  if (!back) return picture;
  const gfx::SurfaceDesc d = back->Desc();
  gfx::LockedRect locked;
  if (gfx::Failed(back->LockRect(&locked, nullptr, gfx::kLockReadOnly))) return picture;
  picture.width = d.width;
  picture.height = d.height;
  picture.rgba.resize(static_cast<size_t>(d.width) * d.height * 4);
  for (uint32_t y = 0; y < d.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
    for (uint32_t x = 0; x < d.width; ++x) {
      const uint8_t* p = row + x * 4;  // B, G, R, A
      uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * d.width + x) * 4];
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = 255;
    }
  }
  back->UnlockRect();
  return picture;
}

bool WritePng(const std::filesystem::path& path, const Picture& picture) {
  if (picture.width == 0 || picture.height == 0) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGBA;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  const std::string w = text.substr(0, x), h = text.substr(x + 1);
  for (char c : w + h)
    if (c < '0' || c > '9') return false;
  if (w.size() > 5 || h.size() > 5) return false;
  const unsigned long wv = std::strtoul(w.c_str(), nullptr, 10);
  const unsigned long hv = std::strtoul(h.c_str(), nullptr, 10);
  if (wv == 0 || hv == 0 || wv > 16384 || hv > 16384) return false;
  width = static_cast<uint32_t>(wv);
  height = static_cast<uint32_t>(hv);
  return true;
}

}  // namespace zeqrender
