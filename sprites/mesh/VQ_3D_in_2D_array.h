// Falling leaves: one small mesh (a leaf) drawn many times over the whole scene. Each leaf
// drifts across the screen in one direction with a random sideways wind, comes back at the
// opposite edge once it has left the screen and tumbles about three axes.
//
// VQ_3D_in_2D_array_Constructor is a plain scene object (no view area, no speed): the mesh and
// the picture are embedded in its record. Its render object VQ_3D_in_2D_array holds one mesh
// entry whose frame is the parent of every leaf frame; each leaf frame is moved by a
// VQ_LeafFallAnim and the light draws the mesh at every child, both faces
// (VQ_2D_Light::DrawTexturedItems).
//
// Record "VQ_3D_in_2D_array_Constructor", version 1: the name (wide string; the base record
// carries it again), leaf count (uint32), the mesh item and the picture item (resource item
// records), leaf size, fall speed, drift, wind change, spin and the direction angle in degrees
// (uint32 each), then the "VQ_ABObj_Constructor" record. Values are read without notifying.
#pragma once

#include <array>
#include <cstdint>

#include "base/Math.h"
#include "scene/frames/VQ_AnimationBase.h"
#include "scene/io/ResourceData.h"
#include "scene/objects/VQ_ABObj.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/MediaParam.h"
#include "sprites/mesh/VQ_MeshEntry.h"

// The direction the leaves fall in: angle 0 moves them toward +x, 270 toward +y (the 2D view's
// y grows downwards).
class VQ_FallDirection {
 public:
  // direction = (cos a, -sin a), normal = (-sin a, -cos a): the unit x vector and the unit x
  // vector turned by a further 90 degrees, y negated for the view.
  void SetAngle(int degrees);

  int angle = 0;
  float direction[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  float normal[4] = {0.0f, -1.0f, 0.0f, 0.0f};
};

struct VQ_LeafFallParams {
  MediaParamT<unsigned int> leafSize{0};  // diameter in pixels; half of it is the wrap margin
  VQ_FallDirection direction;
  MediaParamT<unsigned int> fallSpeed{50};
  MediaParamT<unsigned int> drift{0};       // sideways wind and swing, percent
  MediaParamT<unsigned int> windChange{0};  // how often the wind may change; 0: never
  MediaParamT<unsigned int> spin{100};      // tumbling, percent
};

// What the leaves' controllers read while their render object updates them: its own time
// (seconds, double so that a scene playing for weeks steps as it did at the start) and the
// scene frame's size.
struct VQ_LeafClock {
  double time = 0.0;
  float width = 0.0f;
  float height = 0.0f;
};

class VQ_3D_in_2D_array;

class VQ_3D_in_2D_array_Constructor : public VQ_ABObj_Constructor {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr const char16_t* kName = u"VQ_3D_in_2D_array_Constructor";

  VQ_3D_in_2D_array_Constructor() = default;
  // Copies every value, the items with their bytes; the copy has made no render object yet.
  VQ_3D_in_2D_array_Constructor(const VQ_3D_in_2D_array_Constructor& other);
  ~VQ_3D_in_2D_array_Constructor() override;

  bool Write(VQ_Archive& ar) override;
  // The body of the record (class name and version read), the base record too.
  bool Read(VQ_Archive& ar, int32_t version);
  // A VQ_3D_in_2D_array over a new copy of this object.
  ZQK_RenderObj* CreateRenderObject() override;

  VQ_3D_in_2D_array* renderObject = nullptr;  // the render object over this copy, not owned
  VQ_ResourceItem meshItem;
  VQ_ResourceItem pictureItem;
  MediaParamT<unsigned int> leafCount{0};
  VQ_LeafFallParams leaf;
};

// A leaf's movement: position, sideways wind and the speed factor of this leaf.
class VQ_SreamAnim : public VQ_AnimationBase {
 public:
  // Draws x, y (over the clock's scene size), the wind (-1..1) and the fall factor
  // (0.07..0.13) from the process stream, in this order.
  VQ_SreamAnim(const VQ_LeafFallParams& params, const VQ_LeafClock& clock);

  // The movement step; world = local x position.
  void Apply(VQ_Frame& frame) override;

  // One movement step at the clock's time: |dt| capped at 0.2 s, then either a wrap to the
  // opposite edge (no move that frame) or a move; then perhaps a new wind.
  void Move();

  base::Matrix position = base::Matrix::Identity();  // a translation
  float wind = 0.0f;
  double lastWindChange = 0.0;
  float fallFactor = 0.0f;
  double lastTime = 0.0;
  float step = 0.0f;

 protected:
  const VQ_LeafFallParams& params_;
  const VQ_LeafClock& clock_;
};

// A falling leaf: the movement plus five turning angles (degrees), three tumbling ones at the
// spin and two swinging ones at the drift.
class VQ_LeafFallAnim : public VQ_SreamAnim {
 public:
  VQ_LeafFallAnim(const VQ_LeafFallParams& params, const VQ_LeafClock& clock);

  // world = local x Scaling(k) x RotX(a1) x RotZ(a3) x RotY(a2) x Translation(0, 0, 50) x
  // RotY(a4) x RotX(a5) x position, k = leaf size / 2 / the frame's bounding radius (0 for a
  // radius that is not positive).
  void Apply(VQ_Frame& frame) override;

  std::array<float, 5> rate{};   // degrees per second
  std::array<float, 5> angle{};  // degrees, kept within (-360, 360)
};

class VQ_3D_in_2D_array : public VQ_ABObj {
 public:
  // The most leaves one object makes; a larger count is cut to it (logged once).
  static constexpr unsigned kMaxLeaves = 8192;

  // Takes over the copy, loads the mesh and the picture through the thread's document cache
  // and makes the leaves (the leaf count is applied only here).
  explicit VQ_3D_in_2D_array(VQ_3D_in_2D_array_Constructor* copy);
  ~VQ_3D_in_2D_array() override;

  // The leaves, both faces; nothing for a mesh without size (radius 0).
  void Draw(VQ_2D_Light* target) override;
  // The clock takes the time and the scene size, then every leaf moves.
  void Update(double localTime) override;

  const VQ_MeshEntry& Leaves() const { return leaves_; }
  const VQ_LeafClock& Clock() const { return clock_; }

 private:
  void LoadFromItems();
  void SetLeafCount();

  VQ_3D_in_2D_array_Constructor* object_;
  VQ_MeshEntry leaves_;  // its frame's children are the leaf frames, owned here
  VQ_LeafClock clock_;
};
