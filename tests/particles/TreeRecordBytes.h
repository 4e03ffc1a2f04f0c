// Hand-written bytes of the particle-tree records, from their grammar: geometries, emitters,
// nodes, leaves, the root and the preset. Values differ from the defaults so that a field read
// into the wrong member shows.
#pragma once

#include <string>

#include "tests/particles/LatestBaseBytes.h"
#include "tests/slides/SceneBytes.h"

namespace tree_test {

using namespace scenebytes;

inline Bytes Link(const std::string& path, uint64_t key) { return Cat({W(path), U64(key)}); }
inline Bytes Oscillation(uint32_t a, uint32_t f, int32_t mode) {
  return Cat({U32(a), U32(f), I32(mode)});
}
// int32 flag, then p0..p6.
inline Bytes Envelope(uint32_t rise, uint32_t fall) {
  return Cat({I32(1), U32(0), U32(rise), U32(fall), U32(100), U32(10), U32(20), U32(2)});
}
// int32 1, direction 2 (own sign), speed 60, jitter 10, orientation 2, angle 30, jitter 5.
inline Bytes Spin() { return Cat({I32(1), I32(2), U32(60), U32(10), I32(2), U32(30), U32(5)}); }
inline Bytes Forces(int32_t mode) { return Cat({I32(1), I32(mode), U32(4), U32(25)}); }

// The geometry base record named `name` at (x, 2, 3).
inline Bytes GeometryBase(const std::string& name, float x) {
  return Cat({Head("ZQK_PtclSys_Geometry", 1), W(name), F32(x), F32(2), F32(3),
              Oscillation(100, 40, 1), Oscillation(60, 20, 2), U32(150), U32(30), U32(25),
              U32(50), Envelope(20, 80), Envelope(10, 90), Oscillation(7, 30, 1),
              Oscillation(9, 40, 0), Spin()});
}
inline Bytes PointGeometry(const std::string& name, float x = 1) {
  return Cat({Head("ZQK_PSGeometry_Point", 1), GeometryBase(name, x)});
}
inline Bytes TraceGeometry() { return Cat({Head("ZQK_PSGeometry_Trace", 1), GeometryBase("tg", 4)}); }
inline Bytes SwarmGeometry() {
  return Cat({Head("ZQK_PSGeometry_Swarm", 1), U32(12), U32(25), U32(45), U32(5), U32(80),
              U32(40), GeometryBase("sw", 5)});
}
inline Bytes EmitterBase(const std::string& name) {
  return Cat({Head("ZQK_PSGeometry_Emitter", 1), F32(1.5f), U32(8), F32(0.5f), F32(0.25f),
              F32(0.1f), U32(120), U32(20), I32(1), GeometryBase(name, 6)});
}
inline Bytes PointEmitter() {
  return Cat({Head("ZQK_PSGeomEmit_Point", 1), U32(270), U32(40), U32(15), I32(1), Forces(3),
              EmitterBase("ep")});
}
inline Bytes SectorEmitter() {
  return Cat({Head("ZQK_PSGeomEmit_Sector", 1), U32(10), U32(90), U32(30), U32(200), U32(60),
              Forces(1), EmitterBase("es")});
}
inline Bytes RectEmitter() {
  return Cat({Head("ZQK_PSGeomEmit_Rect", 1), U32(64), U32(32), U32(45), U32(10), Forces(0),
              EmitterBase("er")});
}
inline Bytes StreamEmitter() {
  return Cat({Head("ZQK_PSGeomEmit_Stream", 1), F32(-50), F32(0), F32(0), F32(50), F32(10),
              F32(0), U32(80), U32(100), I32(1), EmitterBase("est")});
}

inline Bytes Node(const std::string& name, const Bytes& geometry, int32_t count,
                  const Bytes& children) {
  return Cat({Head("ZQK_PSTree_Node", 1), W(name), geometry, I32(count), children});
}
inline Bytes Stem(const std::string& name, const Bytes& geometry, int32_t count,
                  const Bytes& children) {
  return Cat({Head("ZQK_PSTree_Stem", 1), Node(name, geometry, count, children)});
}
// A leaf body on "shape.png" in a 4 x 2 atlas, glow mode `glow`, blend 1.
inline Bytes LeafBody(const std::string& name, const Bytes& geometry, int32_t glow) {
  const Bytes named = Cat({W("atlas"), I32(1), Link("shape.png", 3), U32(2), I32(4), I32(2),
                           Link("shape.png", 3)});
  const Bytes colors = Cat({I32(1), I32(2), U32(0x0000FF), U32(0x00FF00), I32(1), I32(0), U32(20)});
  return Cat({Head("ZQK_PSTree_Leaf", 1), Link("Ulbrame.dll", 202), named, U32(50), I32(1), I32(1),
              I32(0), U32(24), colors, I32(1), I32(glow), U32(60), I32(0x00FFFF), U32(75), I32(3),
              Node(name, geometry, 0, {})});
}
inline Bytes Leaf(const std::string& name, const Bytes& geometry, int32_t glow = 0) {
  return LeafBody(name, geometry, glow);
}
inline Bytes TraceLeaf(const Bytes& geometry) {
  return Cat({Head("ZQK_PSTree_Trace", 1), F32(0.75f), Envelope(30, 70), Envelope(0, 50),
              LeafBody("trail", geometry, 0)});
}
inline Bytes Balloon(const Bytes& geometry) {
  return Cat({Head("ZQK_PartyBalloon", 1), U32(40), U32(70), LeafBody("balloon", geometry, 1)});
}

// Every tree class: stems on the four emitters, a point leaf, a trace leaf, a balloon, a swarm
// leaf, and a trace geometry with a glowing leaf.
inline Bytes EveryClassChildren() {
  return Cat({
      Stem("point", PointEmitter(), 2, Cat({Leaf("dots", PointGeometry("pg")), TraceLeaf(PointGeometry("tp"))})),
      Stem("sector", SectorEmitter(), 1, Balloon(PointGeometry("bp"))),
      Stem("rect", RectEmitter(), 1, Leaf("swarm", SwarmGeometry())),
      Stem("stream", StreamEmitter(), 1,
           Stem("trace", TraceGeometry(), 1, Leaf("glow", PointGeometry("gp"), 2))),
  });
}

// A root at `version` (the restart flag from 2) with `count` children.
inline Bytes RootBody(int version, int32_t restart, int32_t count, const Bytes& children) {
  Bytes b = Cat({Link("Ulbrame.dll", 185), F32(320), F32(240), F32(0), I32(77)});
  if (version >= 2) b = Cat({b, I32(restart)});
  return Cat({b, I32(count), children, particle_test::LatestBaseRecord()});
}
inline Bytes Root(int version, int32_t restart, int32_t count, const Bytes& children) {
  return Cat({Head("ZQK_PSTree_Root", version), RootBody(version, restart, count, children)});
}
inline Bytes Preset(int version) {
  Bytes b = Cat({Head("ZQK_PtclSysPreset", version), U32(9)});
  if (version >= 2) b = Cat({b, I32(2), F32(0.5f), F32(-1.0f)});
  if (version >= 3) b = Cat({b, I32(3), U32(1), U32(2), U32(3)});
  return Cat({b, Root(2, 0, 1, Leaf("one", PointGeometry("op")))});
}

}  // namespace tree_test
