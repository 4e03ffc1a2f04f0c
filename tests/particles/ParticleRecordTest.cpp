// The particle record, its pool and the list operations: the order of a step (primary routine,
// factor reset, routine list, direction), births and deaths through the pool, the cap, the
// inline routine array spilling, and the overlap pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/ZQK_Particle.h"
#include "particles/system/ZQK_ParticlePool.h"

namespace {

// Records the order routines ran in and answers as told.
struct Probe : InnerParticleRoutine {
  Probe(std::vector<int>* log_to, int id_value, bool answer_value)
      : log(log_to), id(id_value), answer(answer_value) {}
  bool Step(float, ZQK_Particle& p) override {
    log->push_back(id);
    p.factors[1] *= 2.0f;
    return answer;
  }
  std::vector<int>* log;
  int id;
  bool answer;
};

class ParticleTest : public ::testing::Test {
 protected:
  ZQK_PoolRef pool;
  ZQK_ParticleList list{ZQK_PoolAllocator<ZQK_ParticleHandle>(pool.Get())};
};

TEST_F(ParticleTest, BirthValues) {
  ZQK_ParticleHandle& h = AddParticle(list, {1, 2, 3});
  ASSERT_TRUE(h);
  const ZQK_Particle& p = *h;
  EXPECT_EQ(p.position, (base::Vec3{1, 2, 3}));
  EXPECT_EQ(p.matrix, base::Matrix::Identity());
  const float values[7] = {0, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(p.values[i], values[i]);
    EXPECT_EQ(p.factors[i], 1.0f);
  }
  EXPECT_EQ(p.cellSize, (base::Vec2{1, 1}));
  EXPECT_EQ(p.color, 0u);
  EXPECT_EQ(pool->LiveParticles(), 1);
}

TEST_F(ParticleTest, StepOrderAndResets) {
  std::vector<int> log;
  ZQK_Particle& p = *AddParticle(list, {});
  p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, Probe>(pool.Get(), &log, 1, true), false);
  p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, Probe>(pool.Get(), &log, 2, false), false);
  p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, Probe>(pool.Get(), &log, 3, true), false);
  p.frameAcceleration = {5, 5, 5};
  EXPECT_FALSE(p.Step(0.1f));  // routine 2 says no: 3 does not run
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(p.factors[1], 4.0f);  // reset to 1, then twice doubled
  EXPECT_EQ(p.frameAcceleration, (base::Vec3{}));
  // At rest: direction (0, 1, 0), perpendicular (-1, 0, z kept).
  EXPECT_EQ(p.direction, (base::Vec3{0, 1, 0}));
  EXPECT_EQ(p.perpendicular.x, -1.0f);
  EXPECT_EQ(p.perpendicular.y, 0.0f);
  // A negative zero is reset as well: the acceleration is +0 when the routines start.
  p.frameAcceleration = {-0.0f, 0.0f, -0.0f};
  p.Step(0.1f);
  EXPECT_FALSE(std::signbit(p.frameAcceleration.x) || std::signbit(p.frameAcceleration.z));

  // A primary routine that says no: nothing else runs, factors and acceleration stay.
  log.clear();
  p.SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, Probe>(pool.Get(), &log, 9, false));
  p.frameAcceleration = {7, 0, 0};
  EXPECT_FALSE(p.Step(0.1f));
  EXPECT_EQ(log, (std::vector<int>{9}));
  EXPECT_EQ(p.factors[1], 8.0f);
  EXPECT_EQ(p.frameAcceleration.x, 7.0f);
}

TEST_F(ParticleTest, EmptyParticleLivesForeverAndAgeLimitEndsOne) {
  ZQK_Particle& bare = *AddParticle(list, {});
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(bare.Step(1.0f));
  list.clear();

  ZQK_Particle& p = *AddParticle(list, {});
  p.SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), 2.0f));
  for (int i = 0; i < 4; ++i) {
    StepParticles(list, 0.5f);
    EXPECT_EQ(list.size(), 1u) << "step " << i;  // age 2.0 is still alive
  }
  StepParticles(list, 0.5f);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(pool->LiveParticles(), 0);
}

TEST_F(ParticleTest, RoutinesPastEightSpillAndAreReleasedInOrder) {
  std::vector<int> log;
  ZQK_Particle& p = *AddParticle(list, {});
  for (int i = 0; i < 20; ++i)
    p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, Probe>(pool.Get(), &log, i, true), false);
  ASSERT_EQ(p.routines.Size(), 20);
  p.Step(0.0f);
  ASSERT_EQ(log.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(log[static_cast<size_t>(i)], i);
  list.clear();
  EXPECT_EQ(pool->LivePieces(), 0);
}

TEST_F(ParticleTest, SteadyBirthsAndDeathsReuseThePool) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 500; ++i) {
      ZQK_Particle& p = *AddParticle(list, {});
      p.SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), 0.5f));
      p.Attach<IPR_Kinematic>(false);
    }
    for (int i = 0; i < 2; ++i) StepParticles(list, 0.5f);
    EXPECT_TRUE(list.empty());
  }
  const int64_t slabs = pool->SlabCount();
  for (int i = 0; i < 500; ++i) AddParticle(list, {})->Attach<IPR_Kinematic>(false);
  EXPECT_EQ(pool->SlabCount(), slabs);
  EXPECT_EQ(pool->HeapRequests(), 0);
}

TEST_F(ParticleTest, PooledObjectsFollowTheirBlocksWhereTheLookAheadAsks) {
  // The list passes ask the cache for a particle's lines and its routines' from the handles
  // alone, so each object must lie right after its block in the same piece.
  ZQK_ParticleHandle& h = AddParticle(list, {});
  h->SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), 1.0f));
  h->Attach<IPR_Kinematic>(false);
  const auto offset = [](const auto& handle) {
    return reinterpret_cast<const char*>(handle.Get()) -
           static_cast<const char*>(handle.BlockAddress());
  };
  EXPECT_EQ(offset(h), static_cast<std::ptrdiff_t>(ZQK_ParticleHandle::PooledOffset<ZQK_Particle>()));
  for (const auto* routine : {&h->primary, &h->routines[0]}) {
    // The two lines asked for hold the block and the routine's first words.
    EXPECT_GT(offset(*routine), 0);
    EXPECT_LE(offset(*routine) + 16, 64);
  }
}

TEST_F(ParticleTest, BirthsPastTheCapAreDropped) {
  for (int i = 0; i < ZQK_ParticlePool::kMaxParticles; ++i) ASSERT_TRUE(AddParticle(list, {}));
  EXPECT_EQ(pool->Room(), 0);
  EXPECT_FALSE(AddParticle(list, {}));
  EXPECT_EQ(list.size(), static_cast<size_t>(ZQK_ParticlePool::kMaxParticles));
  list.pop_front();
  EXPECT_TRUE(AddParticle(list, {}));
}

TEST_F(ParticleTest, PoolOutlivesItsLastOwnerWhileParticlesRemain) {
  ZQK_ParticleHandle kept;
  {
    ZQK_PoolRef own;
    kept = NewParticle(*own, {4, 5, 6});
    kept->Attach<IPR_Kinematic>(false);
  }
  EXPECT_EQ(kept->position.y, 5.0f);  // the pool's memory is still there (ASan would tell)
  kept.Release();
}

struct CountMerges : RoutineAction {
  bool Perform(ZQK_Particle&, ZQK_ParticleHandle&) override {
    ++calls;
    return true;
  }
  int calls = 0;
};

TEST_F(ParticleTest, CollisionsAtScale30MergeAndAt8Not) {
  for (float scale : {30.0f, 8.0f}) {
    list.clear();
    AddParticle(list, {20, 0, 0})->values[1] = 1.0f;
    AddParticle(list, {10, 0, 0})->values[1] = 1.0f;
    CountMerges merge;
    CollideParticles(list, scale, merge);
    EXPECT_EQ(merge.calls, scale == 30.0f ? 1 : 0) << "scale " << scale;
  }
  // The list comes out sorted by top edge.
  list.clear();
  for (float y : {30.0f, 10.0f, 20.0f}) AddParticle(list, {0, y, 0});
  CountMerges merge;
  CollideParticles(list, 1.0f, merge);
  std::vector<float> ys;
  for (auto& p : list) ys.push_back(p->position.y);
  EXPECT_EQ(ys, (std::vector<float>{10, 20, 30}));
}

struct Newborn {
  virtual ~Newborn() = default;  // a system-like owner (polymorphic)
  virtual void Init(ZQK_Particle& p) { seen += static_cast<int>(p.position.x); }
  int seen = 0;
};

TEST_F(ParticleTest, CallbackHoldsTheParticleForTheCall) {
  ZQK_ParticleHandle h = NewParticle(*pool, {3, 0, 0});
  Newborn owner;
  ParticleCallback<Newborn>{&Newborn::Init}.Invoke(owner, h);
  EXPECT_EQ(owner.seen, 3);
  EXPECT_EQ(h.UseCount(), 1);
}

}  // namespace
