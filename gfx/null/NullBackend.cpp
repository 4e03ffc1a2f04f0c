// The recording backend: keeps no device objects (the level shadows are the pixels), clears
// render targets on the CPU so that tests can read them (unless its options turn pixel work
// off), and leaves drawing to the trace.
#include <algorithm>

#include "gfx/Device.h"
#include "gfx/SurfaceCopy.h"

namespace gfx {
namespace {

class NullBackend final : public Backend {
 public:
  explicit NullBackend(const NullOptions& o) : options_(o) {}
  const char* Name() const override { return "null"; }

  Caps GetCaps() const override {
    Caps c;
    c.maxTextureWidth = c.maxTextureHeight = options_.maxTextureSize;
    c.maxTextureBlendStages = kMaxStages;
    c.maxSimultaneousTextures = kMaxStages;
    c.maxUserClipPlanes = kMaxClipPlanes;
    c.maxActiveLights = kMaxActiveLights;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxStreams = 1;
    c.textureOpCaps = 0x03FFFFFF;
    c.maxAnisotropy = 1;
    c.numSimultaneousRTs = kMaxRenderTargets;
    return c;
  }

  bool SupportsFormat(Format f, uint32_t usage, ResourceType) const override {
    if (f == Format::V8U8 && options_.refuseV8U8) return false;
    if (usage & kUsageRenderTarget)
      return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::A8;
    return FormatBytes(f) != 0;
  }

  std::unique_ptr<NativeObject> CreateTexture(Texture&) override { return nullptr; }
  void UploadLevel(Texture&, uint32_t, const Rect&) override {}
  void ReadLevel(Texture&, uint32_t) override {}
  std::unique_ptr<NativeObject> CreateBuffer(Buffer&) override { return nullptr; }
  void UploadBuffer(Buffer&, uint32_t, uint32_t) override {}
  std::unique_ptr<NativeObject> CreateShader(Shader&) override { return nullptr; }

  void Clear(const ContextState& s, uint32_t count, const Rect* rects, uint32_t flags,
             Color color, float, uint32_t) override {
    if (!(flags & kClearTarget) || !options_.pixels) return;
    const Viewport& vp = s.viewport;
    const Rect view{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y),
                    static_cast<int32_t>(vp.x + vp.width), static_cast<int32_t>(vp.y + vp.height)};
    for (const auto& rt : s.renderTargets) {
      if (!rt) continue;
      Texture& t = rt->Container();
      std::lock_guard lock(t.Mutex());
      Texture::Level& l = t.LevelData(rt->Level());
      PixelView v{t.GetFormat(), l.shadow.data(), l.pitch, l.width, l.height};
      auto fill = [&](Rect r) {
        r = {std::max(r.left, view.left), std::max(r.top, view.top),
             std::min(r.right, view.right), std::min(r.bottom, view.bottom)};
        if (r.left < r.right && r.top < r.bottom) FillPixels(v, r, color);
      };
      if (count == 0) {
        fill(view);
      } else {
        for (uint32_t i = 0; i < count; ++i) fill(rects[i]);
      }
    }
  }

  void Draw(const ContextState&, const DrawCall&) override {}
  // Without pixel work a copy is done as soon as asked; with it the device copies the shadows.
  bool CopySurface(Surface&, const Rect&, Surface&, const Rect&, bool) override {
    return !options_.pixels;
  }
  Result Present() override { return Result::Ok; }
  std::shared_ptr<FenceObject> InsertFence() override { return std::make_shared<FenceObject>(); }

 private:
  NullOptions options_;
};

}  // namespace

std::unique_ptr<Device> Device::CreateNull(const PresentParams& params,
                                           const NullOptions& options) {
  DeviceOptions d;
  d.trace = options.trace;
  d.refuseResetWithDefaultPool = options.refuseResetWithDefaultPool;
  return std::make_unique<Device>(std::make_unique<NullBackend>(options), params, d);
}

}  // namespace gfx
