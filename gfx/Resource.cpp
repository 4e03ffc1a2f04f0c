// Reference counts, level shadows and lock bookkeeping of device resources (see Resource.h).
#include "gfx/Resource.h"

#include <algorithm>
#include <cstring>

#include "gfx/Device.h"
#include "gfx/Log.h"

namespace gfx {
namespace {
std::atomic<uint64_t> gNextSerial{1};

Rect Union(const Rect& a, const Rect& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}
}  // namespace

uint32_t RefCounted::AddRef() const {
  if (forward_) return forward_->AddRef();
  return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t RefCounted::Release() const {
  if (forward_) return forward_->Release();
  const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

uint32_t RefCounted::RefCount() const {
  if (forward_) return forward_->RefCount();
  return refs_.load(std::memory_order_relaxed);
}

Resource::Resource(std::shared_ptr<DeviceCore> core, Pool pool, uint32_t usage, bool counted)
    : core_(std::move(core)),
      pool_(pool),
      usage_(usage),
      serial_(gNextSerial.fetch_add(1)),
      counted_(counted && pool == Pool::Default) {
  if (counted_) core_->liveDefaultPool.fetch_add(1);
}

Resource::~Resource() {
  native_.reset();  // backend objects go before the core they may need
  if (counted_) core_->liveDefaultPool.fetch_sub(1);
}

// --- Surface ---

Surface::Surface(Texture* texture, uint32_t level)
    : RefCounted(texture), texture_(texture), level_(level) {}

SurfaceDesc Surface::Desc() const {
  SurfaceDesc d;
  texture_->GetLevelDesc(level_, &d);
  d.type = ResourceType::Surface;
  return d;
}

Result Surface::GetDesc(SurfaceDesc* desc) const {
  if (!desc) return Result::InvalidCall;
  *desc = Desc();
  return Result::Ok;
}

Result Surface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
  return texture_->LockRect(level_, out, rect, flags);
}

Result Surface::UnlockRect() { return texture_->UnlockRect(level_); }

Result Surface::GetDC(SurfaceDC* dc) {
  if (!dc) return Result::InvalidCall;
  const Format f = texture_->GetFormat();
  if (f != Format::A8R8G8B8 && f != Format::X8R8G8B8) return Result::InvalidCall;
  {
    std::lock_guard lock(texture_->Mutex());
    if (texture_->LevelData(level_).locks != 0) return Result::InvalidCall;
  }
  LockedRect lr;
  const Result r = LockRect(&lr, nullptr, 0);
  if (Failed(r)) return r;
  const SurfaceDesc d = Desc();
  *dc = SurfaceDC{static_cast<uint8_t*>(lr.bits), lr.pitch, d.width, d.height};
  return Result::Ok;
}

Result Surface::ReleaseDC(const SurfaceDC& dc) {
  if (!dc.bits) return Result::InvalidCall;
  return UnlockRect();
}

// --- Texture ---

Texture::Texture(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height,
                 uint32_t levels, uint32_t usage, Format format, Pool pool, bool standalone,
                 bool counted)
    : Resource(std::move(core), pool, usage, counted), format_(format), standalone_(standalone) {
  uint32_t w = width, h = height;
  for (uint32_t i = 0; i < levels; ++i) {
    Level l;
    l.width = w;
    l.height = h;
    l.pitch = FormatPitch(format, w);
    l.rows = FormatRows(format, h);
    l.shadow.assign(static_cast<size_t>(l.pitch) * l.rows, 0);
    levels_.push_back(std::move(l));
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  for (uint32_t i = 0; i < levels; ++i) surfaces_.emplace_back(new Surface(this, i));
}

Texture::~Texture() = default;

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const {
  if (!desc || level >= levels_.size()) return Result::InvalidCall;
  desc->format = format_;
  desc->type = standalone_ ? ResourceType::Surface : ResourceType::Texture;
  desc->usage = GetUsage();
  desc->pool = GetPool();
  desc->width = levels_[level].width;
  desc->height = levels_[level].height;
  return Result::Ok;
}

Ptr<Surface> Texture::GetSurfaceLevel(uint32_t level) {
  if (level >= surfaces_.size()) return nullptr;
  return Ptr<Surface>(surfaces_[level].get());
}

void Texture::MarkDeviceWrite(uint32_t level) {
  std::lock_guard lock(mutex_);
  if (level < levels_.size()) levels_[level].deviceNewer = true;
}

void Texture::RefreshShadowLocked(uint32_t level) {
  Level& l = levels_[level];
  if (!l.deviceNewer) return;
  l.deviceNewer = false;
  l.shadow.resize(static_cast<size_t>(l.pitch) * l.rows);  // back after a drop
  Core().GetBackend().ReadLevel(*this, level);
}

void Texture::UploadLocked(uint32_t level, const Rect& rect) {
  Core().GetBackend().UploadLevel(*this, level, rect);
}

Result Texture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
  if (!out || level >= levels_.size()) return Result::InvalidCall;
  std::lock_guard lock(mutex_);
  Level& l = levels_[level];
  Rect r{0, 0, static_cast<int32_t>(l.width), static_cast<int32_t>(l.height)};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom) {
      Log("LockRect: rectangle outside the level");
      return Result::InvalidCall;
    }
    r = *rect;
  }
  if (IsCompressed(format_)) {  // whole blocks
    r.left &= ~3;
    r.top &= ~3;
    r.right = std::min<int32_t>((r.right + 3) & ~3, static_cast<int32_t>((l.width + 3) & ~3u));
    r.bottom =
        std::min<int32_t>((r.bottom + 3) & ~3, static_cast<int32_t>((l.height + 3) & ~3u));
  }
  if (l.locks == 0) RefreshShadowLocked(level);
  ++l.locks;
  if (!(flags & kLockReadOnly)) {
    l.lockWrites = true;
    l.dirty = Union(l.dirty, r);
  }
  out->pitch = static_cast<int32_t>(l.pitch);
  size_t offset;
  if (IsCompressed(format_)) {
    offset = static_cast<size_t>(r.top / 4) * l.pitch +
             static_cast<size_t>(r.left / 4) * FormatBytes(format_);
  } else {
    offset = static_cast<size_t>(r.top) * l.pitch +
             static_cast<size_t>(r.left) * FormatBytes(format_);
  }
  out->bits = l.shadow.data() + offset;
  return Result::Ok;
}

Result Texture::UnlockRect(uint32_t level) {
  if (level >= levels_.size()) return Result::InvalidCall;
  std::lock_guard lock(mutex_);
  Level& l = levels_[level];
  if (l.locks == 0) return Result::InvalidCall;
  if (--l.locks == 0 && l.lockWrites) {
    Rect r = l.dirty;
    r.right = std::min<int32_t>(r.right, static_cast<int32_t>(l.width));
    r.bottom = std::min<int32_t>(r.bottom, static_cast<int32_t>(l.height));
    l.lockWrites = false;
    l.dirty = Rect{};
    UploadLocked(level, r);
    // A managed picture written whole (a texture being filled) lives on the device from now
    // on: its copy here goes, and a later lock reads it back. Half of a scene's picture
    // memory is saved; textures locked again and again (dynamic ones, partial updates) keep
    // theirs.
    const bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(l.width) &&
                       r.bottom == static_cast<int32_t>(l.height);
    if (whole && GetPool() == Pool::Managed && (GetUsage() & kUsageDynamic) == 0 &&
        Core().GetBackend().KeepsLevels(*this)) {
      l.shadow = std::vector<uint8_t>();
      l.deviceNewer = true;
    }
  }
  return Result::Ok;
}

// --- Buffer ---

Buffer::Buffer(std::shared_ptr<DeviceCore> core, const BufferDesc& desc)
    : Resource(std::move(core), desc.pool, desc.usage, true), desc_(desc),
      shadow_(desc.size, 0) {}

Buffer::~Buffer() = default;

Result Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data) return Result::InvalidCall;
  if (offset > desc_.size || (size != 0 && size > desc_.size - offset)) {
    Log("Lock: range " + std::to_string(offset) + "+" + std::to_string(size) +
        " outside a buffer of " + std::to_string(desc_.size) + " bytes");
    *data = nullptr;
    return Result::InvalidCall;
  }
  if (size == 0) size = desc_.size - offset;
  std::lock_guard lock(mutex_);
  ++locks_;
  if (!(flags & kLockReadOnly) && size > 0) {
    if (!lockWrites_) {
      dirtyBegin_ = offset;
      dirtyEnd_ = offset + size;
    } else {
      dirtyBegin_ = std::min(dirtyBegin_, offset);
      dirtyEnd_ = std::max(dirtyEnd_, offset + size);
    }
    lockWrites_ = true;
  }
  *data = shadow_.data() + offset;
  return Result::Ok;
}

Result Buffer::Unlock() {
  std::lock_guard lock(mutex_);
  if (locks_ == 0) return Result::InvalidCall;
  if (--locks_ == 0 && lockWrites_) {
    lockWrites_ = false;
    if (desc_.format == Format::Index16 || desc_.format == Format::Index32) {
      // The indices the locks wrote, whole ones only (a lock may start inside an index).
      const uint32_t size = desc_.format == Format::Index32 ? 4 : 2;
      const uint32_t end = std::min<uint32_t>((dirtyEnd_ + size - 1) / size * size, desc_.size);
      for (uint32_t at = dirtyBegin_ / size * size; at + size <= end; at += size) {
        uint32_t v = 0;
        std::memcpy(&v, shadow_.data() + at, size);  // little-endian: the low bytes
        largestIndex_ = std::max(largestIndex_, v);
      }
    }
    Core().GetBackend().UploadBuffer(*this, dirtyBegin_, dirtyEnd_ - dirtyBegin_);
  }
  return Result::Ok;
}

// --- Shader ---

Shader::Shader(std::shared_ptr<DeviceCore> core, ShaderSource source)
    : Resource(std::move(core), Pool::Managed, 0, false), source_(std::move(source)) {}

std::string Shader::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void Shader::SetError(std::string e) {
  std::lock_guard lock(mutex_);
  error_ = std::move(e);
}

}  // namespace gfx
