// A one-word holder of a reference-counted device object (anything with AddRef() and
// Release(), as the graphics layer's textures, buffers, surfaces and effects have). Copying
// adds a reference; destruction releases and clears.
#pragma once

#include <utility>

template <class T>
class SmartComPtr {
 public:
  SmartComPtr() noexcept = default;
  // Takes over a reference the caller already owns (a freshly created object): no AddRef.
  explicit SmartComPtr(T* adopted) noexcept : p_(adopted) {}
  SmartComPtr(const SmartComPtr& other) noexcept : p_(other.p_) {
    if (p_ != nullptr) p_->AddRef();
  }
  SmartComPtr(SmartComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

  // Holds the other's object with a reference of its own. The new reference is taken before
  // the old one is released, so assigning from a holder that the old object owns is safe.
  SmartComPtr& operator=(const SmartComPtr& other) noexcept {
    if (this == &other) return *this;
    SmartComPtr copy(other);
    std::swap(p_, copy.p_);
    return *this;
  }
  SmartComPtr& operator=(SmartComPtr&& other) noexcept {
    SmartComPtr taken(std::move(other));
    std::swap(p_, taken.p_);
    return *this;
  }
  ~SmartComPtr() { Release(); }

  // Releases the held reference and clears the holder.
  void Release() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Holds `p` with a new reference (AddRef), releasing the old one afterwards.
  void Set(T* p) noexcept {
    if (p != nullptr) p->AddRef();
    if (T* old = std::exchange(p_, p)) old->Release();
  }
  // Holds `p`, taking over a reference the caller owns.
  void Attach(T* p) noexcept {
    if (T* old = std::exchange(p_, p)) old->Release();
  }
  // Gives up the held reference to the caller.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }
  // For creation functions with an out parameter: releases the old object first.
  T** Receive() noexcept {
    Release();
    return &p_;
  }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool operator==(const SmartComPtr& other) const noexcept { return p_ == other.p_; }

 private:
  T* p_ = nullptr;
};
