// The scaled kinds for time, speed and envelopes, and the geometry and colour parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Random.h"
#include "scene/params/ColorParams.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/TimeParams.h"

namespace {

constexpr float kEps = 1e-5f;

// The first two numbers of the random stream after SRand(1).
constexpr int kFirstRand = 41;
constexpr int kSecondRand = 18467;

TEST(ParamKinds, DefaultsAndResults) {
  // The value is the raw integer a user edits; the result is value * scale + offset, so 50 for the
  // oscillation frequency reads as 5.0.
  struct Case {
    const char* name;
    unsigned int value;
    float result;
  };
  MediaSpeedParam speed;
  TimeParam time;
  PerSecondCounter counter;
  ZQK_JitterMediaPrm jitter_prm;
  ZQK_JitterParam jitter;
  ZQK_TaperParams taper;
  ZQK_AgeEnvelopeParams env;
  ZQK_OscilationPrm osc;
  ColorAlphaParam color_alpha;
  // The table holds pointers to the common float base, so parameters of different kinds and
  // members of larger groups share one loop. The objects above must outlive it.
  const std::pair<const UINTSclaleTo<float>*, Case> cases[] = {
      {&speed, {"speed", 1, 1.0f}},
      {&time, {"time", 0, 0.0f}},
      {&counter, {"per_second", 0, 0.0f}},
      {&jitter_prm, {"jitter_prm", 0, 1.0f}},
      {&jitter, {"jitter_base", 0, 0.0f}},
      {&jitter.jitter, {"jitter_amount", 0, 1.0f}},
      {&taper.riseEnd, {"taper_rise", 0, 0.0f}},
      {&taper.fallStart, {"taper_fall", 100, 1.0f}},
      {&taper.startLevel, {"taper_start", 0, 0.0f}},
      {&taper.endLevel, {"taper_end", 0, 0.0f}},
      {&env.p0, {"env_p0", 0, 0.0f}},
      {&env.p1, {"env_p1", 0, 0.0f}},
      {&env.p2, {"env_p2", 100, 1.0f}},
      {&env.p3, {"env_p3", 100, 1.0f}},
      {&env.p4, {"env_p4", 0, 0.0f}},
      {&env.p5, {"env_p5", 0, 0.0f}},
      {&env.p6, {"env_p6", 1, 1.0f}},
      {&osc.frequency, {"osc_frequency", 50, 5.0f}},
      {&osc.amplitude, {"osc_amplitude", 100, 0.5f}},
  };
  for (const auto& [param, c] : cases) {
    EXPECT_EQ(param->value, c.value) << c.name;
    EXPECT_NEAR(param->result, c.result, kEps) << c.name;
    // If the recorder started from another number, the first undo would bring back a value the
    // parameter never had.
    EXPECT_EQ(param->undo.current, c.value) << c.name << ": the recorder holds the default";
  }
  EXPECT_EQ(env.flag, 1);
  EXPECT_EQ(osc.mode.value, 0);
  EXPECT_EQ(speed.step, 0.0f);
  EXPECT_EQ(counter.carry, 0.0f);
  EXPECT_EQ(color_alpha.color.value, 0x00FFFFFFu);
  // Alpha runs backwards, as 255 - 2.55 * value: 0 is fully opaque at 255 and 100 gives 0.
  EXPECT_EQ(color_alpha.alpha.result, 255);
  color_alpha.alpha.SetValue(100);
  EXPECT_EQ(color_alpha.alpha.result, 0);
  // The jitter amount is also inverted: 1 - 30 / 100 = 0.7, the share of the base that is kept.
  jitter_prm.SetValue(30);
  EXPECT_NEAR(jitter_prm.result, 0.7f, kEps);
}

TEST(ParamKinds, CopiesCarryScaleOffsetAndClock) {
  MediaSpeedParam speed;
  speed.SetScale(0.5f, 0.0f);
  speed.SetValue(4);
  // Sets the clock fields to something other than their defaults, so that a copy which dropped
  // them would show.
  speed.AdvanceClock(0.1f);
  const MediaSpeedParam copy(speed);
  EXPECT_FLOAT_EQ(copy.result, 2.0f);
  EXPECT_FLOAT_EQ(copy.total, speed.total);
  EXPECT_FLOAT_EQ(copy.last, 0.1f);

  ZQK_JitterParam jitter;
  jitter.jitter.SetValue(40);
  const ZQK_JitterParam jitter_copy(jitter);
  EXPECT_NEAR(jitter_copy.jitter.result, 0.6f, kEps);
  // The two controls are the copy's own undo recorder and the scaled parameter observing itself;
  // neither points back into the original.
  EXPECT_EQ(jitter_copy.jitter.controls.size(), 2u);
}

// A step is the time since the last call, held between 0 and 0.2 seconds and then multiplied by
// the speed. The step is added to the total, and the last time moves to now even when the clock
// ran backwards or the speed is 0.
TEST(ParamKinds, AdvanceClockSteps) {
  struct Case {
    const char* name;
    unsigned int speed;
    float last, now;
    float step, total, new_last;
  } cases[] = {
      {"long_frame_clamped", 1, 4.0f, 5.0f, 0.2f, 0.2f, 5.0f},
      {"backwards_gives_zero", 1, 4.0f, 3.0f, 0.0f, 0.0f, 3.0f},
      {"double_speed", 2, 1.0f, 1.1f, 0.2f, 0.2f, 1.1f},
      {"clamped_before_speed", 3, 0.0f, 1.0f, 0.6f, 0.6f, 1.0f},
      {"speed_zero_stops", 0, 0.0f, 0.1f, 0.0f, 0.0f, 0.1f},
  };
  for (const Case& c : cases) {
    MediaSpeedParam p;
    p.SetValue(c.speed);
    // Written directly to put the clock at a chosen start without making a step, so the total
    // still begins at 0.
    p.last = c.last;
    p.AdvanceClock(c.now);
    // In clamped_before_speed the elapsed 1.0 is cut to 0.2 and then tripled to 0.6; clamping
    // after the speed would give 0.2.
    EXPECT_NEAR(p.step, c.step, kEps) << c.name;
    EXPECT_NEAR(p.total, c.total, kEps) << c.name;
    EXPECT_NEAR(p.last, c.new_last, kEps) << c.name;
  }
}

// The limits are whole hundredths of a second and both can be drawn: the result is (min + draw %
// (max - min + 1)) / 100. With 100 to 199 the draw 41 gives 141, or 1.41 seconds. When max is not
// above min, the result is min and the random stream is left alone.
TEST(ParamKinds, RandomSecondsRanges) {
  struct Case {
    const char* name;
    unsigned int min, max;
    float seconds;
    bool draws;
  } cases[] = {
      {"equal_ends", 100, 100, 1.0f, false},
      {"max_below_min", 200, 100, 2.0f, false},
      {"small_range", 100, 199, (kFirstRand % 100 + 100) * 0.01f, true},
      // A span above 2^31 is not cut by a signed 32-bit remainder (which would give 41 % 16).
      {"span_above_int_max", 0, 0xFFFFFFF0u, kFirstRand * 0.01f, true},
      // The full 32-bit range: max - min + 1 does not wrap to 0 (no division by zero).
      {"full_range", 0, 0xFFFFFFFFu, kFirstRand * 0.01f, true},
      {"top_of_range", 0xFFFFFFFEu, 0xFFFFFFFFu,
       static_cast<float>(0xFFFFFFFEu + kFirstRand % 2) * 0.01f, true},
  };
  for (const Case& c : cases) {
    // Seeding again in each case makes 41 the next draw, whatever the case before it used.
    base::SRand(1);
    const float s = RandomSeconds(MediaParamPair(c.min, c.max));
    // The comparison is exact because the expected numbers are built with the same float factor
    // 0.01f, not with a decimal literal.
    EXPECT_EQ(s, c.seconds) << c.name;
    // The next number of the stream shows whether a draw was made: 18467 after one draw, 41 after
    // none.
    EXPECT_EQ(base::Rand(), c.draws ? kSecondRand : kFirstRand) << c.name << ": draws";
  }
}

TEST(ParamKinds, JitteredValueLiesBetweenReducedAndFullBase) {
  ZQK_JitterParam p;
  p.SetValue(10);
  p.jitter.SetValue(30);
  base::SRand(1);
  // The random part fills only the share given up to jitter: the draw 41 gives 10 * (0.7 + 0.3 *
  // 0.00125) = 7.00375, and the largest draw would give the full 10.
  EXPECT_NEAR(p.JitteredValue(), 10.0f * (0.7f + 0.3f * kFirstRand / 32767.0f), kEps);
}

// The envelope rises from a start level to 1, stays there, falls to an end level, and is then
// multiplied by a peak factor. Here the rise ends at 0.2, the fall runs from 0.6 to 1, the levels
// are 0.5 and 0.2, and the factor is 2.
TEST(ParamKinds, AgeEnvelopeFactor) {
  ZQK_AgeEnvelopeParams env;
  EXPECT_FLOAT_EQ(env.Factor(0.5f), 1.0f);  // between the rise end 0 and the fall start 1
  env.p1.SetValue(20);
  env.p2.SetValue(60);
  env.p4.SetValue(50);
  env.p5.SetValue(20);
  env.p6.SetValue(2);
  struct Case {
    float age, factor;
  } cases[] = {
      {0.0f, 1.0f},   // start level 0.5, times 2
      {0.1f, 1.5f},   // half way up: (0.5 * 0.5 + 0.5) * 2
      {0.4f, 2.0f},   // plateau
      {0.8f, 1.2f},   // half way down: (0.5 * 0.8 + 0.2) * 2
      {1.0f, 0.4f},   // end level 0.2, times 2
  };
  // Age 0.8 is (0.8 - 0.6) / (1 - 0.6) = 0.5 of the way down the fall, so the level is 0.2 + 0.5 *
  // 0.8 = 0.6 and the factor 1.2.
  for (const Case& c : cases) EXPECT_NEAR(env.Factor(c.age), c.factor, kEps) << c.age;
  env.p2.SetValue(100);  // a fall starting at 1 has no length: no division by zero past it
  EXPECT_NEAR(env.Factor(1.5f), 0.4f, kEps);
}

// Counts notifications of every member it is attached to.
struct Counter : MediaControl {
  void OnChange(MediaControl*) override { ++calls; }
  int calls = 0;
};

TEST(ParamKinds, TaperAssignNotifiesOnlyChangedMembers) {
  ZQK_TaperParams a, b;
  Counter counter;
  // AppendControl, unlike Attach, does not call the control at once, so the count starts at 0. One
  // counter on all four members gives their total.
  for (UINTSclaleTo<float>* p : {&a.riseEnd, &a.fallStart, &a.startLevel, &a.endLevel})
    p->AppendControl(&counter);
  b.fallStart.SetValue(80);
  b.endLevel.SetValue(10);
  b.endLevel.SetScale(5.0f, 0.0f);  // scale is not copied
  // Assign sets each member through the equality check. The rise end and the start level are 0 on
  // both sides, so only the other two notify.
  a.Assign(b);
  EXPECT_EQ(counter.calls, 2);
  EXPECT_NEAR(a.fallStart.result, 0.8f, kEps);
  // The 10 is scaled by the target's own 0.01; had the factor 5 come along, the result would be
  // 50.
  EXPECT_NEAR(a.endLevel.result, 0.1f, kEps);
  // The parameters were declared before the counter and outlive it, so their lists must drop its
  // address first.
  for (UINTSclaleTo<float>* p : {&a.riseEnd, &a.fallStart, &a.startLevel, &a.endLevel})
    p->Detach(&counter);
}

// Assigning a pair updates the undo recorders but no attached control, in contrast to Assign on
// the taper group.
TEST(ParamKinds, PairAssignmentTellsOnlyRecorders) {
  MediaParamPair a(1, 2), b(30, 40);
  Counter counter;
  a.min.AppendControl(&counter);
  a = b;
  EXPECT_EQ(a.min.value, 30u);
  EXPECT_EQ(a.max.undo.current, 40u);
  EXPECT_EQ(counter.calls, 0);
  a.min.Detach(&counter);
}

void ExpectVec(base::Vec4 v, float x, float y) {
  EXPECT_NEAR(v.x, x, kEps);
  EXPECT_NEAR(v.y, y, kEps);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.w, 0.0f);
}

// The direction is (cos, sin) of the angle in degrees, and the normal is the same vector turned a
// further 90 degrees: at 90 they are (0, 1) and (-1, 0).
TEST(GeometryParams, DirectionVectorsFollowTheAngle) {
  MediaDirection d;
  ExpectVec(d.direction, 1, 0);  // angle 0 from the start
  ExpectVec(d.normal, 0, 1);
  d.SetValue(90);
  ExpectVec(d.direction, 0, 1);
  ExpectVec(d.normal, -1, 0);
  d.SetValue(225);
  ExpectVec(d.direction, -std::sqrt(0.5f), -std::sqrt(0.5f));
  MediaDirection copy(d);
  ExpectVec(copy.direction, -std::sqrt(0.5f), -std::sqrt(0.5f));
  copy.SetValue(0);  // the copy has its own callback
  ExpectVec(copy.direction, 1, 0);
  ExpectVec(d.direction, -std::sqrt(0.5f), -std::sqrt(0.5f));
  // A raw store tells nobody, so until UpdateVectors runs the vectors still belong to 225 degrees.
  d.value = 180;  // stored raw: the reader calls UpdateVectors itself
  d.UpdateVectors();
  ExpectVec(d.direction, -1, 0);
}

// The direction is (cos(phi), sin(phi)) with phi = 360 - (angle + r), where r lies within plus or
// minus the spread. For angle 90 and no spread, phi is 270 and the vector (0, -1). A draw is used
// up even when the spread is 0.
TEST(GeometryParams, SectorRandomDirectionTurnsTheOtherWay) {
  MediaSector s;
  s.SetValue(90);
  base::SRand(1);
  base::Vec3 v = s.RandomDirection();
  EXPECT_NEAR(v.x, 0, kEps);
  EXPECT_NEAR(v.y, -1, kEps);
  EXPECT_EQ(v.z, 0);
  EXPECT_EQ(base::Rand(), kSecondRand);  // one draw per call

  // spread 90: r = 41 / 32767 * 180 - 90 = -89.774774 degrees; phi = 449.774774 degrees.
  s.SetValue(0);
  s.spread.SetValue(90);
  base::SRand(1);
  v = s.RandomDirection();
  EXPECT_NEAR(v.x, 0.0039314f, 1e-5f);
  EXPECT_NEAR(v.y, 0.9999923f, 1e-5f);
}

TEST(GeometryParams, QuadFromSizeAndCopies) {
  MediaQuad q;
  EXPECT_EQ(q.c3.value, (base::Vec3{0, 0, 0}));
  Counter counter;
  q.c0.AppendControl(&counter);
  // The third argument is the centre, and half the size goes to each side: x runs from 1 - 2 to 1
  // + 2 and y from 1 - 1 to 1 + 1, while z is taken over. The corners go low y then high y, on the
  // left side first.
  q.SetFromSize(4, 2, {1, 1, 5});
  EXPECT_EQ(q.c0.value, (base::Vec3{-1, 0, 5}));
  EXPECT_EQ(q.c1.value, (base::Vec3{-1, 2, 5}));
  EXPECT_EQ(q.c2.value, (base::Vec3{3, 0, 5}));
  EXPECT_EQ(q.c3.value, (base::Vec3{3, 2, 5}));
  EXPECT_EQ(counter.calls, 0);
  const MediaQuad copy(q);
  EXPECT_EQ(copy.c2.value, (base::Vec3{3, 0, 5}));
  // An empty list means that a corner has no undo recorder either, unlike the other parameters
  // here.
  EXPECT_TRUE(copy.c0.controls.empty());
  q.c0.Detach(&counter);
}

TEST(GeometryParams, RectangleCopiesAllSixValues) {
  MediaRectangle r;
  r.left.value = -1;
  r.right.value = 2;
  r.top.value = 3;
  r.bottom.value = 4;
  r.extra1.value = 5;
  r.extra2.value = 6;
  const MediaRectangle copy(r);
  EXPECT_EQ(copy.left.value, -1);
  EXPECT_EQ(copy.bottom.value, 4);
  // The source was filled by raw stores its recorder never heard of, so the 4 comes from the
  // copied value and not from a copied recorder.
  EXPECT_EQ(copy.bottom.undo.current, 4);
  EXPECT_EQ(copy.extra2.value, 6);
  EXPECT_EQ(copy.left.controls.size(), 1u);
}

// The hue is split into sectors of 60 degrees with a fraction f. Hue 200 is sector 3 with f = 1/3:
// p = 0.8 * (1 - 0.5) = 0.4 and q = 0.8 * (1 - 0.5 / 3) = 0.6667, with v = 0.8.
TEST(ColorParams, HsbToRgb) {
  struct Case {
    unsigned int h, s, b;
    float r, g, bl;
  } cases[] = {
      {30, 100, 100, 1.0f, 0.5f, 0.0f},
      {77, 0, 40, 0.4f, 0.4f, 0.4f},
      {120, 100, 50, 0.0f, 0.5f, 0.0f},
      {200, 50, 80, 0.4f, 2.0f / 3 * 1.0f, 0.8f},  // sector 3: (p, q, v)
      {300, 100, 100, 1.0f, 0.0f, 1.0f},
      {360, 100, 100, 1.0f, 0.0f, 1.0f},  // sector 6 takes (v, p, q)
  };
  for (const Case& c : cases) {
    SmartColorHSB color;
    // A new object holds zeros, even in w, until the first computation sets w to 1.
    EXPECT_EQ(color.color, (base::Vec4{0, 0, 0, 0}));
    color.SetHSB(c.h, c.s, c.b);
    EXPECT_NEAR(color.color.x, c.r, kEps) << c.h;
    EXPECT_NEAR(color.color.y, c.g, kEps) << c.h;
    EXPECT_NEAR(color.color.z, c.bl, kEps) << c.h;
    EXPECT_EQ(color.color.w, 1.0f);
  }
}

TEST(ColorParams, HsbObservesItsParametersAndCopies) {
  SmartColorHSB color;
  color.SetHSB(0, 100, 100);
  EXPECT_EQ(color.color, (base::Vec4{1, 0, 0, 1}));
  color.brightness.SetValue(50);  // any of the three parameters recomputes
  EXPECT_NEAR(color.color.x, 0.5f, kEps);
  SmartColorHSB copy(color);
  EXPECT_NEAR(copy.color.x, 0.5f, kEps);
  // Hue 120 puts the copied brightness 0.5 into green.
  copy.hue.SetValue(120);
  EXPECT_NEAR(copy.color.y, 0.5f, kEps);
  EXPECT_NEAR(color.color.y, 0.0f, kEps);  // the original is not observing the copy
}

TEST(ColorParams, ColorListDefaultsAndAssign) {
  ZQK_ColorList list;
  EXPECT_EQ(list.colors.value, (std::vector<COLORREF>{0x00FFFFFFu, 0x00000000u}));
  EXPECT_EQ(list.colors.selected.value, -1);
  EXPECT_EQ(list.opacity.result, 255);
  EXPECT_EQ(list.colors.undo.current, list.colors.value);

  ZQK_ColorList other;
  // Raw stores leave this object's recorders behind, so the recorder values checked below must
  // come from Assign itself.
  other.colorMode.value = 2;
  other.randomPhase.value = 1;
  other.colors.value = {0x00112233u};
  other.colors.selected.value = 0;
  other.opacity.SetValue(50);
  Counter counter;
  list.opacity.AppendControl(&counter);
  list.Assign(other);
  EXPECT_EQ(list.colorMode.value, 2);
  EXPECT_EQ(list.colorMode.undo.current, 2);
  EXPECT_EQ(list.randomPhase.value, 1);
  EXPECT_EQ(list.colors.value, (std::vector<COLORREF>{0x00112233u}));
  EXPECT_EQ(list.colors.undo.current, list.colors.value);
  EXPECT_EQ(list.colors.selected.value, 0);
  EXPECT_EQ(list.opacity.result, 127);  // 255 - 127.5 truncated
  // The other members are assigned so that only their recorders follow; opacity goes through
  // SetValue, which also recomputes its byte.
  EXPECT_EQ(counter.calls, 1);          // the opacity's observers hear of it
  list.opacity.Detach(&counter);
}

}  // namespace
