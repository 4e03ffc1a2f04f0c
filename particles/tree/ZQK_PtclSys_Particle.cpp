// The tree particle: its frame, world position, factor products and step.
#include "particles/tree/ZQK_PtclSys_Particle.h"

#include <algorithm>

// Creates, steps and evaluates tree particles. MakeTreeParticle checks the pool for room,
// constructs and calls Init; Step then rebuilds the factors by running the transforms.
// WorldPosition and FactorProduct walk the parent chain on demand, so an ancestor that has not
// stepped yet contributes its previous frame.
ZQK_PtclSys_Particle::ZQK_PtclSys_Particle(ZQK_ParticlePool* pool)
    : transforms(ZQK_PoolAllocator<ZQK_PtclTransformHandle>(pool)), pool_(pool) {
  if (pool_ != nullptr) pool_->ParticleBorn();
  transforms.reserve(kTypicalTransforms);
}

// References go before the pool stops counting this particle; releasing the parent may free it
// too, if this was its last handle.
ZQK_PtclSys_Particle::~ZQK_PtclSys_Particle() {
  transforms.clear();
  parent.Release();
  if (pool_ != nullptr) pool_->ParticleGone();
}

void ZQK_PtclSys_Particle::Init(const ZQK_PtclHandle& parent_handle) {
  parent = parent_handle;
  std::fill(std::begin(values), std::end(values), 0.0f);
  // FactorProduct multiplies these in, so a 0 here would also zero the size and opacity of all
  // followers.
  values[1] = values[2] = 1.0f;
  age = 0.0;
  position = velocity = acceleration = {};
  direction = {0, 1, 0};
  color = {1, 1, 1};
  flags = 0;
  cellSize = {1, 1};
  cellOffset = {0, 0};
  ResetFrame();
}

void ZQK_PtclSys_Particle::ResetFrame() {
  factors[0] = factors[1] = factors[2] = 1.0f;
  factors[3] = factors[4] = 0.0f;
  factors[5] = 1.0f;
  matrix = base::Matrix::Identity();
}

base::Vec3 ZQK_PtclSys_Particle::WorldPosition() const {
  base::Vec3 w = position;
  for (const ZQK_PtclSys_Particle* p = this; p != nullptr; p = p->Parent()) {
    if (p != this) w += p->position;
    const float f3 = p->factors[3], f4 = p->factors[4];
    const base::Vec3 d = p->direction;
    // Direction (0, 1) with f3 = 5 and f4 = 2 adds (-2, 5).
    w += base::Vec3{f3 * d.x - f4 * d.y, f3 * d.y + f4 * d.x, 0.0f};
  }
  return w;
}

// The index must stay within 0..4, because values has one entry fewer than factors.
float ZQK_PtclSys_Particle::FactorProduct(int i) const {
  float product = 1.0f;
  for (const ZQK_PtclSys_Particle* p = this; p != nullptr; p = p->Parent())
    product *= p->factors[i] * p->values[i];
  return product;
}

bool ZQK_PtclSys_Particle::Step(float dt) {
  ResetFrame();
  acceleration = {};
  age += dt;
  if (Dead()) return false;
  // A parent's death reaches its followers at their own next step, before their transforms run.
  if (const ZQK_PtclSys_Particle* p = Parent(); p != nullptr && p->Dead()) {
    flags |= kDead;
    return false;
  }
  for (const ZQK_PtclTransformHandle& t : transforms) {
    if (!t->Apply(dt, *this)) {
      flags |= kDead;
      return false;
    }
  }
  return true;
}

ZQK_PtclHandle MakeTreeParticle(ZQK_ParticlePool* pool, const ZQK_PtclHandle& parent) {
  if (TreeRoom(pool, 1) < 1) return {};
  ZQK_PtclHandle h = ZQK_ParticlePool::Make<ZQK_PtclSys_Particle>(pool, pool);
  h->Init(parent);
  return h;
}

int TreeRoom(ZQK_ParticlePool* pool, int wanted) {
  if (wanted <= 0) return 0;
  return pool != nullptr ? pool->Clamp(wanted) : wanted;
}
