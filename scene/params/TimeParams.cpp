// Time, speed and envelope parameters (see TimeParams.h).
#include "scene/params/TimeParams.h"

#include <cstdint>

#include "base/Random.h"

namespace {

constexpr float kMaxClockStep = 0.2f;  // a long frame counts as 0.2 s

}  // namespace

MediaSpeedParam::MediaSpeedParam() { SetValue(1, nullptr); }

void MediaSpeedParam::AdvanceClock(double now) {
  if (now < last) last = now;
  double elapsed = now - last;
  last = now;
  if (elapsed > kMaxClockStep) elapsed = kMaxClockStep;
  step = static_cast<float>(elapsed) * result;
  total += step;
}

TimeParam::TimeParam() {
  SetScale(0.01f, 0.0f);
  SetValue(0, nullptr);
}

ZQK_JitterMediaPrm::ZQK_JitterMediaPrm() {
  SetScale(-0.01f, 1.0f);
  SetValue(0, nullptr);
}

ZQK_JitterParam::ZQK_JitterParam() {
  jitter.SetScale(-0.01f, 1.0f);
  SetValue(0, nullptr);
  jitter.SetValue(0, nullptr);
}

float ZQK_JitterParam::JitteredValue() const {
  const float j = jitter.result;
  const float r = static_cast<float>(base::Rand()) / 32767.0f;
  return result * (j + (1.0f - j) * r);
}

float RandomSeconds(const MediaParamPair& range) {
  const unsigned int lo = range.min.value;
  const unsigned int hi = range.max.value;
  uint64_t v = lo;
  if (hi > lo) {
    // max - min + 1 in 64 bits: the full range 0..4294967295 has a span of 2^32, which a
    // 32-bit span would wrap to 0.
    const uint64_t span = uint64_t{hi} - lo + 1;
    const uint64_t r = static_cast<uint64_t>(base::Rand());
    v = r % span + lo;
  }
  return static_cast<float>(static_cast<unsigned int>(v)) * 0.01f;
}

ZQK_TaperParams::ZQK_TaperParams() {
  for (UINTSclaleTo<float>* p : {&riseEnd, &fallStart, &startLevel, &endLevel})
    p->SetScale(0.01f, 0.0f);
  riseEnd.SetValue(0, nullptr);
  fallStart.SetValue(100, nullptr);
  startLevel.SetValue(0, nullptr);
  endLevel.SetValue(0, nullptr);
}

void ZQK_TaperParams::Assign(const ZQK_TaperParams& other) {
  riseEnd.SetValue(other.riseEnd.value, nullptr);
  fallStart.SetValue(other.fallStart.value, nullptr);
  startLevel.SetValue(other.startLevel.value, nullptr);
  endLevel.SetValue(other.endLevel.value, nullptr);
}

ZQK_AgeEnvelopeParams::ZQK_AgeEnvelopeParams() {
  for (UINTSclaleTo<float>* p : {&p0, &p1, &p2, &p3, &p4, &p5}) p->SetScale(0.01f, 0.0f);
  p6.SetScale(1.0f, 0.0f);
  p0.SetValue(0, nullptr);
  p1.SetValue(0, nullptr);
  p2.SetValue(100, nullptr);
  p3.SetValue(100, nullptr);
  p4.SetValue(0, nullptr);
  p5.SetValue(0, nullptr);
  p6.SetValue(1, nullptr);
}

float ZQK_AgeEnvelopeParams::Factor(float age) const {
  const float rise_end = p1.result, fall_start = p2.result;
  const float start_level = p4.result, end_level = p5.result, scale = p6.result;
  if (age < rise_end) return (age / rise_end * (1.0f - start_level) + start_level) * scale;
  if (age > fall_start) {
    const float fall = 1.0f - fall_start;
    // A fall starting at age 1 has no length: past it the value is the end level.
    if (fall == 0.0f) return end_level * scale;
    return ((1.0f - age) / fall * (1.0f - end_level) + end_level) * scale;
  }
  return scale;
}

ZQK_OscilationPrm::ZQK_OscilationPrm() {
  mode = 0;
  frequency.SetScale(0.1f, 0.0f);
  frequency.SetValue(50, nullptr);
  amplitude.SetScale(0.005f, 0.0f);
  amplitude.SetValue(100, nullptr);
}
