// Hand-written bytes of the particle records, from their grammar: the appearance at any
// version, the system record of old and new versions, and the rig around them.
#pragma once

#include <string>

#include "tests/slides/SceneBytes.h"

namespace particle_test {

using namespace scenebytes;

inline Bytes Link(const std::string& path, uint64_t key) { return Cat({W(path), U64(key)}); }
inline Bytes Oscillation(uint32_t amplitude, uint32_t frequency, int32_t mode) {
  return Cat({U32(amplitude), U32(frequency), I32(mode)});
}

// An appearance record at `v` with values that differ from the defaults: texture "p.png",
// effect "fx.fx", texture clock 7, reverse 1, flip V 1, flip U 0, size 33, colour 0x0000FF with
// opacity 20 (from 11: a list of red and blue in mode 1), envelopes 10, 90, 20, 80, variations
// 30, 40, spin direction 1, spin clock 6, jitter 50, blend 1, levels 11, 12, 13 (twice),
// orientation 1, angle 45, spread 15, glow 2, reduction 60, glow colour 0x00FF00, brightness
// 75, passes 3, the blur link, oscillations (100, 50, 1) and (80, 40, 2), flags 0x11, gravity
// mode 2, gravity 4, air 25, waves (20, 10, 1) and (30, 20, 2).
inline Bytes AppearanceBytes(int v) {
  const Bytes links = Cat({I32(1), Link("p.png", 5)});
  Bytes b = v >= 7 ? Cat({W("Atlas"), links, U32(2), I32(2), I32(0), Link("p.png", 5)}) : links;
  b = Cat({b, Link("fx.fx", 9), U32(7), I32(1), I32(1), I32(0), U32(33)});
  b = v >= 11 ? Cat({b, I32(1), I32(2), U32(0x0000FF), U32(0xFF0000), I32(1), I32(0), U32(20)})
              : Cat({b, I32(0x0000FF), U32(20)});
  if (v >= 2)
    b = Cat({b, U32(10), U32(90), U32(20), U32(80), U32(30), U32(40), I32(1), U32(6), U32(50),
             I32(1)});
  if (v >= 3) b = Cat({b, U32(11), U32(12), U32(13), U32(13)});
  if (v >= 4) b = Cat({b, I32(1), U32(45), U32(15)});
  if (v >= 5) b = Cat({b, I32(2), U32(60), I32(0x00FF00), U32(75), I32(3)});
  if (v >= 6) b = Cat({b, Link("Ulbrame.dll", 202)});
  if (v >= 8) b = Cat({b, Oscillation(100, 50, 1), Oscillation(80, 40, 2)});
  if (v >= 9) b = Cat({b, I32(0x11), I32(2), U32(4), U32(25)});
  if (v >= 10) b = Cat({b, Oscillation(20, 10, 1), Oscillation(30, 20, 2)});
  return b;
}

// The smallest base record: "VQ_ABObj_Constructor" version 1, a name (no timing).
inline Bytes BaseRecord() { return Cat({Head("VQ_ABObj_Constructor", 1), W("rig")}); }

// The rig's own fields: a 100 x 50 area from (0, 0), rate value 50, lifetime 1.5, velocity
// (1, 2, 3).
inline Bytes RigFields() {
  return Cat({F32(0), F32(0), F32(0), F32(0), F32(50), F32(0), F32(100), F32(0), F32(0),
              F32(100), F32(50), F32(0), U32(50), F32(1.5f), F32(1), F32(2), F32(3)});
}

inline Bytes RigRecord(int systemVersion, const Bytes& systemBody) {
  return Cat({Head("TestParticleRig", 1), RigFields(), Head("ZQK_ParticleSystemCtrl", systemVersion),
              systemBody, BaseRecord()});
}

}  // namespace particle_test
