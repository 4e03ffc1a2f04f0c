// The engine's counted handle. Particles, path points, particle-tree nodes, routines and
// timelines are held through it so that a scene object and its run-time clone can share one
// object; the last handle to go deletes it.
//
// A handle is one word: a pointer to a shared block {object, count} or null (a pooled handle
// keeps block and object in one piece of its allocator's memory, see MakeIn). A block made from
// an object pointer starts at count 1; a handle made from a null object pointer still gets a
// block ({null, 1}), which the timing holder relies on so that each of its handles has one.
// The count is not atomic: handles belong to the thread that owns the scene (a loader thread
// builds a scene and hands it over whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class VQ_SafePtr {
 public:
  VQ_SafePtr() noexcept = default;

  // A new block {object, 1}; the block destroys the object as the type it was made with, so a
  // hierarchy without a virtual destructor is still destroyed completely.
  template <class U>
  explicit VQ_SafePtr(U* object) : block_(new Block{object, 1, &DeleteAs<U>, nullptr}) {}
  explicit VQ_SafePtr(std::nullptr_t) : block_(new Block{nullptr, 1, &FreeEmpty, nullptr}) {}

  // A new U made with `args` whose block and object share one piece of memory from `alloc`
  // (Allocate(bytes) -> memory aligned for any object, Free(memory, bytes)); the last handle
  // destroys the object and gives the memory back. The allocator must outlive the object.
  template <class U, class Alloc, class... Args>
  static VQ_SafePtr MakeIn(Alloc& alloc, Args&&... args) {
    void* memory = alloc.Allocate(PooledBytes<U>());
    U* object = nullptr;
    try {
      object = new (static_cast<char*>(memory) + PooledOffset<U>()) U(std::forward<Args>(args)...);
    } catch (...) {
      alloc.Free(memory, PooledBytes<U>());
      throw;
    }
    VQ_SafePtr handle;
    handle.block_ = new (memory) Block{object, 1, &ReleasePooled<U, Alloc>, &alloc};
    return handle;
  }

  VQ_SafePtr(const VQ_SafePtr& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) ++block_->count;
  }
  VQ_SafePtr(VQ_SafePtr&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

  // Takes the new reference before letting go of the old one, so `h = h->child` keeps the
  // child alive even when h held the last reference to its parent.
  VQ_SafePtr& operator=(const VQ_SafePtr& other) noexcept {
    if (this == &other) return *this;
    VQ_SafePtr copy(other);
    Swap(copy);
    return *this;
  }
  VQ_SafePtr& operator=(VQ_SafePtr&& other) noexcept {
    VQ_SafePtr taken(std::move(other));
    Swap(taken);
    return *this;
  }

  ~VQ_SafePtr() { Release(); }

  // Drops this handle's reference; the last one destroys the object and frees the block. The
  // handle is empty afterwards, so a second call does nothing.
  void Release() noexcept {
    Block* block = std::exchange(block_, nullptr);
    if (block == nullptr) return;
    if (--block->count <= 0) block->release(block);
  }

  void Swap(VQ_SafePtr& other) noexcept { std::swap(block_, other.block_); }

  // The object, or null when there is no block or the block holds none.
  T* Get() const noexcept { return block_ != nullptr ? block_->object : nullptr; }
  T* operator->() const noexcept { return Get(); }
  T& operator*() const noexcept { return *Get(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }

  bool HasBlock() const noexcept { return block_ != nullptr; }
  // Where the block lies, known from the handle alone: a handle made by MakeIn<U> has its
  // object PooledOffset<U>() bytes after it in the same piece, so this is what to ask the
  // cache for ahead of a Get (which waits for the block). Never read through.
  const void* BlockAddress() const noexcept { return block_; }
  template <class U>
  static constexpr size_t PooledOffset() {
    return (sizeof(Block) + alignof(U) - 1) / alignof(U) * alignof(U);
  }
  // Handles sharing this handle's block (0 without a block).
  int32_t UseCount() const noexcept { return block_ != nullptr ? block_->count : 0; }
  bool SharesBlockWith(const VQ_SafePtr& other) const noexcept { return block_ == other.block_; }

 private:
  struct Block {
    T* object;
    int32_t count;
    void (*release)(Block*);  // destroys the object and frees the block
    void* allocator;          // where a pooled block's memory came from
  };
  static void FreeEmpty(Block* block) { delete block; }
  template <class U>
  static void DeleteAs(Block* block) {
    delete static_cast<U*>(block->object);
    delete block;
  }
  template <class U>
  static constexpr size_t PooledBytes() {
    return PooledOffset<U>() + sizeof(U);
  }
  template <class U, class Alloc>
  static void ReleasePooled(Block* block) {
    auto* alloc = static_cast<Alloc*>(block->allocator);
    static_cast<U*>(block->object)->~U();
    block->~Block();
    alloc->Free(block, PooledBytes<U>());
  }

  Block* block_ = nullptr;
};
