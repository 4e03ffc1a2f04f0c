// Where and how many particles are born: geometry emitters (ZQK_ImetterGeom) make particles at
// points of their shape, emission counters (ZQK_ImetterCaunter) turn elapsed time into a
// number of births, and ZQK_ImitterPair puts one of each together. The position-array emitter
// hands out fixed slots, each holding at most one living particle (IPR_ArrayPtclDeath gives the
// slot back when its particle goes).
//
// Every birth goes through the system's pool: Emit never makes more particles than the pool
// has room for under its cap (the counters are told the room as well), and r = rand() / 32767
// is drawn in the order each Emit lists.
#pragma once

#include <climits>
#include <vector>

#include "particles/system/ZQK_Particle.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/MediaControls.h"

// Appends n new particles (each with one handle) to `out`, in creation order; nothing for
// n <= 0.
class ZQK_ImetterGeom {
 public:
  virtual void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) = 0;

 protected:
  ZQK_ImetterGeom() = default;
  ZQK_ImetterGeom(const ZQK_ImetterGeom&) = default;
  ZQK_ImetterGeom& operator=(const ZQK_ImetterGeom&) = default;
  ~ZQK_ImetterGeom() = default;
};

// Every particle at the position.
class ZQK_PointImitter : public ZQK_ImetterGeom {
 public:
  void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) override;
  // position := the middle of the render context's scene (observers told).
  void CenterOnScreen();

  MediaParamT<base::Vec3> position{base::Vec3{}};
};

// At position + RandomDirection2D(r x diameter / 2, 0, 360): births crowd towards the centre.
class ZQK_CircleImitter : public ZQK_PointImitter {
 public:
  void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) override;

  float diameter = 0.0f;
};

// At position + RandomDirection2D(r x radius, direction - spread / 2, direction + spread / 2).
class ZQK_SectorImitter : public ZQK_PointImitter {
 public:
  void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) override;

  MediaSector sector;
  MediaParamT<unsigned int> radius;
};

// Uniform between the area's first and fourth corners: y drawn first, then x; z 0.
class ZQK_RectImitter : public ZQK_ImetterGeom {
 public:
  void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) override;

  MediaQuad area;
};

class ZQK_PosArrImitter;

// Holds a position-array slot while its particle lives; alive while `dead` is 0. Destroyed with
// its particle, it gives the slot back to its emitter (unless the emitter went first).
class IPR_ArrayPtclDeath : public InnerParticleRoutine {
 public:
  IPR_ArrayPtclDeath(int slot_index, ZQK_PosArrImitter* owner) : slot(slot_index), emitter(owner) {}
  ~IPR_ArrayPtclDeath() override;
  bool Step(float, ZQK_Particle&) override { return dead == 0; }

  int slot;
  ZQK_PosArrImitter* emitter;
  uint8_t dead = 0;
};

// Fixed birth points; each free slot is drawn at random (rand() mod free count) and holds its
// particle until it dies. Emission stops early when no slot is free.
class ZQK_PosArrImitter : public ZQK_ImetterGeom {
 public:
  struct Slot {
    base::Vec3 point;
    IPR_ArrayPtclDeath* routine = nullptr;
  };

  ZQK_PosArrImitter() = default;
  // The copy has the same points, every slot free (its slots hold no particle).
  ZQK_PosArrImitter(const ZQK_PosArrImitter& other);
  ZQK_PosArrImitter& operator=(const ZQK_PosArrImitter&) = delete;
  // The slots' routines are told the emitter is gone.
  ~ZQK_PosArrImitter();

  void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) override;
  // int32 count, then per slot three floats x, y, z; every slot free, in order.
  void Read(VQ_Archive& ar);
  void Write(VQ_Archive& ar) const;
  // Replaces the points (every slot free).
  void SetPoints(const std::vector<base::Vec3>& points);

  std::vector<Slot> slots;
  std::vector<int> freeSlots;

 private:
  friend class IPR_ArrayPtclDeath;
  void DetachAll();
};

// How many particles a step brings; never more than `room`.
class ZQK_ImetterCaunter {
 public:
  virtual int Count(float step, int room = INT_MAX) = 0;

 protected:
  ZQK_ImetterCaunter() = default;
  ZQK_ImetterCaunter(const ZQK_ImetterCaunter&) = default;
  ZQK_ImetterCaunter& operator=(const ZQK_ImetterCaunter&) = default;
  ~ZQK_ImetterCaunter() = default;
};

// An even rate: accumulator += step, n = the integer part of accumulator x rate, accumulator -=
// n / rate, so fractional births carry over. Nothing while the rate is not positive. A count
// past the room is cut to it and the rest dropped (the accumulator starts again).
class ZQK_EvenImitter : public ZQK_ImetterCaunter {
 public:
  ZQK_EvenImitter();
  ZQK_EvenImitter(const ZQK_EvenImitter&) = default;
  ZQK_EvenImitter& operator=(const ZQK_EvenImitter&) = default;
  int Count(float step, int room = INT_MAX) override;

  float accumulator = 0.0f;
  UINTSclaleTo<float> rate;  // value x 0.2 per second, value 100 (20 per second)
};

// Random intervals between `minimum` and `maximum` seconds: each time the elapsed time passes
// the next emission time, one birth and a new interval. Both bounds 0 (or either not finite or
// negative, the stored values kept) give one birth per call. Elapsed and next are doubles, so
// days of running keep the intervals; a call brings at most `room` births (next then catches up
// with elapsed), and the loop also ends when the next time stops growing.
class ZQK_RndImitter : public ZQK_ImetterCaunter {
 public:
  ZQK_RndImitter() = default;
  ZQK_RndImitter(const ZQK_RndImitter&) = default;
  ZQK_RndImitter& operator=(const ZQK_RndImitter&) = default;
  int Count(float step, int room = INT_MAX) override;

  MediaParamT<float> minimum{0.5f};
  MediaParamT<float> maximum{1.5f};
  double elapsed = 0.0;
  double next = 0.0;
};

// A geometry emitter followed by its counter: Emit asks the counter, then the geometry.
template <class Geom, class Counter>
class ZQK_ImitterPair {
 public:
  void Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, float step) {
    geometry.Emit(pool, out, counter.Count(step, pool.Room()));
  }

  Geom geometry;
  Counter counter;
};
