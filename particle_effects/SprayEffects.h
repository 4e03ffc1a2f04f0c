// Sprays with a name and a field of their own: fog, bokeh lights, smoke 3 and shimmer. Each is
// a spray with its own record head and field in front of the spray's record (the readers ignore
// their own version, so an old spray layout may follow any head). The fog alone plays
// differently: its spin clock, speed and rate have finer scales (slow, sparse fog from the same
// stored values) and it pre-warms for 8 s.
#pragma once

#include "particle_effects/ZQK_SplashPtclSys.h"

// Own field: a uint32, stored only.
class VQ_PtclFog : public ZQK_SprayPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_PtclFog";
  static constexpr int32_t kRecordVersion = 1;

  // Spin clock x 0.0005, speed x 0.01, rate x 0.01.
  VQ_PtclFog();
  VQ_PtclFog(const VQ_PtclFog&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_PtclFog(*this); }
  bool Write(VQ_Archive& ar) override;
  float GetPrewarmTime() const override { return 8.0f; }
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<unsigned int> spare{0u};
};

// Own field: an int32, stored only.
class VQ_BokehLights : public ZQK_SprayPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_BokehLights";
  static constexpr int32_t kRecordVersion = 1;

  VQ_BokehLights() = default;
  VQ_BokehLights(const VQ_BokehLights&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_BokehLights(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<int> spare{0};
};

// Own field: a uint32, stored only.
class VQ_PtclSmoke3 : public ZQK_SprayPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_PtclSmoke3";
  static constexpr int32_t kRecordVersion = 1;

  VQ_PtclSmoke3() = default;
  VQ_PtclSmoke3(const VQ_PtclSmoke3&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_PtclSmoke3(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<unsigned int> spare{0u};
};

// No own field.
class VQ_Shimmer : public ZQK_SprayPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_Shimmer";
  static constexpr int32_t kRecordVersion = 1;

  VQ_Shimmer() = default;
  VQ_Shimmer(const VQ_Shimmer&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_Shimmer(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
};
