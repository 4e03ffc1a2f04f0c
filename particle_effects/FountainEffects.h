// Fountains with a look of their own: fire, smoke, water jet, light beams and fire stream. Each
// is a fountain with its own record head and fields in front of the fountain's record (the
// readers ignore their own version, so an old fountain layout may follow any head). Fire pushes
// its particles along their direction with the appearance's gravity; smoke puts them in a
// sideways wind and takes the appearance's forces off; the others play as the fountain.
#pragma once

#include "particle_effects/ZQK_BurstPtclSys.h"

// Own fields: an int32 and three uint32, stored only. Its particles get the constant force
// d x the appearance's gravity, whatever the forces flag.
class VQ_PtclFire : public ZQK_FontainPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_PtclFire";
  static constexpr int32_t kRecordVersion = 1;

  VQ_PtclFire() = default;
  VQ_PtclFire(const VQ_PtclFire&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_PtclFire(*this); }
  bool Write(VQ_Archive& ar) override;
  void InitParticle(ZQK_Particle& p) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<int> spare0{0};
  MediaParamT<unsigned int> spare1{0u}, spare2{0u}, spare3{0u};
};

// Own fields: a uint32 stored only, then the wind value (x 10 - 500 pixels per second). Each
// particle's first routine is a wind towards (w, 0, 0) of the appearance's air resistance; the
// appearance's forces flag is cleared for good.
class VQ_PtclSmoke : public ZQK_FontainPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_PtclSmoke";
  static constexpr int32_t kRecordVersion = 1;

  VQ_PtclSmoke();
  VQ_PtclSmoke(const VQ_PtclSmoke&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_PtclSmoke(*this); }
  bool Write(VQ_Archive& ar) override;
  void InitParticle(ZQK_Particle& p) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<unsigned int> spare{0u};
  UINTSclaleTo<float> wind;
};

// No own field; written at version 0.
class VQ_WaterJet : public ZQK_FontainPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_WaterJet";
  static constexpr int32_t kRecordVersion = 0;

  VQ_WaterJet() = default;
  VQ_WaterJet(const VQ_WaterJet&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_WaterJet(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
};

// No own field.
class VQ_LightBeams : public ZQK_FontainPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_LightBeams";
  static constexpr int32_t kRecordVersion = 1;

  VQ_LightBeams() = default;
  VQ_LightBeams(const VQ_LightBeams&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_LightBeams(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
};

// Own field: a uint32, stored only.
class VQ_PtclFireStream : public ZQK_FontainPtclSys {
 public:
  static constexpr char16_t kName[] = u"VQ_PtclFireStream";
  static constexpr int32_t kRecordVersion = 1;

  VQ_PtclFireStream() = default;
  VQ_PtclFireStream(const VQ_PtclFireStream&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_PtclFireStream(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<unsigned int> spare{0u};
};
