// Hand-written bytes of the burst, fountain, splash and spray records and their effects' heads,
// from the record grammar, over two system tails: the current one (system 5, appearance 11, a
// full object base) that the writers give back byte for byte, and an old one (system 4, a name
// only) that carries no envelope, so what the old burst and splash layouts convert stays.
#pragma once

#include <string>

#include "tests/particles/ParticleRecordBytes.h"

namespace burst_test {

using namespace particle_test;

inline constexpr char kId[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// The system record at version 5 with the appearance of AppearanceBytes(11), speed 80, then the
// object base at version 4 (name "b", depth 100, the id, always on).
inline Bytes CurrentTail() {
  return Cat({Head("ZQK_ParticleSystemCtrl", 5), I32(11), W("Sphere"), AppearanceBytes(11),
              U32(80), Head("VQ_ABObj_Constructor", 4), W("b"), U32(100),
              Head("ZQK_RenderObjData", 1), W(kId), Head("ZQK_SmartTiming", 1), I32(0), I32(0),
              U32(0), Head("ZQK_ContinuesTimeLine", 1), Head("ZQK_Timing", 1)});
}

// The system record at version 4 (links, shape 3, effect, texture clock, size 40, colour,
// opacity, reverse and flips, speed 250), then the base with a name only.
inline Bytes OldTail() {
  return Cat({Head("ZQK_ParticleSystemCtrl", 4), I32(1), Link("s.png", 3), I32(1), I32(3),
              Link("e.fx", 4), U32(12), U32(40), I32(0x00AABBCC), U32(10), I32(0), I32(0),
              I32(0), U32(250), BaseRecord()});
}

// Burst fields 3 to 11: position (10, 20, 30), count 7, speed 25, range 400, 3D 0, direction
// 90, spread 30; gravity 4 and direction `gravityDirection` below 4; aim 1 and radius 50 from 2.
inline Bytes BurstFields(int version, int32_t gravityDirection = 1) {
  Bytes b = Cat({F32(10), F32(20), F32(30), U32(7), U32(25), U32(400), I32(0), U32(90), U32(30)});
  if (version <= 3) b = Cat({b, U32(4), I32(gravityDirection)});
  if (version >= 2) b = Cat({b, I32(1), U32(50)});
  return b;
}

inline Bytes BurstRecord(int version, const Bytes& tail, int32_t gravityDirection = 1) {
  return Cat({Head("ZQK_BurstPtclSys", version), BurstFields(version, gravityDirection), tail});
}

// A fountain of rate 60 around a burst record of `burstVersion` (version 2), or its own old
// layout (version 1: position, speed, range, 3D, direction, spread, gravity; no count, aim or
// radius).
inline Bytes FountainRecord(int version, const Bytes& tail, int burstVersion = 4) {
  if (version == 1)
    return Cat({Head("ZQK_FontainPtclSys", 1), U32(60), F32(10), F32(20), F32(30), U32(25),
                U32(400), I32(0), U32(90), U32(30), U32(4), I32(0), tail});
  return Cat({Head("ZQK_FontainPtclSys", version), U32(60), BurstRecord(burstVersion, tail)});
}

// Splash fields 3 to 11: area from (0, 0) to (100, 50), sector at (5, 6, 7) radius 40 direction
// 45 spread 20, choice 1, count 9.
inline Bytes SplashHeadFields() {
  return Cat({F32(0), F32(0), F32(0), F32(0), F32(50), F32(0), F32(100), F32(0), F32(0), F32(100),
              F32(50), F32(0), F32(5), F32(6), F32(7), U32(40), U32(45), U32(20), I32(1), U32(9)});
}

// The old layout's size variation 30, spare, fades and target.
inline Bytes OldFades(uint32_t in, uint32_t hold, uint32_t out, int32_t target) {
  return Cat({U32(30), I32(-1), U32(in), U32(hold), U32(out), I32(target)});
}

// Version 2 and up: lifetime 150, direction 90, spread 10, speed 60. Versions 0 and 1: the fades
// 100, 200, 100 shaping the opacity unless `fades` is given.
inline Bytes SplashRecord(int version, const Bytes& tail, const Bytes& fades = {}) {
  const Bytes own = version >= 2 ? Cat({U32(150), U32(90), U32(10), U32(60)})
                                 : (fades.empty() ? OldFades(100, 200, 100, 0) : fades);
  return Cat({Head("ZQK_SplashPtclSys", version), SplashHeadFields(), own, tail});
}

// A spray of rate 70 around a splash record (version 2), or its own old layout (version 1: the
// area and the fades, no sector, choice or count).
inline Bytes SprayRecord(int version, const Bytes& tail, const Bytes& fades = {}) {
  if (version == 1)
    return Cat({Head("ZQK_SprayPtclSys", 1), U32(70), F32(0), F32(0), F32(0), F32(0), F32(50),
                F32(0), F32(100), F32(0), F32(0), F32(100), F32(50), F32(0),
                fades.empty() ? OldFades(100, 200, 100, 0) : fades, tail});
  return Cat({Head("ZQK_SprayPtclSys", version), U32(70), SplashRecord(2, tail)});
}

}  // namespace burst_test
