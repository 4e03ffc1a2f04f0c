// The memory of one running particle system: particles, their routines (with cursors and noise
// records), conditions, actions and the nodes of the particle lists all come from the slabs of
// one pool, so a frame whose births match its deaths allocates nothing.
//
// Memory is handed out in size classes of 16 bytes up to kLargestClass; each class takes new
// slabs of twice the previous slab's items when its free list runs dry and keeps freed pieces
// for reuse. Slabs are only returned when the pool itself goes. Larger requests go to the heap.
//
// A pool is shared by the system that made it and the system's copies (ZQK_PoolRef counts
// them); it is freed once the last owner has gone and every piece has been given back, so a
// particle that outlives its system still has its memory. The pool also counts the live
// particles of all the lists of its systems and refuses births past kMaxParticles (logged
// once). Like the particles, a pool belongs to one thread at a time; nothing here locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "base/VQ_SafePtr.h"

class ZQK_ParticlePool {
 public:
  // Live particles a system may hold, over all its lists together.
  static constexpr int kMaxParticles = 100000;
  static constexpr size_t kLargestClass = 1024;

  ZQK_ParticlePool(const ZQK_ParticlePool&) = delete;
  ZQK_ParticlePool& operator=(const ZQK_ParticlePool&) = delete;

  // Memory for `bytes` bytes, aligned to 16.
  void* Allocate(size_t bytes);
  void Free(void* memory, size_t bytes);

  // A new T in pool memory; a null pool makes it on the heap.
  template <class T, class... Args>
  static VQ_SafePtr<T> Make(ZQK_ParticlePool* pool, Args&&... args) {
    if (pool == nullptr) return VQ_SafePtr<T>(new T(std::forward<Args>(args)...));
    return VQ_SafePtr<T>::template MakeIn<T>(*pool, std::forward<Args>(args)...);
  }
  // As Make, for a handle of a base class B of T.
  template <class B, class T, class... Args>
  static VQ_SafePtr<B> MakeAs(ZQK_ParticlePool* pool, Args&&... args) {
    if (pool == nullptr) return VQ_SafePtr<B>(new T(std::forward<Args>(args)...));
    return VQ_SafePtr<B>::template MakeIn<T>(*pool, std::forward<Args>(args)...);
  }

  // Room for births under kMaxParticles (0 when full). Asking for more than there is room for
  // logs once per pool.
  int Room() const { return kMaxParticles - liveParticles_; }
  int Clamp(int wanted);
  int LiveParticles() const { return liveParticles_; }
  void ParticleBorn() { ++liveParticles_; }
  void ParticleGone() { --liveParticles_; }

  // Statistics for tests and benchmarks: slabs taken from the heap so far, requests that went
  // to the heap, pieces in use.
  int64_t SlabCount() const { return slabs_.size(); }
  int64_t HeapRequests() const { return heapRequests_; }
  int64_t LivePieces() const { return livePieces_; }

 private:
  friend class ZQK_PoolRef;
  ZQK_ParticlePool() = default;
  ~ZQK_ParticlePool() = default;
  void FreeIfUnused();

  struct FreePiece {
    FreePiece* next;
  };
  struct SizeClass {
    FreePiece* free = nullptr;
    size_t nextSlabItems = 16;
  };
  static constexpr size_t kGranule = 16;
  static constexpr size_t kClasses = kLargestClass / kGranule;

  std::array<SizeClass, kClasses> classes_{};
  std::vector<std::unique_ptr<std::byte[]>> slabs_;
  int owners_ = 0;
  int64_t livePieces_ = 0;
  int64_t heapRequests_ = 0;
  int liveParticles_ = 0;
  bool capLogged_ = false;
};

// A counted reference to a pool: copies share it. A default reference makes a new pool.
class ZQK_PoolRef {
 public:
  ZQK_PoolRef();
  ZQK_PoolRef(const ZQK_PoolRef& other) noexcept;
  ZQK_PoolRef& operator=(const ZQK_PoolRef& other) noexcept;
  ~ZQK_PoolRef();

  ZQK_ParticlePool* Get() const noexcept { return pool_; }
  ZQK_ParticlePool* operator->() const noexcept { return pool_; }
  ZQK_ParticlePool& operator*() const noexcept { return *pool_; }

 private:
  ZQK_ParticlePool* pool_;
};

// A standard allocator over a pool (the heap without one): the particle lists' nodes.
template <class T>
class ZQK_PoolAllocator {
 public:
  using value_type = T;

  ZQK_PoolAllocator() noexcept = default;
  explicit ZQK_PoolAllocator(ZQK_ParticlePool* pool) noexcept : pool_(pool) {}
  template <class U>
  ZQK_PoolAllocator(const ZQK_PoolAllocator<U>& other) noexcept : pool_(other.Pool()) {}

  T* allocate(size_t n) {
    if (pool_ == nullptr) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(pool_->Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (pool_ == nullptr) {
      ::operator delete(p);
      return;
    }
    pool_->Free(p, n * sizeof(T));
  }
  ZQK_ParticlePool* Pool() const noexcept { return pool_; }

  template <class U>
  bool operator==(const ZQK_PoolAllocator<U>& other) const noexcept {
    return pool_ == other.Pool();
  }

 private:
  ZQK_ParticlePool* pool_ = nullptr;
};
