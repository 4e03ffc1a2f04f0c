// Scaled parameter kinds for times, speeds, rates and envelopes. Each is edited and stored as an
// unsigned integer and used through its float `result`; the default value of each kind is set
// after its scale and offset, so `result` matches from the start. Also the clock step every
// per-frame update shares (AdvanceClock) and the random duration of a range (RandomSeconds).
#pragma once

#include "scene/params/MediaControls.h"

// A speed factor (value * 1.0 by default, value 1) with the clock it drives.
class MediaSpeedParam : public UINTSclaleTo<float> {
 public:
  MediaSpeedParam();
  MediaSpeedParam(const MediaSpeedParam&) = default;
  MediaSpeedParam& operator=(const MediaSpeedParam& other) = default;

  // Steps the clock to `now` (seconds): step = now - last (0 when time went backwards, which
  // moves `last` back to `now`), capped at 0.2 s, times the speed factor; total += step.
  // The running values are double so that the clock keeps its pace after weeks of uptime; the
  // step, a frame's worth, is a float.
  void AdvanceClock(double now);

  float step = 0;
  double total = 0;
  double last = 0;
};

// A duration kept in hundredths of a second; `result` is seconds.
class TimeParam : public UINTSclaleTo<float> {
 public:
  TimeParam();
  TimeParam(const TimeParam&) = default;
  TimeParam& operator=(const TimeParam&) = default;
};

// A rate per second; `carry` keeps the fraction left over between frames.
class PerSecondCounter : public UINTSclaleTo<float> {
 public:
  PerSecondCounter() = default;
  PerSecondCounter(const PerSecondCounter&) = default;
  PerSecondCounter& operator=(const PerSecondCounter&) = default;

  float carry = 0;
};

// A jitter amount in percent; `result` is 1 - value / 100.
class ZQK_JitterMediaPrm : public UINTSclaleTo<float> {
 public:
  ZQK_JitterMediaPrm();
  ZQK_JitterMediaPrm(const ZQK_JitterMediaPrm&) = default;
  ZQK_JitterMediaPrm& operator=(const ZQK_JitterMediaPrm&) = default;
};

// A base value with a jitter amount: the jittered value lies between base * (1 - jitter/100)
// and the base.
class ZQK_JitterParam : public UINTSclaleTo<float> {
 public:
  ZQK_JitterParam();
  ZQK_JitterParam(const ZQK_JitterParam&) = default;
  ZQK_JitterParam& operator=(const ZQK_JitterParam&) = default;

  // base * (j + (1 - j) * r) with j = jitter.result and r = rand() / 32767 (one draw).
  float JitteredValue() const;

  UINTSclaleTo<float> jitter;
};

// A range [min, max] in hundredths of a second.
class MediaParamPair {
 public:
  MediaParamPair() = default;
  MediaParamPair(unsigned int min_value, unsigned int max_value)
      : min(min_value), max(max_value) {}
  MediaParamPair(const MediaParamPair&) = default;
  // Assigns both ends (each undo recorder is told, nobody else).
  MediaParamPair& operator=(const MediaParamPair& other) = default;

  MediaParamT<unsigned int> min;
  MediaParamT<unsigned int> max;
};

// Seconds drawn from the range: min when max <= min (no random number drawn), else
// rand() mod (max - min + 1) + min, times 0.01. The span is computed in 64 bits, so the full
// 32-bit range works too.
float RandomSeconds(const MediaParamPair& range);

// Rise and fall of a value along a line: four fractions (percent values, scale 0.01).
class ZQK_TaperParams {
 public:
  ZQK_TaperParams();
  ZQK_TaperParams(const ZQK_TaperParams&) = default;
  ZQK_TaperParams& operator=(const ZQK_TaperParams& other) {
    Assign(other);
    return *this;
  }

  // For each member in order: when the other's value differs, store it and notify with a null
  // source. Scale and offset stay.
  void Assign(const ZQK_TaperParams& other);

  UINTSclaleTo<float> riseEnd;
  UINTSclaleTo<float> fallStart;
  UINTSclaleTo<float> startLevel;
  UINTSclaleTo<float> endLevel;
};

// The envelope over a particle's normalised age: p1 rise end, p2 fall start, p4 level at age 0,
// p5 level at age 1 (fractions), p6 an overall factor; p0 and p3 are only stored.
class ZQK_AgeEnvelopeParams {
 public:
  ZQK_AgeEnvelopeParams();
  ZQK_AgeEnvelopeParams(const ZQK_AgeEnvelopeParams&) = default;
  ZQK_AgeEnvelopeParams& operator=(const ZQK_AgeEnvelopeParams&) = default;

  // The factor at normalised age `age`: the rise from p4 while age < p1, the fall to p5 while
  // age > p2, p6 between them (all times p6).
  float Factor(float age) const;

  int flag = 1;
  UINTSclaleTo<float> p0, p1, p2, p3, p4, p5, p6;
};

// A per-particle oscillation: mode 0 none, 1 harmonic, 2 noise; frequency and amplitude scaled.
class ZQK_OscilationPrm {
 public:
  ZQK_OscilationPrm();
  ZQK_OscilationPrm(const ZQK_OscilationPrm&) = default;
  ZQK_OscilationPrm& operator=(const ZQK_OscilationPrm&) = default;

  MediaParamT<int> mode;
  UINTSclaleTo<float> frequency;
  UINTSclaleTo<float> amplitude;
};
