// Particles that flow across a four-cornered area: each is born at a random point of the source
// edge (corner 2 to corner 0) and flies at a jittered speed toward the matching point of the
// target edge (corner 3 to corner 1), shifted sideways by up to the spread. The smoke-2 variant
// turns a newly placed area upside down, so that it flows upward.
//
// A newborn is stepped by its share of the emission step at once, so EmitParticles hands no
// newborns back to the frame. The scene object read from the file never runs; its render
// object's clone attaches, pre-warms (5 s) and plays on the UI thread.
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

class VQ_StreamPtclSys : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"VQ_StreamPtclSys";
  static constexpr int32_t kVersion = 1;

  VQ_StreamPtclSys();
  // The base and every member with its values, scales and offsets.
  VQ_StreamPtclSys(const VQ_StreamPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_StreamPtclSys(*this); }
  // The base's attach, one layer; a newly placed stream (keep-id clear) gets an area of 0.8 of
  // the scene centred on it, flowing down.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Count(timeline value x step) births along the source edge, newborn i stepped by i x step / n.
  void EmitParticles(float step, ZQK_Newborns& born) override;

  // The body after the class name and version (the speed pair is stored twice: the second is
  // kept); the record with the speed pair written twice.
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  ZQK_EvenImitter rate;
  MediaQuad area;
  TimeParam lifetime;
  ZQK_JitterParam speed;       // value x 2 pixels per second
  UINTSclaleTo<float> spread;  // value x 0.002 of the target edge

 protected:
  // The stream's own fields (after its class name and version), then the base record.
  bool WriteStreamBody(VQ_Archive& ar);
};

class VQ_PtclSmoke2 : public VQ_StreamPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_PtclSmoke2";
  static constexpr int32_t kVersion = 1;

  VQ_PtclSmoke2() = default;
  VQ_PtclSmoke2(const VQ_PtclSmoke2& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_PtclSmoke2(*this); }
  // The stream's attach; a newly placed smoke (keep-id clear) swaps corners 0 and 1 and corners
  // 2 and 3, so it flows from the bottom edge up.
  void AttachMech(ZQK_ParticleSystemMech* render) override;

  // Its three values, then the whole stream record (class name and version included).
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  // Stored and copied; nothing reads them.
  MediaParamT<unsigned int> extra1{0u};
  MediaParamT<unsigned int> extra2{0u};
  int32_t extra3 = 0;
};

