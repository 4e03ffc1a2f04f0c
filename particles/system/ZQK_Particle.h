// The particle of the routine-driven particle systems: a plain record of state whose behaviour
// comes from the routines attached to it (a primary routine that decides its life, then an
// ordered list of inner routines that move, colour and modulate it), and the list operations
// every system uses (step all, add one, the overlap pass).
//
// Particles live in pool memory (ZQK_ParticlePool) and are always held through
// VQ_SafePtr<ZQK_Particle>; a particle list is a std::list of handles over the pool, in drawing
// order. A particle's routines sit in an inline array of eight that spills into one pool chunk,
// so stepping touches no heap and adding a routine allocates only past the eighth.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

#include "base/Math.h"
#include "base/VQ_SafePtr.h"
#include "particles/system/ZQK_ParticlePool.h"
#include "scene/params/ColorParams.h"

class ZQK_Particle;

// A behaviour attached to a particle; Step returns false when the particle is to be removed.
class InnerParticleRoutine {
 public:
  virtual ~InnerParticleRoutine() = default;
  virtual bool Step(float step, ZQK_Particle& particle) = 0;
  // True for the age limits (IPR_ConstantAge and its subclasses), whose lifetime gives a
  // particle's life fraction.
  bool HasLifetime() const { return hasLifetime_; }

 protected:
  bool hasLifetime_ = false;
};

// The routines of one particle in run order: eight inline, more in a chunk of the pool.
class ZQK_RoutineArray {
 public:
  using Handle = VQ_SafePtr<InnerParticleRoutine>;
  static constexpr int kInline = 8;

  explicit ZQK_RoutineArray(ZQK_ParticlePool* pool) : pool_(pool) {}
  ZQK_RoutineArray(const ZQK_RoutineArray&) = delete;
  ZQK_RoutineArray& operator=(const ZQK_RoutineArray&) = delete;
  ~ZQK_RoutineArray() { Clear(); }

  void PushBack(Handle routine);
  // Releases every routine in order, then the spill chunk.
  void Clear();
  int Size() const { return size_; }
  Handle& operator[](int i) { return i < kInline ? inline_[i] : spill_[i - kInline]; }
  const Handle& operator[](int i) const { return i < kInline ? inline_[i] : spill_[i - kInline]; }

 private:
  ZQK_ParticlePool* pool_;
  Handle inline_[kInline];
  Handle* spill_ = nullptr;
  int spillCapacity_ = 0;
  int size_ = 0;
};

class ZQK_Particle {
 public:
  // Made by ZQK_ParticlePool::Make (or NewParticle): routines come from the same pool.
  ZQK_Particle(ZQK_ParticlePool* pool, const base::Vec3& start);
  ZQK_Particle(const ZQK_Particle&) = delete;
  ZQK_Particle& operator=(const ZQK_Particle&) = delete;
  // Releases the routine list in order, then the primary routine.
  ~ZQK_Particle();

  // The birth values: identity matrix, the position, zero vectors, values 0, 1, 1, 0, 0, 0, 0,
  // factors 1, path point 0, cell (1, 1) at (0, 0), colour and flags 0.
  void Init(const base::Vec3& start);
  // Appends a routine; with runNow its Step runs once with step 0 (result ignored).
  void AddRoutine(VQ_SafePtr<InnerParticleRoutine> routine, bool runNow);
  // A new routine R made with `args` in the particle's pool, appended.
  template <class R, class... Args>
  R* Attach(bool runNow, Args&&... args) {
    auto handle = ZQK_ParticlePool::MakeAs<InnerParticleRoutine, R>(pool_, std::forward<Args>(args)...);
    R* routine = static_cast<R*>(handle.Get());
    AddRoutine(std::move(handle), runNow);
    return routine;
  }
  void SetPrimaryRoutine(VQ_SafePtr<InnerParticleRoutine> routine);
  // One step: the primary routine (false ends it at once), then factors 1 and no frame
  // acceleration, the routine list in order up to the first false, then direction and
  // perpendicular from the velocity ((0, 1, 0) at rest). True when every routine was.
  bool Step(float step);
  // The primary routine's lifetime when it has one (an age limit), else 1.
  float Lifetime() const;
  ZQK_ParticlePool* Pool() const { return pool_; }

  // Laid out by use, so that each pass over a list reads as few cache lines as it can: first
  // what the step and the quads both read, then what only the quads read, then what only the
  // step reads, then the rest.
  VQ_SafePtr<InnerParticleRoutine> primary;
  COLORREF color = 0;
  base::Vec3 position{};
  base::Vec3 direction{};
  base::Vec3 perpendicular{};
  // [0] age (seconds, or distance), [1] size sample, [2] opacity sample, [3] spin, [4] [5] free,
  // [6] lateral offset of the path routines.
  float values[7] = {};
  // Per-step multipliers, 1 before the routine list runs: [1] size, [2] opacity,
  // [4] displacement along the direction, [5] across it, [6] lateral factor.
  float factors[7] = {};
  base::Vec2 cellSize{1, 1};
  base::Vec2 cellOffset{};
  base::Matrix matrix;
  base::Vec3 velocity{};
  base::Vec3 constantForce{};
  base::Vec3 frameAcceleration{};
  ZQK_RoutineArray routines;
  int32_t pathPoint = 0;
  int32_t flags = 0;

 private:
  ZQK_ParticlePool* pool_;
};

using ZQK_ParticleHandle = VQ_SafePtr<ZQK_Particle>;
using ZQK_ParticleList = std::list<ZQK_ParticleHandle, ZQK_PoolAllocator<ZQK_ParticleHandle>>;
// The particles born in one step; systems keep theirs across frames.
using ZQK_Newborns = std::vector<ZQK_ParticleHandle>;

// A particle at `start` in the pool, counted against its cap: an empty handle when the pool has
// no room.
ZQK_ParticleHandle NewParticle(ZQK_ParticlePool& pool, const base::Vec3& start);

// The particle's displaced centre: position + direction x factors[4] + perpendicular x factors[5].
inline base::Vec3 DisplacedCentre(const ZQK_Particle& p) {
  return p.position + p.direction * p.factors[4] + p.perpendicular * p.factors[5];
}

// Asks the cache for every line of [begin, end).
inline void PrefetchRange(const void* begin, const void* end) {
  const char* bytes = static_cast<const char*>(begin);
  for (; bytes < static_cast<const char*>(end); bytes += 64) __builtin_prefetch(bytes);
  __builtin_prefetch(static_cast<const char*>(end) - 1);
}

// The look-ahead of the list passes. Each works from the handle alone: a Get reads the block,
// and waiting for it there would make the look-ahead a load of its own. List nodes and
// particles sit in different slabs, and each hop waits for the one before, so the passes ask
// some particles ahead of the one they work on: a particle's lines kParticlesAhead places
// ahead, its routines (whose handles those lines hold) kRoutinesAhead places ahead.
inline constexpr int kParticlesAhead = 8;
inline constexpr int kRoutinesAhead = 4;

// `it` moved on by n places, or to `end` if the list ends first.
template <class It>
It SkipAhead(It it, It end, int n) {
  while (n-- > 0 && it != end) ++it;
  return it;
}

// Asks for the lines of a pooled particle's piece (its block, then the particle) up to the end
// of the particle, or of its matrix (the last field the quads read).
inline void PrefetchParticleLines(const ZQK_ParticleHandle& handle, bool whole) {
  const char* piece = static_cast<const char*>(handle.BlockAddress());
  if (piece == nullptr) return;
  const auto* p = reinterpret_cast<const ZQK_Particle*>(
      piece + ZQK_ParticleHandle::PooledOffset<ZQK_Particle>());
  PrefetchRange(piece, whole ? static_cast<const void*>(p + 1) : &p->matrix + 1);
}
inline void PrefetchForQuads(const ZQK_ParticleHandle& handle) {
  PrefetchParticleLines(handle, false);
}
// For a step and its quad.
inline void PrefetchParticle(const ZQK_ParticleHandle& handle) {
  PrefetchParticleLines(handle, true);
}
// A pooled routine's piece: its block and the first line after it (the routines keep a few
// words of state).
inline void PrefetchRoutine(const VQ_SafePtr<InnerParticleRoutine>& handle) {
  const char* piece = static_cast<const char*>(handle.BlockAddress());
  if (piece == nullptr) return;
  __builtin_prefetch(piece);
  __builtin_prefetch(piece + 63);
}
// The pieces of the particle's primary routine and of its inline routines; the particle's own
// lines must have been asked for some time before.
inline void PrefetchRoutines(const ZQK_Particle& p) {
  PrefetchRoutine(p.primary);
  const int n = std::min(p.routines.Size(), ZQK_RoutineArray::kInline);
  for (int i = 0; i < n; ++i) PrefetchRoutine(p.routines[i]);
}

// Steps every particle in order; a particle whose step is false is unlinked and released.
void StepParticles(ZQK_ParticleList& list, float step);
// A new particle at `start` appended to the list (its pool); an empty handle at the cap.
ZQK_ParticleHandle& AddParticle(ZQK_ParticleList& list, const base::Vec3& start);

// The condition half of an interaction routine.
class RoutineCondition {
 public:
  virtual ~RoutineCondition() = default;
  virtual bool Test(float step, ZQK_Particle& particle) = 0;
};

// The action half: true when the particle stays in its list.
class RoutineAction {
 public:
  virtual ~RoutineAction() = default;
  virtual bool Perform(ZQK_Particle& particle, ZQK_ParticleHandle& other) = 0;
};

// The overlap pass of the rain on glass: the list is sorted (stable) by the particles' top edge
// y - size x scale / 2, then every pair whose boxes of half-extent size x scale / 2 overlap
// calls `merge` (a, handle of b); a false answer ends the scan for a.
void CollideParticles(ZQK_ParticleList& list, float scale, RoutineAction& merge);

// Runs a system's per-newborn setup, holding a second handle for the call.
template <class Owner>
struct ParticleCallback {
  void (Owner::*setup)(ZQK_Particle&);
  void Invoke(Owner& owner, const ZQK_ParticleHandle& handle) const {
    ZQK_ParticleHandle held(handle);
    if (held) (owner.*setup)(*held);
  }
};
