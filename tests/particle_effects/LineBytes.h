// Hand-written records of the ribbon lines, from their grammar, around the framework's
// appearance and particle-system records (tests/particles) and the scene-object base at
// version 4 (tests/sound).
#pragma once

#include "tests/particles/ParticleRecordBytes.h"
#include "tests/sound/SoundBytes.h"

namespace line_test {

using namespace particle_test;

inline Bytes Taper(uint32_t rise, uint32_t fall, uint32_t start, uint32_t end) {
  return Cat({U32(rise), U32(fall), U32(start), U32(end)});
}

// A Bezier point record: version 1, position, out handle, in handle.
inline Bytes BezierPoint(float x, float y) {
  return Cat({I32(1), F32(x), F32(y), F32(0), F32(0), F32(0), F32(0), F32(0), F32(0), F32(0)});
}

// A straight two-point path from (0, 0) to (400, 0).
inline Bytes TwoPoints() { return Cat({I32(2), BezierPoint(0, 0), BezierPoint(400, 0)}); }

// The line appearance field group: version 11, shape "Strip", the test appearance.
inline Bytes LineLook() { return Cat({I32(11), W("Strip"), AppearanceBytes(11)}); }

// The particle-system record v5 (appearance with shape "Sphere" and size 33, speed 80) and the
// scene-object base v4 named "line".
inline Bytes SystemRecord() {
  return Cat({Head("ZQK_ParticleSystemCtrl", 5), I32(11), W("Sphere"), AppearanceBytes(11),
              U32(80), soundbytes::BaseV4(u"line").Bytes()});
}

// The line base at `version` (2, or 0/1 with the dropped int): show particles 1, the head
// offsets 3 and -4.
inline Bytes LineBase(int version, const Bytes& points = TwoPoints()) {
  Bytes b = Cat({Head("ZQK_LineCtrl", version), points, I32(1), LineLook(), F32(3), F32(-4)});
  if (version < 2) b = Cat({b, I32(77)});
  return Cat({b, SystemRecord()});
}

// The static line v1: W 12, width envelope (10, 90, 0, 0), opacity envelope (0, 80, 0, 50).
inline Bytes StaticLine(const Bytes& lineBase) {
  return Cat({Head("ZQK_StaticLineCtrl", 1), U32(12), Taper(10, 90, 0, 0), Taper(0, 80, 0, 50),
              lineBase});
}

// The growing line: start envelopes (20, 100, 0, 0) and (0, 100, 30, 0), retract from v2.
inline Bytes GrowingLine(int version, const Bytes& lineBase = LineBase(2), int32_t retract = 1) {
  Bytes b = Cat({Head("ZQK_GrovingLine", version), Taper(20, 100, 0, 0), Taper(0, 100, 30, 0)});
  if (version >= 2) b = Cat({b, I32(retract)});
  return Cat({b, StaticLine(lineBase)});
}

// The sliding line v1: Ls 100, mode 1.
inline Bytes SlidingLine() {
  return Cat({Head("ZQK_SlidingLine", 1), U32(100), I32(1), StaticLine(LineBase(2))});
}

}  // namespace line_test

namespace line_test {

// The shooting line at `version`: intervals 0.25 .. 0.75 s, speed 100, amplitude 8, TL 50,
// W 6, width envelope (0, 100, 10, 0), frequency 500 (0.1 rad per unit), show 1, floats 1.5
// and 2.5.
inline Bytes ShootingLine(int version) {
  return Cat({Head("ZQK_ShootingLine", version), TwoPoints(), LineLook(), F32(0.25f),
              F32(0.75f), U32(100), U32(8), U32(50), U32(6), Taper(0, 100, 10, 0), U32(500),
              I32(1), F32(1.5f), F32(2.5f), SystemRecord()});
}

// The waving line v1: W 9, width envelope (0, 100, 0, 20), amplitude 20, second wave 50, show
// 1, head offsets 3 and -4, from (10, 20, 0) to (110, 20, 0).
inline Bytes WavingLine() {
  return Cat({Head("ZQK_WavingLine", 1), U32(9), Taper(0, 100, 0, 20), LineLook(), U32(20),
              U32(50), I32(1), F32(3), F32(-4), Head("VQ_StraightLine", 1), F32(10), F32(20),
              F32(0), F32(110), F32(20), F32(0), SystemRecord()});
}

}  // namespace line_test
