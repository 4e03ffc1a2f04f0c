// Geometries: the part of a tree node that makes and keeps particles. A geometry decides where
// a particle is born and which transforms it carries, steps its particles and drops the dead.
// The base gives every particle it initialises an atlas cell and seven common transforms
// (jittered size and opacity, size and opacity oscillations, the two vibrations, the spin);
// the point geometry makes one particle per parent handed to it, the swarm several that wander
// in a box, the trace geometry a chain of points behind each parent (on a stem). The emitters
// derive from the same base (ZQK_PSGeometry_Emitter.h).
//
// Geometries are read with their node and shared by every clone of the tree; their particles
// exist only while the tree plays. New particles come from the tree's pool (SetPool), which
// caps the live particles of the whole tree.
#pragma once

#include <cstdint>

#include "particles/tree/PtclTransforms.h"
#include "particles/tree/ZQK_IOF_Item.h"
#include "scene/params/MediaParam.h"

class ZQK_PSTree_Node;

class ZQK_PtclSys_Geometry : public ZQK_IOF_Item {
 public:
  ZQK_PtclSys_Geometry();
  ~ZQK_PtclSys_Geometry() override;
  ZQK_PtclSys_Geometry(const ZQK_PtclSys_Geometry&) = delete;
  ZQK_PtclSys_Geometry& operator=(const ZQK_PtclSys_Geometry&) = delete;

  // The body of the "ZQK_PtclSys_Geometry" record (version 1; none is tested).
  bool Read(VQ_Archive& ar, int32_t version) override;
  // The base record, header included.
  bool WriteBase(VQ_Archive& ar);

  // The atlas cell and the seven common transforms.
  virtual void InitParticle(ZQK_PtclSys_Particle& p);
  // Appends the particles made when `parent` is handed to the node (none in the base).
  virtual void SpawnFrom(const ZQK_PtclHandle& parent, ZQK_PtclList& out);
  // Appends the particles made in a step of dt under `parent` (none in the base).
  virtual void EmitParticles(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out);
  // Called by the node once its record has been read; nothing in any geometry.
  virtual void OnNodeRead(ZQK_PSTree_Node*) {}
  virtual void ClearParticles();

  // A particle following `parent` at the geometry position, initialised and appended; an
  // empty handle when the tree is full.
  ZQK_PtclHandle NewParticle(const ZQK_PtclHandle& parent);
  // Steps every particle and removes the dead, keeping the order of the survivors.
  void SweepParticles(float dt);
  // Columns and rows below 1 count as 1; every particle held gets a new cell.
  void SetAtlas(int columns, int rows);
  // A new random atlas cell (column drawn first).
  void PickCell(ZQK_PtclSys_Particle& p) const;

  void SetPool(ZQK_ParticlePool* tree_pool) { pool = tree_pool; }

  zqk_string name;
  MediaParamT<base::Vec3> position;
  ZQK_OscilationPrm sizeOscillation;
  ZQK_OscilationPrm opacityOscillation;
  ZQK_JitterParam size;          // scale 0.01: 100 = the leaf's size
  ZQK_JitterParam transparency;  // opacity = 1 - value / 100
  ZQK_AgeEnvelopeParams sizeEnvelope;
  ZQK_AgeEnvelopeParams opacityEnvelope;
  ZQK_OscilationPrm vibrationAlong;   // amplitude in pixels
  ZQK_OscilationPrm vibrationAcross;
  ZQK_PtclSpinPrm spin;
  ZQK_PtclList particles;
  int columns = 1, rows = 1;
  ZQK_ParticlePool* pool = nullptr;
};

class ZQK_PSGeometry_Point : public ZQK_PtclSys_Geometry {
 public:
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  // One particle following the parent, with the inherited age (only with a parent), the two
  // envelopes and the inherited direction.
  void SpawnFrom(const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;
};

class ZQK_PSGeometry_Trace : public ZQK_PtclSys_Geometry {
 public:
  // Points closer than this to the second-to-last point only drag the last one.
  static constexpr float kMinSpacing = 10.0f;
  static constexpr float kPointLifetime = 2.0f;

  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  void EmitParticles(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;
};

class ZQK_PSGeometry_Swarm : public ZQK_PtclSys_Geometry {
 public:
  ZQK_PSGeometry_Swarm();
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  // `count` particles around the parent, each with a PtclTr_Brownian.
  void SpawnFrom(const ZQK_PtclHandle& parent, ZQK_PtclList& out) override;

  MediaParamT<unsigned int> count{0u};
  UINTSclaleTo<float> speed;            // scale 0.04
  UINTSclaleTo<float> changeFrequency;  // headings per second: value x 0.02 + 0.1
  UINTSclaleTo<float> inertia;          // seconds: value x 0.02 + 0.02
  MediaParamT<unsigned int> width{0u};
  MediaParamT<unsigned int> height{0u};
};

// Uniform in [0, 1]: one draw of the process stream.
float TreeUnit();
