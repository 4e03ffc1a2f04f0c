// The growing and sliding lines.
#include "particle_effects/lines/PathLines.h"

#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

namespace {

// The defaults stand in when there is no current timing: value 1 shows a growing line at full
// length, while progress 0 leaves a sliding one with an empty strip.
struct TimelineNow {
  float value = 1.0f, progress = 0.0f, cycle = 0.0f;
  int state = 0;
};

TimelineNow Now(const ZQK_SmartTiming& timing) {
  TimelineNow now;
  if (const ZQK_Timing* t = timing.Current()) {
    now.value = t->GetValue();
    now.progress = t->GetProgress();
    now.cycle = t->GetCycleLength();
    now.state = t->GetState();
  }
  return now;
}

}  // namespace

// ---- ZQK_GrovingLine ----

void ZQK_GrovingLine::Update(double time) {
  ZQK_StaticLineCtrl::Update(time);
  const TimelineNow now = Now(timing);
  constexpr int kOff = 1, kFadingOut = 3;
  // lastState starts as off, so the first frame in another state restarts the head as well.
  if ((now.cycle == 0.0f && now.state != kOff) || (lastState == kOff && now.state != kOff))
    RestartHead(now.cycle);
  lastState = now.state;
  const float L = PathLength();
  headDistance = now.value * L;
  if (retract.value != 0 && now.state == kFadingOut) {
    // While fading out the value falls, so the strip's start moves forward and its end stays put:
    // for L 400 and value 0.25 it covers 300 to 400. Without retract it would cover 0 to 100.
    BuildStrip(L - headDistance, L);
  } else {
    BuildStrip(0.0f, headDistance);
  }
}

float ZQK_GrovingLine::GetWidthAt(float x) const {
  const float L = PathLength();
  // The first envelope runs back from the head and moves with it; the second is fixed to the path.
  // StripFraction gives 0 for an empty path, so nothing divides by zero.
  return TaperEnvelope(startWidthEnvelope, StripFraction(headDistance - x, L)) *
         width.At(StripFraction(x, L));
}

float ZQK_GrovingLine::GetOpacityAt(float x) const {
  const float L = PathLength();
  return TaperEnvelope(startOpacityEnvelope, StripFraction(headDistance - x, L)) *
         TaperEnvelope(opacityEnvelope, StripFraction(x, L)) *
         static_cast<float>(lineAppearance.colors.opacity.result);
}

bool ZQK_GrovingLine::Read(VQ_Archive& ar, int32_t version) {
  ReadTaperParams(ar, startWidthEnvelope);
  ReadTaperParams(ar, startOpacityEnvelope);
  if (version >= 2) {
    retract.Assign(ReadI32(ar));
  } else {
    // Version 1 stores no retract, so it is set explicitly rather than left at an earlier value.
    retract.SetValue(0);
  }
  return ReadStatic(ar);
}

bool ZQK_GrovingLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  WriteTaperParams(ar, startWidthEnvelope);
  WriteTaperParams(ar, startOpacityEnvelope);
  ar->Write(int32_t{retract.value});
  return WriteStatic(ar);
}

// ---- ZQK_SlidingLine ----

void ZQK_SlidingLine::Update(double time) {
  ZQK_StaticLineCtrl::Update(time);
  const TimelineNow now = Now(timing);
  const float L = PathLength();
  const auto Ls = static_cast<float>(segmentLength.value);
  // State 0 is the on state. `armed` remembers a frame in any other state, so a start fires once
  // per on phase and not in every frame of it.
  if (armed) {
    if (now.state == 0) {
      armed = false;
      if (mode.value == 1) {
        reverse = !reverse;
        ResampleLine();
      } else if (reverse) {
        // Leaving mode 1 can strand the line in reverse; the next start turns it forward. The line
        // is resampled only when its direction changes.
        reverse = false;
        ResampleLine();
      }
      // The front covers Ls + L in a cycle but the head only L. A cycle of 4 with L 300 and Ls 100
      // gives the head 3.
      RestartHead(StripFraction(now.cycle * L, Ls + L));
    }
  } else if (now.state != 0) {
    armed = true;
  }
  // D is the strip's front. With L 300 and Ls 100, progress 0.5 gives a strip from 100 to 200, and
  // progress 1 gives 300 to 400, wholly past the path's end.
  const float D = now.progress * (Ls + L);
  const float start = D - Ls > 0.0f ? D - Ls : 0.0f;
  if (D > L)
    if (ZQK_Particle* head = Head()) head->values[2] = 0.0f;
  BuildStrip(start, D);
}

float ZQK_SlidingLine::GetWidthAt(float x) const {
  const auto Ls = static_cast<float>(segmentLength.value);
  // The fraction is reversed: x = Ls reads the envelope at 0 and x = 0 reads it at 1.
  return width.At(1.0f - StripFraction(x, Ls));
}

float ZQK_SlidingLine::GetOpacityAt(float x) const {
  const auto Ls = static_cast<float>(segmentLength.value);
  return TaperEnvelope(opacityEnvelope, 1.0f - StripFraction(x, Ls)) *
         static_cast<float>(lineAppearance.colors.opacity.result);
}

bool ZQK_SlidingLine::Read(VQ_Archive& ar, int32_t) {
  segmentLength.Assign(ReadU32(ar));
  mode.Assign(ReadI32(ar));
  return ReadStatic(ar);
}

bool ZQK_SlidingLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(segmentLength.value));
  ar->Write(int32_t{mode.value});
  return WriteStatic(ar);
}
