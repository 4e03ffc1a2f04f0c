// The lines that run along an editable spline path: ZQK_LineCtrl holds the path, the line
// appearance and the off-screen surface of its multiply blend, the head offsets and the path
// sampled 100 steps per segment; ZQK_StaticLineCtrl adds the strip builder between two
// distances along the path, the head particle that rides at the strip's end, the width and the
// opacity envelope. The growing and sliding lines derive from it (PathLines.h).
//
// Layers: the strip in layer 0, the head in layer 1 (drawn with show particles). Records:
// "ZQK_StaticLineCtrl" v1 (W, width envelope, opacity envelope, then the line record) and
// "ZQK_LineCtrl" v0-2 (control points, show particles, line appearance, head offsets, an int
// dropped below v2, then the particle-system record; below v2 the two appearances exchange
// their values after reading).
#pragma once

#include <vector>

#include "host/render/ZQK_PrerenderSurface.h"
#include "particle_effects/lines/LineStrip.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/paths/PathSampling.h"
#include "scene/paths/SplinePath.h"

// The head's lifetime: the age grows by the step and the head never dies; its lifetime (the
// timeline's cycle, or a share of it) sets the head's life fraction.
class IPR_HeadAge : public IPR_ConstantAge {
 public:
  explicit IPR_HeadAge(float lifetime_seconds) : IPR_ConstantAge(lifetime_seconds) {}
  bool Step(float step, ZQK_Particle& p) override;
};

class ZQK_LineCtrl : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr int32_t kLineRecordVersion = 2;
  static constexpr int kLineObjectKind = 9;
  static constexpr int kStepsPerSegment = 100;

  ZQK_LineCtrl() = default;
  // Every member; the surface of the copy has no texture.
  ZQK_LineCtrl(const ZQK_LineCtrl&) = default;

  int GetObjectKind() const override { return kLineObjectKind; }
  int DrawsToLightMap() const override;
  // The base's attach (system appearance, callback), then the path sampled.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The strip (layer 0), then with show particles the head (layer 1).
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;

  // samples := the path sampled 100 steps per segment, from its last point with `reverse`.
  void ResampleLine();
  // The path's total length.
  float PathLength() const { return path.totalLength; }

  // The "ZQK_LineCtrl" record (head included) and the body of version `version`.
  bool ReadLine(VQ_Archive& ar);
  bool ReadLineBody(VQ_Archive& ar, int32_t version);
  bool WriteLine(VQ_Archive& ar);

  SplinePath path;
  MediaParamT<int> showParticles{0};
  ZQK_ParticleAppearance lineAppearance;
  ZQK_PrerenderSurface surface;
  ZQK_MediaFloat headSide{0.0f};
  ZQK_MediaFloat headForward{0.0f};
  bool reverse = false;
  std::vector<ZQK_PathSample> samples;
};

class ZQK_StaticLineCtrl : public ZQK_LineCtrl {
 public:
  static constexpr int32_t kStaticRecordVersion = 1;

  ZQK_StaticLineCtrl();
  ZQK_StaticLineCtrl(const ZQK_StaticLineCtrl& other);
  ~ZQK_StaticLineCtrl() override;

  bool Write(VQ_Archive& ar) override;
  // Line appearance flag bit 1 (its textures scaled), the line's attach, the line textures
  // and layer, two layers, and the head particle at (500, 500, 0).
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The clock and the system appearance only (no strip).
  void Update(double time) override;
  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_StaticLineCtrl(*this); }
  void EmitParticles(float, ZQK_Newborns&) override {}

  // Width and opacity (0..255) of a strip point x from the strip's end.
  virtual float GetWidthAt(float x) const;
  virtual float GetOpacityAt(float x) const;

  // The strip from distance a to b along the path into layer 0 (at most the quads the path
  // cursor counts), then the head stepped and placed at its end plus the offsets (layer 1).
  void BuildStrip(float a, float b);
  // The head's routines cleared, the system appearance's set-up with an IPR_HeadAge of
  // `lifetime`, age 0.
  void RestartHead(float lifetime);
  ZQK_Particle* Head() const { return heads.empty() ? nullptr : heads.front().Get(); }

  // The "ZQK_StaticLineCtrl" record (head included).
  bool ReadStatic(VQ_Archive& ar);
  bool WriteStatic(VQ_Archive& ar);

  ZQK_LineWidth width;
  ZQK_TaperParams opacityEnvelope;
  ZQK_ParticleList heads;
};
