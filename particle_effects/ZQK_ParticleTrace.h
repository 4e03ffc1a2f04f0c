// An invisible point that runs along a spline path while the timeline is on, dropping a
// particle every length / (drops - 1) units: each drop lands at a random point of a circle
// around the path point, drifts away from the path (perpendicular to it, at a random turn about
// it) and dies after its lifetime. The point runs the whole path once per timeline cycle, from
// the start of each on phase; a timeline without cycles, or fewer than two drops, drops nothing.
//
// A frame drops at most as many particles as the pool has room for, and stops when the distance
// still to run no longer falls (a spacing too small for the float to notice).
#pragma once

#include <cstdint>

#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/paths/SplinePath.h"
#include "scene/paths/ZQK_PathCursor.h"

class ZQK_ParticleTrace : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kClassName[] = u"ZQK_ParticleTrace";
  static constexpr int32_t kVersion = 1;

  ZQK_ParticleTrace();
  // Values, scales and offsets, the control points (shared) and their samples; no cursor, the
  // run distance 0.
  ZQK_ParticleTrace(const ZQK_ParticleTrace& other);

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_ParticleTrace(*this); }
  // The base steps, one layer, the path's samples rebuilt and a cursor at its start.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The run while the timeline is on; otherwise the cursor back at the start. Nothing is
  // appended to `born`.
  void EmitParticles(float step, ZQK_Newborns& born) override;
  float GetPrewarmTime() const override { return 0.0f; }

  // One drop around path point `at` with the path's direction `along`; false at the cap.
  bool SpawnTraceParticle(const base::Vec3& at, const base::Vec3& along);

  // The body after the class name and version (the version is not looked at); the record.
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  SplinePath path;
  MediaParamT<unsigned int> dropCount{0u};      // drops per run; spacing length / (n - 1)
  TimeParam lifetime;                           // of every drop
  MediaParamT<unsigned int> scatterRadius{0u};  // distance of a drop from the path point
  UINTSclaleTo<float> driftSpeed;               // screen units per second
  float runDistance = 0.0f;  // run since the last drop
  VQ_SafePtr<ZQK_PathCursor> cursor;
};
