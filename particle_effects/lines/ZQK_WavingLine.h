// A ribbon between two points that waves sideways like a plucked string, with a head particle
// at its tip. VQ_StraightLine holds the two end points (record "VQ_StraightLine" v1: start,
// end, then the particle-system record); ZQK_WavingLine (record "ZQK_WavingLine" v1: W, width
// envelope, line appearance, amplitude, second-wave factor, show particles, head offsets, then
// the straight line's record) draws 100 quads of two standing waves whose amplitudes swing with
// the system clock's total, cut where the strip's running length reaches the distance between
// the points. Strip in layer 0, head in layer 1 (with show particles).
#pragma once

#include "host/render/ZQK_PrerenderSurface.h"
#include "particle_effects/lines/LineStrip.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

class VQ_StraightLine : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr int32_t kStraightRecordVersion = 1;

  // The "VQ_StraightLine" record (head included).
  bool ReadStraight(VQ_Archive& ar);
  bool WriteStraight(VQ_Archive& ar);

  MediaParamT<base::Vec3> start{base::Vec3{}};
  MediaParamT<base::Vec3> end{base::Vec3{}};
};

class ZQK_WavingLine : public VQ_StraightLine {
 public:
  static constexpr char16_t kName[] = u"ZQK_WavingLine";
  static constexpr int32_t kRecordVersion = 1;
  static constexpr int kSampleCount = 100;

  ZQK_WavingLine();
  ZQK_WavingLine(const ZQK_WavingLine&) = default;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;
  int DrawsToLightMap() const override;
  // The base's attach, two layers, the line appearance and surface, the axis, the head.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The base's reset, then the head again when the reset emptied the list.
  void Reset() override;
  void Update(double time) override;
  // The strip (layer 0), then with show particles the head (layer 1).
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_WavingLine(*this); }
  void EmitParticles(float, ZQK_Newborns&) override {}

  // Axis length, direction and normal from start to end.
  void UpdateAxis();
  // The strip's point and unit tangent at sample i of N at clock total T.
  base::Vec3 PointAt(int i, double T) const;
  base::Vec3 TangentAt(int i, double T) const;
  ZQK_Particle* Head() const { return particles.empty() ? nullptr : particles.front().Get(); }

  ZQK_LineWidth width;
  ZQK_ParticleAppearance lineAppearance;
  ZQK_PrerenderSurface surface;
  MediaParamT<unsigned int> amplitude{0u};
  UINTSclaleTo<float> secondWave;  // x 0.01
  MediaParamT<int> showParticles{0};
  ZQK_MediaFloat headSide{0.0f};
  ZQK_MediaFloat headForward{0.0f};
  float axisLength = 0.0f;
  base::Vec3 axis{};
  base::Vec3 normal{};

 private:
  // A head at the end point with an endless age limit, when the list has none.
  void EnsureHead();
  // The strip into layer 0 and the head along it.
  void WriteStrip(ZQK_Particle* head);
};
