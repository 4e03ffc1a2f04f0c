// The particle record, its routine array and the list operations.
#include "particles/system/ZQK_Particle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "particles/system/ParticleRoutines.h"

namespace {

uint32_t BitsOf(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

// ---- ZQK_RoutineArray ----

void ZQK_RoutineArray::PushBack(Handle routine) {
  if (size_ < kInline) {
    inline_[size_++] = std::move(routine);
    return;
  }
  const int spilled = size_ - kInline;
  if (spilled == spillCapacity_) {
    const int capacity = std::max(8, spillCapacity_ * 2);
    ZQK_PoolAllocator<Handle> alloc(pool_);
    Handle* grown = alloc.allocate(static_cast<size_t>(capacity));
    for (int i = 0; i < spilled; ++i) {
      new (grown + i) Handle(std::move(spill_[i]));
      spill_[i].~Handle();
    }
    if (spill_ != nullptr) alloc.deallocate(spill_, static_cast<size_t>(spillCapacity_));
    spill_ = grown;
    spillCapacity_ = capacity;
  }
  new (spill_ + spilled) Handle(std::move(routine));
  ++size_;
}

void ZQK_RoutineArray::Clear() {
  for (int i = 0; i < std::min(size_, kInline); ++i) inline_[i].Release();
  for (int i = 0; i < size_ - kInline; ++i) spill_[i].~Handle();
  size_ = 0;
  if (spill_ != nullptr) {
    ZQK_PoolAllocator<Handle>(pool_).deallocate(spill_, static_cast<size_t>(spillCapacity_));
    spill_ = nullptr;
    spillCapacity_ = 0;
  }
}

// ---- ZQK_Particle ----

ZQK_Particle::ZQK_Particle(ZQK_ParticlePool* pool, const base::Vec3& start)
    : routines(pool), pool_(pool) {
  Init(start);
}

ZQK_Particle::~ZQK_Particle() {
  routines.Clear();
  primary.Release();
  if (pool_ != nullptr) pool_->ParticleGone();
}

void ZQK_Particle::Init(const base::Vec3& start) {
  matrix = base::Matrix::Identity();
  position = start;
  velocity = constantForce = frameAcceleration = direction = perpendicular = base::Vec3{};
  std::fill(std::begin(values), std::end(values), 0.0f);
  values[1] = values[2] = 1.0f;
  std::fill(std::begin(factors), std::end(factors), 1.0f);
  pathPoint = 0;
  cellSize = {1.0f, 1.0f};
  cellOffset = {};
  flags = 0;
}

void ZQK_Particle::AddRoutine(VQ_SafePtr<InnerParticleRoutine> routine, bool runNow) {
  InnerParticleRoutine* r = routine.Get();
  routines.PushBack(std::move(routine));
  if (runNow && r != nullptr) r->Step(0.0f, *this);
}

void ZQK_Particle::SetPrimaryRoutine(VQ_SafePtr<InnerParticleRoutine> routine) {
  primary = std::move(routine);
}

bool ZQK_Particle::Step(float step) {
  if (InnerParticleRoutine* p = primary.Get(); p != nullptr && !p->Step(step, *this)) return false;
  for (float& f : factors) f = 1.0f;
  // Most particles feel no frame force, so their acceleration is still +0 from the last step
  // and is left unwritten: the motion routine reads it right after, and a load that straddles
  // two fresh narrower stores waits for them to reach the cache.
  if ((BitsOf(frameAcceleration.x) | BitsOf(frameAcceleration.y) | BitsOf(frameAcceleration.z)) != 0)
    frameAcceleration = {};
  bool ok = true;
  for (int i = 0, n = routines.Size(); i < n; ++i) {
    InnerParticleRoutine* r = routines[i].Get();
    if (r != nullptr && !r->Step(step, *this)) {
      ok = false;
      break;
    }
  }
  const float len = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y +
                              velocity.z * velocity.z);
  direction = len > 0.0f ? velocity * (1.0f / len) : base::Vec3{0.0f, 1.0f, 0.0f};
  perpendicular.x = -direction.y;
  perpendicular.y = direction.x;
  return ok;
}

float ZQK_Particle::Lifetime() const {
  const InnerParticleRoutine* p = primary.Get();
  if (p == nullptr || !p->HasLifetime()) return 1.0f;
  return static_cast<const IPR_ConstantAge*>(p)->GetLifetime();
}

// ---- lists ----

ZQK_ParticleHandle NewParticle(ZQK_ParticlePool& pool, const base::Vec3& start) {
  if (pool.Room() <= 0) {
    pool.Clamp(1);  // logs once
    return ZQK_ParticleHandle();
  }
  pool.ParticleBorn();
  return ZQK_ParticlePool::Make<ZQK_Particle>(&pool, &pool, start);
}

void StepParticles(ZQK_ParticleList& list, float step) {
  for (auto it = list.begin(); it != list.end();) {
    if (*it && !(*it)->Step(step)) {
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

ZQK_ParticleHandle& AddParticle(ZQK_ParticleList& list, const base::Vec3& start) {
  ZQK_ParticlePool* pool = list.get_allocator().Pool();
  ZQK_ParticleHandle made = pool != nullptr ? NewParticle(*pool, start)
                                            : ZQK_ParticleHandle(new ZQK_Particle(nullptr, start));
  if (!made) {
    // At the cap: nothing joins the list; the caller gets an empty handle.
    static thread_local ZQK_ParticleHandle none;
    none.Release();
    return none;
  }
  list.push_back(std::move(made));
  return list.back();
}

void CollideParticles(ZQK_ParticleList& list, float scale, RoutineAction& merge) {
  const float h = scale * 0.5f;
  const auto top = [h](const ZQK_ParticleHandle& p) { return p->position.y - p->values[1] * h; };
  list.sort([&](const ZQK_ParticleHandle& a, const ZQK_ParticleHandle& b) {
    return top(a) < top(b);
  });
  for (auto a = list.begin(); a != list.end(); ++a) {
    ZQK_Particle& pa = **a;
    const float ea = pa.values[1] * h;
    for (auto b = std::next(a); b != list.end(); ++b) {
      ZQK_Particle& pb = **b;
      const float eb = pb.values[1] * h;
      if (pb.position.y - eb > pa.position.y + ea) break;
      if (pb.position.x - eb > pa.position.x + ea || pa.position.x - ea > pb.position.x + eb)
        continue;
      if (!merge.Perform(pa, *b)) break;
    }
  }
}
