// Particle systems that never emit: they draw one textured quad of their own.
//
// ZQK_SingleParticle owns the quad (four corners in scene units, stored in the record) and
// writes its positions and texture coordinates into the render object once, when it attaches.
// ZQK_StaticObject shows that quad still or turning about the midpoint of corners 0 and 3;
// every frame only the vertex colour (the timeline's fade) and the layer's world transform
// change. The text objects derive from ZQK_StaticObject and reuse its constructors, its record
// (ReadStaticObject / WriteStaticObject) and ZQK_SingleParticle::AttachMech.
//
// Draws, the light-map rule and the reset are the particle system's: the reset's pre-warm asks
// EmitParticles, which gives nothing.
#pragma once

#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/params/GeometryParams.h"

class ZQK_SingleParticle : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr int32_t kRecordVersion = 1;

  ZQK_SingleParticle() = default;
  ZQK_SingleParticle(const ZQK_SingleParticle&) = default;

  // The system's steps (render object kept, textures and effect loaded, texture changes
  // followed), then one layer room for one quad, then WriteParticle.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Layer 0's quad: vertices 0..3 at corners 1, 0, 3, 2 with the base texture coordinates of
  // the first texture (none: the full 0..1 range). Nothing without a layer or a lock.
  virtual void WriteParticle();

  // The "ZQK_SingleParticle" body (the quad), then the whole system record.
  bool ReadSingleParticle(VQ_Archive& ar);

  MediaQuad quad;
};

// Writes the "ZQK_SingleParticle" record, version 1, with the system record after it.
bool WriteSingleParticle(VQ_Archive& ar, ZQK_SingleParticle& object);

class ZQK_StaticObject : public ZQK_SingleParticle {
 public:
  static constexpr char16_t kName[] = u"ZQK_StaticObject";
  static constexpr int32_t kRecordVersion = 1;

  ZQK_StaticObject();
  ZQK_StaticObject(const ZQK_StaticObject&) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_StaticObject(*this); }
  void EmitParticles(float, ZQK_Newborns&) override {}
  // The appearance's clocks, the quad's colour at the timeline's value, the spin, and layer
  // 0's world turned by the angle about the quad's centre (z 0).
  void Update(double time) override;
  bool Write(VQ_Archive& ar) override;

  // The body after the class name and version (the version selects nothing).
  bool Read(VQ_Archive& ar, int32_t version);
  // The own fields, the "ZQK_SingleParticle" head and everything after it.
  bool ReadStaticObject(VQ_Archive& ar);

  MediaSpeedParam spin;  // value x 0.4 degrees per second, value 1
  MediaParamT<int> spinDirection{0};  // 0: the angle grows; any other value: it shrinks
  // Degrees, kept in [0, 360) so that a turning quad keeps its pace after days.
  float angle = 0.0f;
};

// Writes the "ZQK_StaticObject" record, version 1: its own fields, then the single-particle
// record (a subclass writes its own head and fields first, then this).
bool WriteStaticObject(VQ_Archive& ar, ZQK_StaticObject& object);
