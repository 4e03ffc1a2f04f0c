// Generators stretched between two points, and the lightning bolt drawn between them: a jagged,
// tapering stroke made by midpoint displacement and corner cutting, with up to three levels of
// side branches, drawn as textured ribbons (cores in the primary colour, glows in the secondary)
// into the two masks of our effect 4071 (see MaskPass.h).
//
// A new bolt is made each time the timeline leaves off. With random 0 every bolt is drawn from
// a private stream restarted at the stored seed, so every bolt of the object is the same and
// the process stream is not touched; otherwise bolts draw from the process stream. While the
// timeline fades in the bolt lights up from its start, while on it flickers with 1D noise of
// the slide time, while fading out it dims with the square of the value.
//
// Sizes from the file are bounded: at most 10 displacement passes, 1024 branches of each
// level, and no branch is added once the bolt holds 16384 points (logged once).
//
// Record "VQ_StringGenerator", version 1: start x, y, z, end x, y, z (float32), then the
// "VQ_TexParticleGenerator" record.
// Record "VQ_LightningGN", version 2: core width, subdivisions, jaggedness, seed, branch length,
// branch angle, taper, branches, sub-branches, twigs (uint32 each); below version 2 seven
// timing values o1..o7; flicker, glow width (uint32), random (int32); then the
// "VQ_StringGenerator" record. An old record's timing values become a random timeline.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Random.h"
#include "generators/base/GenQuads.h"
#include "generators/base/VQ_TexParticleGenerator.h"

class VQ_StringGenerator : public VQ_TexParticleGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_StringGenerator() = default;
  VQ_StringGenerator(const VQ_StringGenerator& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<base::Vec3> start;
  MediaParamT<base::Vec3> end;
};

// A point of a bolt: 1 at the start of the main stroke to 0 at its end along `along`, and the
// branch that leaves here (empty when none).
struct VQ_BoltPoint {
  base::Vec3 position{};
  float width = 1.0f;
  float along = 0.0f;
  std::vector<VQ_BoltPoint> branch;
};

class VQ_LightningGN : public VQ_StringGenerator {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int kMaxSubdivisions = 10;
  static constexpr uint32_t kMaxBranches = 1024;
  static constexpr size_t kMaxPoints = 16384;

  VQ_LightningGN();
  VQ_LightningGN(const VQ_LightningGN& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  void Reset() override { lastTime = 0; }
  void SpawnInstance() override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  // Keeps the slide time; a new bolt the first frame the timeline is not off; lays it out.
  void Update(double time, VQ_ParticlesObj* object) override;
  // The textured attach, a first bolt, the target and three layers.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_LightningGN(*this); }

  void GenerateBolt();
  // Layer 0: the caps and core ribbons, layer 1: the glow ribbons, layer 2: the end glows.
  void LayOutBolt(VQ_ParticlesObj* object);
  // The brightness of a point at `along` from the timeline's state and value.
  float LightningBrightness(float along) const;
  // Points in the bolt, branches included.
  size_t PointCount() const { return points_; }

  MediaParamT<unsigned int> coreWidth;
  MediaParamT<unsigned int> subdivisions;
  UINTSclaleTo<float> jaggedness;    // value x 0.004
  MediaParamT<unsigned int> seed;
  UINTSclaleTo<float> branchLength;  // value x 0.01
  UINTSclaleTo<float> branchAngle;   // value x pi / 200 radians
  UINTSclaleTo<float> taper;         // 1 - value / 100: the width factor at a stroke's end
  MediaParamT<unsigned int> branches;
  MediaParamT<unsigned int> subBranches;
  MediaParamT<unsigned int> twigs;
  UINTSclaleTo<float> flicker;       // value x 0.01
  MediaParamT<unsigned int> glowWidth;
  MediaParamT<int> random;
  std::vector<VQ_BoltPoint> bolt;
  double lastTime = 0;  // the slide time of the last update
  bool generated = false;

 protected:
  int LibraryEffectId() const override;

 private:
  struct PlanEntry {
    int index = -1;
    std::vector<PlanEntry> children;
  };
  struct Counters {
    int core = 0, glow = 0, ends = 0;
  };
  struct Segment {
    VQ_GenQuad core, glow;
    float uStep = 0;
  };

  int Draw();
  void GenerateBranch(base::Vec3 from, base::Vec3 to, std::vector<VQ_BoltPoint>& points,
                      int passes, float width, std::vector<PlanEntry>& plan, float along);
  Segment SegmentQuads(const VQ_BoltPoint& a, const VQ_BoltPoint& b) const;
  void LayOutBranch(const std::vector<VQ_BoltPoint>& points, VQ_ParticlesObj* object,
                    Counters& counters, float u0, float noise) const;
  float Brightness(float along, float noise) const;
  float FlickerNoise() const;

  base::LcgStream stream_;
  size_t points_ = 0;
  bool pointsLogged_ = false;
};
