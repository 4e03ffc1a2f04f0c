// Device resources: textures with their level surfaces, vertex and index buffers, shaders.
// Every resource is shared by counted references (AddRef/Release, held in gfx::Ptr) and may be
// created and released on any thread. Each buffer and texture level keeps a CPU copy (its
// shadow): a lock hands out that copy, so it always holds what was written before, and the
// unlock sends the written range to the device. A level the device drew into or copied to is
// read back into its shadow by the next lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Types.h"

namespace gfx {

class DeviceCore;

// Intrusive reference count. A count that reaches zero deletes the object. An object created
// with a forwarding owner (a texture's level surface) counts on its owner instead.
class RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  uint32_t AddRef() const;
  uint32_t Release() const;  // returns the count left
  uint32_t RefCount() const;

 protected:
  RefCounted() = default;
  explicit RefCounted(const RefCounted* forward) : forward_(forward) {}
  virtual ~RefCounted() = default;

 private:
  mutable std::atomic<uint32_t> refs_{0};
  const RefCounted* forward_ = nullptr;
};

// Counted reference to a resource; null-able, copyable, thread-safe counting.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* p) : p_(p) {  // NOLINT: implicit, as for a raw interface pointer
    if (p_) p_->AddRef();
  }
  Ptr(const Ptr& o) : Ptr(o.p_) {}
  Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ptr(const Ptr<U>& o) : Ptr(o.Get()) {}
  ~Ptr() { Reset(); }
  Ptr& operator=(const Ptr& o) {  // takes the new reference before dropping the old one
    Ptr copy(o);
    Swap(copy);
    return *this;
  }
  Ptr& operator=(Ptr&& o) noexcept {
    Ptr moved(std::move(o));
    Swap(moved);
    return *this;
  }
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Swap(Ptr& o) noexcept { std::swap(p_, o.p_); }
  // Gives up the reference without releasing it (to a holder that adopts references).
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }
  // Takes over a reference the caller owns (no AddRef).
  static Ptr Adopt(T* p) noexcept {
    Ptr r;
    r.p_ = p;
    return r;
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Ptr& o) const { return p_ == o.p_; }
  bool operator==(const T* o) const { return p_ == o; }

 private:
  T* p_ = nullptr;
};

// Backend-side objects attached to a resource (a GL texture or buffer name, nothing for null).
struct NativeObject {
  virtual ~NativeObject() = default;
};

class Resource : public RefCounted {
 public:
  Pool GetPool() const { return pool_; }
  uint32_t GetUsage() const { return usage_; }
  // A number unique in the process, never reused: backends key caches by it.
  uint64_t Serial() const { return serial_; }
  NativeObject* Native() const { return native_.get(); }
  void SetNative(std::unique_ptr<NativeObject> n) { native_ = std::move(n); }
  DeviceCore& Core() const { return *core_; }

 protected:
  Resource(std::shared_ptr<DeviceCore> core, Pool pool, uint32_t usage, bool counted);
  explicit Resource(const RefCounted* forward) : RefCounted(forward) {}
  ~Resource() override;

 private:
  std::shared_ptr<DeviceCore> core_;
  Pool pool_ = Pool::Managed;
  uint32_t usage_ = 0;
  uint64_t serial_ = 0;
  bool counted_ = false;  // a default-pool resource the application owns (blocks a reset)
  std::unique_ptr<NativeObject> native_;
};

class Texture;

// What a surface's drawing context gives: the level's pixels (A8R8G8B8 or X8R8G8B8 bytes
// B, G, R, A, top row first) to draw into, sent to the device by ReleaseDC.
struct SurfaceDC {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  uint32_t width = 0, height = 0;
};

// One level of a texture (or a stand-alone surface: the back buffer, a depth surface, an
// off-screen surface, which are one-level textures inside). Counts on its texture.
class Surface : public RefCounted {
 public:
  Result GetDesc(SurfaceDesc* desc) const;
  SurfaceDesc Desc() const;
  Result LockRect(LockedRect* out, const Rect* rect, uint32_t flags);
  Result UnlockRect();
  // A drawing context over the whole surface (32-bit colour formats only; not while locked).
  Result GetDC(SurfaceDC* dc);
  Result ReleaseDC(const SurfaceDC& dc);
  Texture& Container() const { return *texture_; }
  uint32_t Level() const { return level_; }

 private:
  friend class Texture;
  Surface(Texture* texture, uint32_t level);
  Texture* texture_;
  uint32_t level_;
};

class Texture : public Resource {
 public:
  struct Level {
    uint32_t width = 0, height = 0, pitch = 0, rows = 0;
    std::vector<uint8_t> shadow;  // zero-filled at creation
    bool deviceNewer = false;     // the device wrote it since the shadow was last read
    int locks = 0;
    bool lockWrites = false;
    Rect dirty;                   // union of written lock rectangles while locked
  };

  ~Texture() override;

  uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }
  Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
  Ptr<Surface> GetSurfaceLevel(uint32_t level);
  // rect null: the whole level. Compressed formats lock whole 4x4 blocks.
  Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags);
  Result UnlockRect(uint32_t level);
  Format GetFormat() const { return format_; }
  uint32_t Width() const { return levels_[0].width; }
  uint32_t Height() const { return levels_[0].height; }
  bool IsRenderTarget() const { return (GetUsage() & kUsageRenderTarget) != 0; }
  bool IsDepthStencil() const { return (GetUsage() & kUsageDepthStencil) != 0; }
  // A hidden texture stands behind a stand-alone surface; its desc reports a surface.
  bool IsStandaloneSurface() const { return standalone_; }

  // Backend and device access to the levels. Callers hold Mutex() while touching a level.
  std::mutex& Mutex() const { return mutex_; }
  Level& LevelData(uint32_t level) { return levels_[level]; }
  const Level& LevelData(uint32_t level) const { return levels_[level]; }
  // Marks levels the device wrote (draws into a target, device copies).
  void MarkDeviceWrite(uint32_t level);
  // Brings a level's shadow up to date (reads back what the device wrote). Needs Mutex().
  void RefreshShadowLocked(uint32_t level);
  // Sends a rectangle of the shadow to the device. Needs Mutex().
  void UploadLocked(uint32_t level, const Rect& rect);

 private:
  friend class DeviceCore;
  Texture(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, uint32_t levels,
          uint32_t usage, Format format, Pool pool, bool standalone, bool counted);
  Format format_;
  bool standalone_;
  std::vector<Level> levels_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  mutable std::mutex mutex_;
};

// Vertex or index data with a CPU shadow.
class Buffer : public Resource {
 public:
  ~Buffer() override;
  // offset/size in bytes; size 0 locks from offset to the end.
  Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  Result Unlock();
  BufferDesc Desc() const { return desc_; }
  uint32_t Size() const { return desc_.size; }
  // Backend access; the shadow is what the device has after the last unlock.
  const uint8_t* ShadowData() const { return shadow_.data(); }
  std::mutex& Mutex() const { return mutex_; }
  // Index buffers: the largest index any lock has written so far (an upper bound of what the
  // buffer holds; 0 for a new buffer, whose bytes are zero). Draws check it before they scan.
  // While the buffer is locked its bytes may be anything: then the largest possible value.
  uint32_t LargestIndex() const {
    std::lock_guard lock(mutex_);
    return locks_ > 0 ? UINT32_MAX : largestIndex_;
  }

 protected:
  Buffer(std::shared_ptr<DeviceCore> core, const BufferDesc& desc);

 private:
  BufferDesc desc_;
  std::vector<uint8_t> shadow_;
  int locks_ = 0;
  bool lockWrites_ = false;
  uint32_t dirtyBegin_ = 0, dirtyEnd_ = 0;
  uint32_t largestIndex_ = 0;
  mutable std::mutex mutex_;
};

class VertexBuffer : public Buffer {
 public:
  uint32_t GetFVF() const { return Desc().fvf; }

 private:
  friend class DeviceCore;
  using Buffer::Buffer;
};

class IndexBuffer : public Buffer {
 public:
  Format GetFormat() const { return Desc().format; }

 private:
  friend class DeviceCore;
  using Buffer::Buffer;
};

// GLSL program source for the programmable path (the effect layer builds these). The device
// adds its prelude and vertex epilogue; see docs/gfx.md for the names the code may use. An
// empty vertex source means: the fixed-function vertex stage feeds the fragment code.
struct ShaderSource {
  std::string vertex;
  std::string fragment;
  std::string name;  // for logs and traces
};

class Shader : public Resource {
 public:
  const ShaderSource& Source() const { return source_; }
  // The last compile or link error, empty while none was seen.
  std::string Error() const;
  void SetError(std::string e);

 private:
  friend class DeviceCore;
  Shader(std::shared_ptr<DeviceCore> core, ShaderSource source);
  ShaderSource source_;
  mutable std::mutex mutex_;
  std::string error_;
};

}  // namespace gfx
