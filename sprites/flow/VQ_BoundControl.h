// What happens to a flow's sprite at one edge of its view: it wraps to the opposite edge
// (mode 0, fading out beyond the edge and in again on the other side, with a random pause
// between), bounces (mode 1), or turns back after a random pause outside (mode 2). A member of
// the flow effect, not a scene object; its kind (0 top, 1 bottom, 2 left, 3 right) and its two
// tests are given by the flow's constructors.
//
// Record "VQ_BoundControl", version 1 (its own head is read and ignored): mode (int32),
// fade-out, fade-in, pause min, pause max (uint32 milliseconds). A fade of 0 ms is an instant
// change; pause min above max gives a pause between them all the same.
#pragma once

#include <cstdint>

#include "scene/io/VQ_IOF_Item.h"
#include "scene/params/MediaParam.h"
#include "sprites/sprite/VQ_ViewObjCtrl.h"

struct VQ_Sprite;

class VQ_BoundControl : public VQ_IOF_Item {
 public:
  static constexpr int32_t kVersion = 1;
  enum Kind : int32_t { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

  VQ_BoundControl() = default;
  // The five values; the kind and tests come from SetEdge.
  VQ_BoundControl(const VQ_BoundControl& other);
  VQ_BoundControl& operator=(const VQ_BoundControl&) = delete;
  ~VQ_BoundControl() override = default;

  // Stores the kind and binds the two tests of that kind to `owner`; other kinds are ignored.
  void SetEdge(int32_t edgeKind, const VQ_ViewObjCtrl* owner);
  // Whether this edge handled the sprite this frame (it moves, fades, pauses or flips it),
  // against the effect's view of the frame (`frameView`, set by its clock step).
  bool Process(VQ_Sprite& sprite, const VQ_ViewObjCtrl& effect) const;

  bool Write(VQ_Archive& ar) override;
  // Its own head (ignored), then the five values.
  bool Read(VQ_Archive& ar);

  // The sprite wholly beyond this edge; its outer side beyond it (of the owner's view).
  bool Beyond(const VQ_Sprite& sprite) const;
  bool Crossing(const VQ_Sprite& sprite) const;

  int32_t kind = -1;
  MediaParamT<int> mode{0};
  MediaParamT<unsigned int> fadeOut{0};  // milliseconds
  MediaParamT<unsigned int> fadeIn{0};
  MediaParamT<unsigned int> pauseMin{0};
  MediaParamT<unsigned int> pauseMax{0};

 private:
  using Bounds = VQ_ViewObjCtrl::Bounds;
  using Test = bool (*)(const Bounds&, const VQ_Sprite&);
  // Seconds of a random pause (one draw).
  float RandomPause() const;
  void Flip(VQ_Sprite& sprite) const;

  const VQ_ViewObjCtrl* owner_ = nullptr;
  Test beyond_ = nullptr;
  Test crossing_ = nullptr;
};
