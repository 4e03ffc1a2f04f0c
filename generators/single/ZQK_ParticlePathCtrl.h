// Particle systems that own an editable path, and the one that moves a single textured quad
// back and forth along it.
//
// ZQK_ParticlePathCtrl stores and reads the path's control points and prepares the polyline
// its walker follows when it attaches (a newly placed object first gets two points across the
// middle of the scene). ZQK_SigleObjectPath never emits: every frame it moves its walker by the
// step speed's factor (scene units per frame, not per second) and writes its one quad there,
// upright, turned along the motion, or mirrored by the motion's direction.
#pragma once

#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/paths/SmartPath.h"

class ZQK_ParticlePathCtrl : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr int32_t kRecordVersion = 1;

  // Smoothing on (a path of three or more points is walked as a smooth curve).
  ZQK_ParticlePathCtrl();
  // The points are shared with the source.
  ZQK_ParticlePathCtrl(const ZQK_ParticlePathCtrl&) = default;

  // The system's steps; a new object's two points at (W/3, H/2) and (2W/3, H/2) of the scene;
  // the polyline rebuilt and the walker at its start.
  void AttachMech(ZQK_ParticleSystemMech* render) override;

  // The points, then the whole system record.
  bool ReadParticlePathCtrl(VQ_Archive& ar);

  SmartPath<DX_SmartPnt> path;
};

// Writes the "ZQK_ParticlePathCtrl" record, version 1, with the system record after it.
bool WriteParticlePathCtrl(VQ_Archive& ar, ZQK_ParticlePathCtrl& object);

class ZQK_SigleObjectPath : public ZQK_ParticlePathCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_SigleObjectPath";
  static constexpr int32_t kRecordVersion = 1;

  enum Orientation { kUpright = 0, kAlongMotion = 1, kMirrorLeft = 2, kMirrorDown = 3 };

  ZQK_SigleObjectPath();
  ZQK_SigleObjectPath(const ZQK_SigleObjectPath&) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_SigleObjectPath(*this); }
  void EmitParticles(float, ZQK_Newborns&) override {}
  // The path's steps, then one layer with room for one quad.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The walker back to the path's start; no particles, no pre-warm.
  void Reset() override;
  // Clocks, a step along the path and the quad there (the timeline does not fade it).
  void Update(double time) override;
  bool Write(VQ_Archive& ar) override;

  // The body after the class name and version (the version selects nothing).
  bool Read(VQ_Archive& ar, int32_t version);

  MediaSpeedParam stepSpeed;  // value x 0.1 scene units per frame, value 1
  MediaParamT<int> orientation{kUpright};
  // The last direction of motion that had a length: an object standing still along its motion
  // keeps its picture turned the way it last moved.
  base::Vec3 heading{1.0f, 0.0f, 0.0f};
};
