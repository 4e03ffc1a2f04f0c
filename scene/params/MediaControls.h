// The controls scene objects use to react to their own parameters: a callback into the owner
// (SmartCalbackCtrl), a member function that receives the new value (VQ_FunLightCtrl), a scaled
// parameter that keeps value * scale + offset up to date (UINTSclaleTo), and the holder that
// owns controls an object creates on the heap (MediaCtrlHolder).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "scene/params/MediaParam.h"

// Calls `callback(owner)` whenever the observed parameter changes. It is appended to the
// parameter's list at construction but not called then; the first change calls it.
template <class T>
class SmartCalbackCtrl : public MediaControl {
 public:
  using Callback = void (*)(T*);

  SmartCalbackCtrl(Callback cb, T* owner_object, MediaParam* observed)
      : callback(cb), owner(owner_object), param(observed) {
    if (param != nullptr) param->AppendControl(this);
  }
  ~SmartCalbackCtrl() override {
    if (param != nullptr) param->Detach(this);
  }

  void OnChange(MediaControl*) override {
    if (callback != nullptr) callback(owner);
  }
  void Detach() override { param = nullptr; }

  Callback callback;
  T* owner;
  MediaParam* param;  // null once detached
};

// Hands the observed parameter's value to a member function of the owner on every change, and
// once at once when attached.
template <class T, class C>
class VQ_FunLightCtrl : public MediaControlT<MediaParamTB<T>> {
 public:
  using Function = void (C::*)(T);

  VQ_FunLightCtrl(Function fn, C* owner_object) : function(fn), owner(owner_object) {}

  void OnChange(MediaControl*) override {
    if (this->param != nullptr && owner != nullptr && function != nullptr)
      (owner->*function)(this->param->value);
  }

  Function function;
  C* owner;
};

namespace params_detail {

// value * scale + offset, in single precision, as the scaled kinds store it.
template <class T>
T ScaledResult(float f);

template <>
inline float ScaledResult<float>(float f) {
  return f;
}

// Truncated toward zero; the low byte of the integer is kept. A float too large for a 64-bit
// integer (or NaN) gives 0 instead of an undefined conversion.
template <>
inline uint8_t ScaledResult<uint8_t>(float f) {
  if (!(std::fabs(f) < 9.2e18f)) return 0;
  return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(f)) & 0xFF);
}

}  // namespace params_detail

// An unsigned parameter (with undo) that also observes itself and keeps
// `result` = value * scale + offset current. Edited and stored as an unsigned integer
// (percentages, hundredths of a second, per-second counts) and used as a float or a byte.
template <class T>
class UINTSclaleTo : public MediaParamT<unsigned int>,
                     public MediaControlT<MediaParamT<unsigned int>> {
 public:
  using MediaParam::Detach;
  using MediaControlT<MediaParamT<unsigned int>>::Detach;

  explicit UINTSclaleTo(unsigned int v = 0) : MediaParamT<unsigned int>(v) { Attach(this); }
  // Copies value, scale and offset; the copy observes itself and recomputes.
  UINTSclaleTo(const UINTSclaleTo& other)
      : MediaParamT<unsigned int>(other),
        MediaControlT<MediaParamT<unsigned int>>(),
        scale(other.scale),
        offset(other.offset) {
    Attach(this);
  }
  // Assigns the value (the undo recorder is told), copies scale and offset, then notifies every
  // observer with a null source, which recomputes `result`.
  UINTSclaleTo& operator=(const UINTSclaleTo& other) {
    if (this == &other) return *this;
    MediaParamT<unsigned int>::Assign(other.value);
    scale = other.scale;
    offset = other.offset;
    NotifyAll(nullptr);
    return *this;
  }
  // The control part leaves the parameter part before the parameter part goes.
  ~UINTSclaleTo() override = default;

  void OnChange(MediaControl*) override {
    const float scaled = static_cast<float>(value) * scale;
    result = params_detail::ScaledResult<T>(scaled + offset);
  }
  // Recomputes `result` after the owner changed scale or offset.
  void Recompute() { OnChange(nullptr); }
  // Sets scale and offset, then recomputes.
  void SetScale(float new_scale, float new_offset) {
    scale = new_scale;
    offset = new_offset;
    Recompute();
  }

  T result{};
  float scale = 1.0f;
  float offset = 0.0f;
};

// The sprite effects' own scaled value: the same members and behaviour as UINTSclaleTo<float>.
template <class U>
class MediaFloat : public UINTSclaleTo<float> {
  static_assert(std::is_same_v<U, unsigned int>, "MediaFloat is kept as unsigned int");

 public:
  using UINTSclaleTo<float>::UINTSclaleTo;
};

// Owns the controls an object creates for itself, and optionally the object.
template <class Owner>
class MediaCtrlHolder {
 public:
  explicit MediaCtrlHolder(Owner* owner_object = nullptr, bool delete_owner = false)
      : owner(owner_object), deleteOwner(delete_owner) {}
  MediaCtrlHolder(const MediaCtrlHolder&) = delete;
  MediaCtrlHolder& operator=(const MediaCtrlHolder&) = delete;
  // Deletes the controls (each detaches from its parameter), then the owner if asked to.
  ~MediaCtrlHolder() {
    Clear();
    if (deleteOwner && owner != nullptr) delete owner;
  }

  // A VQ_FunLightCtrl calling `fn` on the owner; attaching it calls `fn` at once.
  template <class T>
  void BindFunLight(void (Owner::*fn)(T), MediaParamTB<T>* param) {
    auto control = std::make_unique<VQ_FunLightCtrl<T, Owner>>(fn, owner);
    control->Attach(param);
    controls.push_back(std::move(control));
  }
  // A SmartCalbackCtrl calling `callback(owner)` on every change (not at once).
  void BindCallback(void (*callback)(Owner*), MediaParam* param) {
    controls.push_back(std::make_unique<SmartCalbackCtrl<Owner>>(callback, owner, param));
  }
  // Deletes every held control in order.
  void Clear() {
    for (auto& control : controls) control.reset();
    controls.clear();
  }

  Owner* owner;
  bool deleteOwner;
  std::vector<std::unique_ptr<MediaControl>> controls;
};
