// A one-word owner of a polymorphic engine object: the archive that record readers and writers
// receive, or a freshly read root object until it is handed over. Destroying the owner deletes
// the object through its virtual destructor. It can be moved, not copied.
#pragma once

#include <utility>

template <class T>
class ScopedObject {
 public:
  ScopedObject() noexcept = default;
  explicit ScopedObject(T* owned) noexcept : p_(owned) {}
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;
  ScopedObject(ScopedObject&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ScopedObject& operator=(ScopedObject&& other) noexcept {
    ScopedObject taken(std::move(other));
    std::swap(p_, taken.p_);
    return *this;
  }
  ~ScopedObject() { delete p_; }

  // Owns `owned` from now on. The new pointer is stored before the old object is deleted, so
  // the old object's destructor never sees the owner still pointing at it; resetting to the
  // object already held does nothing.
  void Reset(T* owned = nullptr) noexcept {
    if (owned == p_) return;
    delete std::exchange(p_, owned);
  }
  // Gives the object to the caller.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};
