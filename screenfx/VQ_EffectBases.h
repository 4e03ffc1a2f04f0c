// The abstract bases of the effects that carry one handle in the picture plane, and the two
// rules their subclasses share.
//
// - VQ_DirectionBased: an amplitude and a direction in whole degrees (0 right, 90 up); the
//   direction vector (cos a, -sin a) in screen coordinates follows every change of the angle.
// - VQ_CentralBased: a centre in scene pixels, placed in the middle of the scene when an object
//   that does not keep its id (a new one) is loaded.
// - VQ_LineBased: a centre and a line direction, turned on Load into the line along the
//   direction (Ln) and the one along its normal (Lt) in texture coordinates, normalised so that
//   a u + b v + c is the signed distance of (u, v); bound with the centre and two unit vectors.
//
// Records (each ends with the "VQ_FX_Constructor" record; none is registered):
// - "VQ_DirectionBased" 1: amplitude (uint32, set), direction (uint32, stored: the clone's copy
//   recomputes the vector).
// - "VQ_CentralBased" 1: centre x, y, z (floats, stored).
// - "VQ_LineBased" 1: line direction (uint32, stored), centre x, y, z: the centre is written
//   here, with no "VQ_CentralBased" head of its own.
#pragma once

#include "base/Math.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/MediaControls.h"
#include "screenfx/VQ_FX_Constructor.h"

// The fade value of an effect: its current timeline's value (0 hidden, 1 fully shown), read
// afresh on every use.
float FadeValue(const VQ_FX_Constructor& effect);
// The signed strength of an effect with a forward amplitude a, a backward amplitude b and a
// mode: modes 2 to 4 swing between a and -b by the effect's waveform, modes above 4 give
// (a - b) / 2; mode 0 gives `whenZero` and every other mode up to 1 `otherwise`.
float MixAmplitudes(const VQ_FX_Constructor& effect, int mode, float a, float b, float whenZero,
                    float otherwise);
// The scene size (sceneWidth, sceneHeight) of the thread's render context, a size of 0 or less
// counted as 800 x 600.
void EffectSceneSize(float& width, float& height);

class VQ_DirectionBased : public VQ_FX_Constructor {
 public:
  VQ_DirectionBased();
  VQ_DirectionBased(const VQ_DirectionBased& other);
  ~VQ_DirectionBased() override = default;

  // direction vector = (1, 0, 0, 0) turned about z by 360 - a degrees: 360 - a in 32-bit wrap
  // (any stored angle is defined), then float degrees * pi / 180 in single precision.
  void UpdateDirection();
  // The fields after the subclass read this record's head; then the nested base record.
  bool Read(VQ_Archive& ar, int32_t version);
  // This record's head and then Read.
  bool ReadDirectionRecord(VQ_Archive& ar);

  UINTSclaleTo<float> amplitude;
  MediaParamT<unsigned int> direction;
  base::Vec4 directionVector{1, 0, 0, 0};

 private:
  void BindCallback();
  MediaCtrlHolder<VQ_DirectionBased> holder_{this, false};
};

bool WriteDirectionBased(VQ_Archive& ar, VQ_DirectionBased& object);

class VQ_CentralBased : public VQ_FX_Constructor {
 public:
  VQ_CentralBased() = default;
  VQ_CentralBased(const VQ_CentralBased& other) = default;
  ~VQ_CentralBased() override = default;

  // An object that does not keep its id is centred in the current scene frame (and then keeps
  // it); then the base's Load.
  void Load(const VQ_Texture& maskSlot) override;
  // The centre's three floats after the subclass read this record's head; then the nested
  // base record.
  bool Read(VQ_Archive& ar, int32_t version);
  bool ReadCentralRecord(VQ_Archive& ar);

  MediaParamT<base::Vec3> centre{base::Vec3{0, 0, 0}};
};

bool WriteCentralBased(VQ_Archive& ar, VQ_CentralBased& object);

class VQ_LineBased : public VQ_CentralBased {
 public:
  VQ_LineBased() = default;
  VQ_LineBased(const VQ_LineBased& other);
  ~VQ_LineBased() override = default;

  // The centring of VQ_CentralBased::Load, then UpdateLines.
  void Load(const VQ_Texture& maskSlot) override;
  // Ln and Lt from the centre and the line direction in the render context's scene size.
  void UpdateLines();
  // BindCommon, then "Center", "Ln", "Lt", "t" (the normal) and "n" (the direction), the last
  // two in texture space scaled to unit length.
  void BindLine(VQ_2D_Light& light);
  // This record's head (ignored), the line direction and the centre, then the base record.
  bool ReadLineRecord(VQ_Archive& ar);

  MediaDirection lineDirection;
  float ln[3] = {0, 0, 0};
  float lt[3] = {0, 0, 0};
};

bool WriteLineBased(VQ_Archive& ar, VQ_LineBased& object);
