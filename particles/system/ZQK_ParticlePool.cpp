// The particle pool's size classes and slabs.
#include "particles/system/ZQK_ParticlePool.h"

#include <algorithm>
#include <string>

#include "gfx/Log.h"

namespace {
constexpr size_t kMaxSlabItems = 16384;
}

void* ZQK_ParticlePool::Allocate(size_t bytes) {
  ++livePieces_;
  if (bytes == 0) bytes = 1;
  if (bytes > kLargestClass) {
    ++heapRequests_;
    return ::operator new(bytes);
  }
  // Classes step by 16 bytes: 1 to 16 bytes give index 0, 17 gives index 1 with pieces of 32, and
  // 1024 gives 63, the last class.
  const size_t index = (bytes - 1) / kGranule;
  SizeClass& c = classes_[index];
  if (c.free == nullptr) {
    const size_t pieceBytes = (index + 1) * kGranule;
    const size_t items = c.nextSlabItems;
    c.nextSlabItems = std::min(items * 2, kMaxSlabItems);
    slabs_.push_back(std::make_unique<std::byte[]>(items * pieceBytes));
    std::byte* slab = slabs_.back().get();
    // Linking from the last piece to the first leaves the lowest address at the head, so a fresh
    // slab is handed out in ascending order.
    for (size_t i = items; i-- > 0;) {
      auto* piece = reinterpret_cast<FreePiece*>(slab + i * pieceBytes);
      piece->next = c.free;
      c.free = piece;
    }
  }
  FreePiece* piece = c.free;
  c.free = piece->next;
  return piece;
}

// The class is worked out again from `bytes`, as no size is stored with the piece, so callers must
// pass the size they gave Allocate.
void ZQK_ParticlePool::Free(void* memory, size_t bytes) {
  if (memory == nullptr) return;
  --livePieces_;
  if (bytes == 0) bytes = 1;
  if (bytes > kLargestClass) {
    ::operator delete(memory);
  } else {
    SizeClass& c = classes_[(bytes - 1) / kGranule];
    auto* piece = static_cast<FreePiece*>(memory);
    piece->next = c.free;
    c.free = piece;
  }
  // Giving back the last piece of an ownerless pool deletes the pool, so no member may be touched
  // after this.
  if (owners_ == 0) FreeIfUnused();
}

int ZQK_ParticlePool::Clamp(int wanted) {
  const int room = std::max(Room(), 0);
  if (wanted <= room) return wanted;
  if (!capLogged_) {
    capLogged_ = true;
    gfx::Log("particle system: more than " + std::to_string(kMaxParticles) +
               " live particles asked for; further births are dropped");
  }
  return room;
}

void ZQK_ParticlePool::FreeIfUnused() {
  if (owners_ == 0 && livePieces_ == 0) delete this;
}

ZQK_PoolRef::ZQK_PoolRef() : pool_(new ZQK_ParticlePool()) { pool_->owners_ = 1; }

ZQK_PoolRef::ZQK_PoolRef(const ZQK_PoolRef& other) noexcept : pool_(other.pool_) {
  ++pool_->owners_;
}

ZQK_PoolRef& ZQK_PoolRef::operator=(const ZQK_PoolRef& other) noexcept {
  if (pool_ == other.pool_) return *this;
  ZQK_ParticlePool* old = pool_;
  pool_ = other.pool_;
  ++pool_->owners_;
  --old->owners_;
  // May delete the old pool; while pieces are still out, the last Free does it instead.
  old->FreeIfUnused();
  return *this;
}

ZQK_PoolRef::~ZQK_PoolRef() {
  --pool_->owners_;
  pool_->FreeIfUnused();
}
