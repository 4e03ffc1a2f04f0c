// The particle of a particle tree and the base of its transforms. A tree particle is not a
// routine-driven ZQK_Particle: it carries an ordered list of transforms and a handle to the
// particle it follows; every step resets its per-frame factors and runs the transforms, which
// multiply the factors, move it, colour it and decide whether it survives.
//
// Particles and their transforms live in the pool of the tree that made them (a null pool puts
// them on the heap); the pool counts them against its cap of live particles. A particle is held
// through VQ_SafePtr by its geometry, by the particles that follow it and by trails; the last
// handle frees it with its transforms. Like the rest of the tree, particles belong to the UI
// thread once the tree plays; nothing here locks.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "base/VQ_SafePtr.h"
#include "particles/system/ZQK_ParticlePool.h"

class ZQK_PtclSys_Particle;

class ZQK_PtclTransform {
 public:
  virtual ~ZQK_PtclTransform() = default;
  // One step of dt seconds; false when the particle is to die.
  virtual bool Apply(float dt, ZQK_PtclSys_Particle& p) = 0;
};

using ZQK_PtclHandle = VQ_SafePtr<ZQK_PtclSys_Particle>;
using ZQK_PtclTransformHandle = VQ_SafePtr<ZQK_PtclTransform>;
// The particles of a geometry, in birth order.
using ZQK_PtclList = std::vector<ZQK_PtclHandle>;

class ZQK_PtclSys_Particle {
 public:
  static constexpr uint32_t kDead = 1;
  // Transforms a particle gets at most in this program (so one allocation serves them all).
  static constexpr size_t kTypicalTransforms = 12;

  // A particle of `pool` (or of the heap), counted as born there; Init sets it up.
  explicit ZQK_PtclSys_Particle(ZQK_ParticlePool* pool);
  ~ZQK_PtclSys_Particle();
  ZQK_PtclSys_Particle(const ZQK_PtclSys_Particle&) = delete;
  ZQK_PtclSys_Particle& operator=(const ZQK_PtclSys_Particle&) = delete;

  // Stores the parent handle (which may hold nothing), the initial values and a fresh frame.
  void Init(const ZQK_PtclHandle& parent_handle);
  // Factors to (1, 1, 1, 0, 0, 1), matrix to identity.
  void ResetFrame();
  // The parent's world position (none: 0) + position + the offsets f3 along and f4 across the
  // direction.
  base::Vec3 WorldPosition() const;
  // factors[i] x values[i], times the parent's product for index i.
  float FactorProduct(int i) const;
  // A step: fresh frame, acceleration 0, age += dt, then dead when the parent is dead, else the
  // transforms in order until one answers false. True while alive.
  bool Step(float dt);

  bool Dead() const { return (flags & kDead) != 0; }
  ZQK_ParticlePool* Pool() const { return pool_; }
  ZQK_PtclSys_Particle* Parent() const { return parent.Get(); }

  // Appends a transform made in the particle's pool.
  template <class T, class... Args>
  T& Attach(Args&&... args) {
    ZQK_PtclTransformHandle h =
        ZQK_ParticlePool::MakeAs<ZQK_PtclTransform, T>(pool_, std::forward<Args>(args)...);
    T& t = static_cast<T&>(*h);
    transforms.push_back(std::move(h));
    return t;
  }

  // [0] life fraction, [1] size, [2] opacity, [3] and [4] unused. The age in seconds, the
  // sixth value, is `age`: a double, so a particle that never dies (the root's, those of point
  // and swarm geometries) keeps its pace after weeks.
  float values[5] = {0, 1, 1, 0, 0};
  double age = 0;
  // [1] size, [2] opacity, [3] offset along the direction, [4] offset across (pixels).
  float factors[6] = {1, 1, 1, 0, 0, 1};
  base::Vec3 position{};
  base::Vec3 velocity{};
  base::Vec3 acceleration{};
  base::Vec3 direction{0, 1, 0};
  base::Vec3 color{1, 1, 1};  // red, green, blue in 0..255
  base::Matrix matrix = base::Matrix::Identity();
  uint32_t flags = 0;
  base::Vec2 cellSize{1, 1};
  base::Vec2 cellOffset{0, 0};
  ZQK_PtclHandle parent;
  std::vector<ZQK_PtclTransformHandle, ZQK_PoolAllocator<ZQK_PtclTransformHandle>> transforms;

 private:
  ZQK_ParticlePool* pool_;
};

// A new particle of `pool` following `parent` (Init done), or an empty handle when the pool is
// full (the pool logs that once).
ZQK_PtclHandle MakeTreeParticle(ZQK_ParticlePool* pool, const ZQK_PtclHandle& parent);
// Births the pool has room for out of `wanted` (all of them without a pool).
int TreeRoom(ZQK_ParticlePool* pool, int wanted);
