// Emitter geometries: geometries that make particles over time on a stem, from every parent
// particle, in cycles measured on the parent's age (count particles evenly over `duration`
// seconds, then `pause` seconds without, after `delay`). The four kinds choose where a
// particle starts and where it heads: a point, a ring sector, a rectangle, a segment between
// two points (with an optional perspective).
#pragma once

#include "particles/tree/ZQK_PtclSys_Geometry.h"
#include "scene/params/GeometryParams.h"

class ZQK_PSGeometry_Emitter : public ZQK_PtclSys_Geometry {
 public:
  ZQK_PSGeometry_Emitter();

  // The "ZQK_PSGeometry_Emitter" body, then the base record.
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool WriteEmitter(VQ_Archive& ar);

  // Emissions in a step of dt from parent age `age`. A duration that is not a positive finite
  // number, or a cycle that is not, emits nothing; quotients past the int range are held to it.
  int CountEmissions(float dt, double age) const;
  // The batch of a step: CountEmissions particles (held to the tree's room), each with its
  // lifetime, its start position and the common transforms, appended to `out` (not yet to the
  // geometry's particles).
  void EmitBatch(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out);
  // The size and opacity envelope multipliers fixed at the parent's life fraction.
  void AppendEnvelopeMultipliers(ZQK_PtclSys_Particle& p, const ZQK_PtclSys_Particle& parent);
  // A random heading in `sector` (direction +- spread / 2), planar or tilted, through m.
  static base::Vec3 Heading(const MediaSector& sector, bool cone, const base::Matrix& m);

  MediaParamTB<float> lifetime{2.0f};
  MediaParamT<unsigned int> count{5u};
  MediaParamTB<float> duration{1.0f};
  MediaParamTB<float> pause{0.0f};
  MediaParamTB<float> delay{0.0f};
  ZQK_JitterParam speed;
  MediaParamT<int> followParent{0};

 protected:
  // EmitBatch, then `finish` on each new particle, then all of them appended to the particles
  // and to `out`.
  template <class Finish>
  void EmitWith(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out, Finish finish);
  ZQK_PtclList batch_;  // kept across frames
};

class ZQK_PSGeomEmit_Point : public ZQK_PSGeometry_Emitter {
 public:
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  void EmitParticles(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;

  MediaSector heading;
  MediaParamT<unsigned int> startDistance{0u};
  MediaParamT<int> cone{0};
  ZQK_PtclForcesPrm forces;
};

class ZQK_PSGeomEmit_Sector : public ZQK_PSGeometry_Emitter {
 public:
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  void EmitParticles(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;

  MediaSector birth;
  MediaParamT<unsigned int> startDistance{0u};
  MediaSector heading;
  ZQK_PtclForcesPrm forces;
};

class ZQK_PSGeomEmit_Rect : public ZQK_PSGeometry_Emitter {
 public:
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  void EmitParticles(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;

  MediaParamT<unsigned int> width{0u};
  MediaParamT<unsigned int> height{0u};
  MediaSector heading;
  ZQK_PtclForcesPrm forces;
};

class ZQK_PSGeomEmit_Stream : public ZQK_PSGeometry_Emitter {
 public:
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  void EmitParticles(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;

  MediaParamT<base::Vec3> pointA;
  MediaParamT<base::Vec3> pointB;
  MediaDirection firstEdge;
  MediaDirection secondEdge;
  MediaParamT<int> perspective{0};
};
