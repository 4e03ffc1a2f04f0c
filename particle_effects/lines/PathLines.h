// The two lines driven along their path by the timeline.
//
// ZQK_GrovingLine grows from the path's start to its end as the timeline's value rises and,
// with retract, shrinks towards the end while it fades out; its head restarts whenever the
// timeline leaves off (and every frame while the cycle length is 0 and the state is not off).
// Record "ZQK_GrovingLine" v1-2: start envelopes of width and opacity, retract (from v2), then
// the "ZQK_StaticLineCtrl" record.
//
// ZQK_SlidingLine is a strip of length Ls that enters at the path's start and leaves at its
// end once per cycle (a cycle starts in the first frame the timeline is on after it was not);
// mode 1 alternates the direction from cycle to cycle. Record "ZQK_SlidingLine" v1: Ls, mode,
// then the "ZQK_StaticLineCtrl" record.
#pragma once

#include "particle_effects/lines/ZQK_LineCtrl.h"

class ZQK_GrovingLine : public ZQK_StaticLineCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_GrovingLine";
  static constexpr int32_t kRecordVersion = 2;

  ZQK_GrovingLine() = default;
  ZQK_GrovingLine(const ZQK_GrovingLine&) = default;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;
  void Update(double time) override;
  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_GrovingLine(*this); }
  // E_C((D - x) / L) x E_A(x / L) x W, D the head distance.
  float GetWidthAt(float x) const override;
  // E_D((D - x) / L) x E_B(x / L) x the line appearance's opacity.
  float GetOpacityAt(float x) const override;

  ZQK_TaperParams startWidthEnvelope;    // C
  ZQK_TaperParams startOpacityEnvelope;  // D
  MediaParamT<int> retract{0};
  float headDistance = 0.0f;
  int lastState = 1;
};

class ZQK_SlidingLine : public ZQK_StaticLineCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_SlidingLine";
  static constexpr int32_t kRecordVersion = 1;

  ZQK_SlidingLine() = default;
  ZQK_SlidingLine(const ZQK_SlidingLine&) = default;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;
  void Update(double time) override;
  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_SlidingLine(*this); }
  // E_A(u) x W and E_B(u) x the line appearance's opacity, u = 1 - x / Ls.
  float GetWidthAt(float x) const override;
  float GetOpacityAt(float x) const override;

  MediaParamT<unsigned int> segmentLength{0u};
  MediaParamT<int> mode{0};
  bool armed = false;
};
