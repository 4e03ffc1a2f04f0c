// The particle tree's model without drawing: emission counting, the transforms' numbers, the
// geometries' births, sweeps and atlas cells, the trace rules, dead parents, the swarm's box,
// follow-parent emitters, the stream's perspective, and the tree's cap on live particles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Random.h"
#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "particles/tree/ZQK_PSTree_Leaf.h"

namespace {

// Each test builds geometries, emitters, transforms or leaves directly, sets their parameters, and
// drives them with explicit time steps, comparing the numbers that come out. Parents are bare
// particles whose position, life fraction (values[0]) and dead flag the tests set by hand, so no
// real tree has to run. Births arrive twice: the caller's out list receives the new ones of a
// call, while the geometry keeps its own list in particles. Both hold handles to the same
// particle. Tests that check randomly drawn values seed base::SRand first so a failure repeats.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// With null as the first argument the particle belongs to no pool. TreeCap relies on this: its
// parent is made while the pool is full, and is still alive when the pool reports all its room
// back.
ZQK_PtclHandle Bare(const ZQK_PtclHandle& parent = {}) { return MakeTreeParticle(nullptr, parent); }

// One call of CountEmissions: count births are spread evenly over duration, then pause follows,
// and the two together make a cycle that repeats once delay has passed. Times are in seconds.
struct CountCase {
  const char* name;
  unsigned count;
  float duration, pause, delay, dt;
  // Double, because a long-running show makes the age large: near 2592000 s neighbouring floats
  // lie 0.25 s apart, as long as the whole gap between two births in these cases.
  double age;
  int expected;
};

TEST(TreeEmitter, CountEmissionsFollowsTheParentsAge) {
  // Four births in 1 s means one every 0.25 s. From age 0.25 a step of 0.5 covers two; from 0.75
  // it would also cover two, but the duration ends at 1.0 and leaves one. With a pause of 1 the
  // cycle is 2 s, so age 1.5 falls in the pause and 2.25 is 0.25 into the second cycle. Durations
  // that are not positive and finite, and a cycle of 0 (1 + -1), must give 0 and not divide or
  // loop.
  const CountCase cases[] = {
      {"step from 0.25", 4, 1.0f, 0.0f, 0.0f, 0.5f, 0.25, 2},
      {"stops at the duration's end", 4, 1.0f, 0.0f, 0.0f, 0.5f, 0.75, 1},
      {"next cycle", 4, 1.0f, 0.0f, 0.0f, 0.25f, 1.0, 1},
      {"younger than the delay", 4, 1.0f, 0.0f, 0.5f, 0.25f, 0.2, 0},
      {"after the delay", 4, 1.0f, 0.0f, 0.5f, 0.25f, 0.5, 1},
      {"inside the pause", 4, 1.0f, 1.0f, 0.0f, 0.25f, 1.5, 0},
      {"after the pause", 4, 1.0f, 1.0f, 0.0f, 0.5f, 2.25, 2},
      {"count 0", 0, 1.0f, 0.0f, 0.0f, 0.5f, 0.25, 0},
      {"duration 0", 4, 0.0f, 0.0f, 0.0f, 0.5f, 0.25, 0},
      {"negative duration", 4, -1.0f, 0.0f, 0.0f, 0.5f, 0.25, 0},
      {"infinite duration", 4, kInf, 0.0f, 0.0f, 0.5f, 0.25, 0},
      {"NaN duration", 4, kNaN, 0.0f, 0.0f, 0.5f, 0.25, 0},
      {"cycle of 0", 4, 1.0f, -1.0f, 0.0f, 0.5f, 0.25, 0},
      {"30 days", 4, 1.0f, 0.0f, 0.0f, 0.5f, 2592000.25, 2},
  };
  for (const CountCase& c : cases) {
    ZQK_PSGeomEmit_Point e;
    e.count.Assign(c.count);
    e.duration.value = c.duration;
    e.pause.value = c.pause;
    e.delay.value = c.delay;
    EXPECT_EQ(e.CountEmissions(c.dt, c.age), c.expected) << c.name;
  }
  // A count past what int holds is held to the int range instead of overflowing.
  ZQK_PSGeomEmit_Point e;
  // Even one duration's worth of births is 4294967295, above the int maximum of 2147483647. A
  // wrapped conversion would show as a negative count, which is what the check looks for.
  e.count.Assign(0xFFFFFFFFu);
  e.duration.value = 1e-30f;
  EXPECT_GE(e.CountEmissions(0.5f, 0.0), 0);
}

TEST(TreeTransforms, MaxAgeKeepsTheParticleUpToOne) {
  // values[0] is age divided by lifetime, so each 0.5 s step of a 2 s life adds 0.25. The particle
  // dies only when the fraction exceeds 1, which makes the step that lands exactly on 1.0 still a
  // living one.
  ZQK_PtclHandle p = Bare();
  p->Attach<PtclTr_MaxAge>(2.0f);
  const float fractions[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (float f : fractions) {
    EXPECT_TRUE(p->Step(0.5f));
    EXPECT_FLOAT_EQ(p->values[0], f);
  }
  // The fatal step still writes the fraction, 1.25 here, before reporting false, so later readers
  // of values[0] can see numbers above 1.
  EXPECT_FALSE(p->Step(0.5f));
  EXPECT_FLOAT_EQ(p->values[0], 1.25f);
  EXPECT_TRUE(p->Dead());
}

// Mode 0 takes the first colour, 1 blends along the list and 2 picks one entry by life fraction.
// COLORREF keeps red in the low byte, so 0x0000FF is expected as (255, 0, 0).
struct ColorCase {
  const char* name;
  int mode;
  std::vector<COLORREF> colors;
  float life;
  base::Vec3 expected;
};

TEST(TreeTransforms, ColorPicksBlendsAndStaysInTheList) {
  // The edge cases guard the list index. Life 1.0 times three colours would give index 3, one past
  // the end, so the last entry is expected; a life of 3.0 ends there too. NaN has no defined
  // conversion to an integer and must lead to the first entry. A blend needs two ends, so a single
  // colour stands for both.
  const ColorCase cases[] = {
      {"blend halfway", 1, {0xFFFFFF, 0x000000}, 0.5f, {127.5f, 127.5f, 127.5f}},
      {"blend of one colour", 1, {0x0000FF}, 0.5f, {255, 0, 0}},
      {"pick at 1 takes the last", 2, {0x0000FF, 0x00FF00, 0xFF0000}, 1.0f, {0, 0, 255}},
      {"pick past 1 takes the last", 2, {0x0000FF, 0x00FF00}, 3.0f, {0, 255, 0}},
      {"pick at NaN takes the first", 2, {0x0000FF, 0x00FF00}, kNaN, {255, 0, 0}},
      {"first colour", 0, {0x00FF00, 0xFF0000}, 0.7f, {0, 255, 0}},
      {"empty list is white", 2, {}, 0.5f, {255, 255, 255}},
  };
  for (const ColorCase& c : cases) {
    ZQK_ColorList list;
    list.colorMode.Assign(c.mode);
    list.colors.Assign(c.colors);
    ZQK_PtclHandle p = Bare();
    p->values[0] = c.life;
    PtclTr_Color t(&list);
    t.Apply(0.0f, *p);
    EXPECT_EQ(p->color, c.expected) << c.name;
  }
}

TEST(TreeTransforms, GravityModesPullAsTheirSign) {
  // Positive y points down in the picture, so mode 1 pulls down and modes 2 and 3 pull this
  // parentless particle up with the same strength. Mode 0 adds nothing.
  const struct {
    int mode;
    float ay;
  } cases[] = {{0, 0.0f}, {1, 20.0f}, {2, -20.0f}, {3, -20.0f}};
  for (const auto& c : cases) {
    ZQK_PtclForcesPrm forces;
    forces.gravityMode.Assign(c.mode);
    forces.gravity.SetValue(4);  // 20 px/s^2
    // A new particle per mode, so that no acceleration carries over from the mode before.
    ZQK_PtclHandle p = Bare();
    PtclTr_StandardForces(&forces).Apply(0.1f, *p);
    EXPECT_FLOAT_EQ(p->acceleration.y, c.ay) << "mode " << c.mode;
  }
}

// The two wave transforms treat mode 0 differently: the vibrator overwrites its factor with 0, an
// offset of nothing, while the scale oscillator leaves its factor as it found it, since 0 there
// would shrink the particle to nothing.
TEST(TreeTransforms, VibratorAndOscillatorModes) {
  ZQK_OscilationPrm wave;
  wave.amplitude.SetScale(1.0f, 0.0f);
  wave.amplitude.SetValue(50);
  wave.mode.Assign(0);
  ZQK_PtclHandle p = Bare();
  PtclTr_Vibrator still(3, &wave);
  p->factors[3] = 7.0f;
  still.Apply(0.1f, *p);
  EXPECT_EQ(p->factors[3], 0.0f);
  wave.mode.Assign(1);
  PtclTr_Vibrator swing(3, &wave);
  float lo = 0.0f, hi = 0.0f;
  // Four seconds in 10 ms steps give the wave time to reach both extremes. A sample can fall just
  // beside a crest, hence the tolerance of 0.5 on an amplitude of 50.
  for (int i = 0; i < 400; ++i) {
    swing.Apply(0.01f, *p);
    lo = std::min(lo, p->factors[3]);
    hi = std::max(hi, p->factors[3]);
  }
  EXPECT_NEAR(lo, -50.0f, 0.5f);
  EXPECT_NEAR(hi, 50.0f, 0.5f);
  // The harmonic phase stays wrapped, so a wave after weeks is a wave.
  EXPECT_LT(swing.harmonic.phase, 6.2832);
  // Mode 0 of the scale oscillator leaves the factor alone.
  ZQK_OscilationPrm off;
  PtclTr_Oscilator osc(1, &off);
  p->factors[1] = 0.75f;
  osc.Apply(0.3f, *p);
  EXPECT_EQ(p->factors[1], 0.75f);
}

// Offsets add up along the chain and factors multiply. The world position is parent (10, 0) plus
// own (1, 2), plus 3 along direction (1, 0), plus 2 across it, (0, 1), which gives (14, 4). The
// product for index 1 is the child's 3 times its factor 0.5 times the parent's 2, so 3.
TEST(TreeParticles, DeadParentsChildDiesAtItsNextStepAndFactorsMultiply) {
  ZQK_PtclHandle parent = Bare();
  ZQK_PtclHandle child = Bare(parent);
  parent->position = {10, 0, 0};
  child->position = {1, 2, 0};
  child->direction = {1, 0, 0};
  child->factors[3] = 3.0f;  // along the direction
  child->factors[4] = 2.0f;  // across: (-d.y, d.x)
  EXPECT_EQ(child->WorldPosition(), (base::Vec3{14, 4, 0}));
  parent->values[1] = 2.0f;
  child->values[1] = 3.0f;
  child->factors[1] = 0.5f;
  EXPECT_FLOAT_EQ(child->FactorProduct(1), 3.0f);
  // Death is not pushed down to children: the flag is set on the parent alone, and the child finds
  // it when it is next stepped.
  parent->flags |= ZQK_PtclSys_Particle::kDead;
  EXPECT_FALSE(child->Step(0.1f));
  EXPECT_TRUE(child->Dead());
}

// A sweep of 0.5 s takes the 0.1 s particles far past their life and the 1 s ones to half of it.
// Filling each gap with the last particle would leave the order 0, 4, 2, which the comparison by
// address would catch.
TEST(TreeGeometry, SweepKeepsTheSurvivorsInBirthOrder) {
  ZQK_PSGeometry_Point g;
  const float lifetimes[] = {1.0f, 0.1f, 1.0f, 0.1f, 1.0f};
  for (float life : lifetimes) {
    ZQK_PtclHandle p = g.NewParticle({});
    p->Attach<PtclTr_MaxAge>(life);
    p->position.x = life;
  }
  const ZQK_PtclSys_Particle* survivors[] = {g.particles[0].Get(), g.particles[2].Get(),
                                             g.particles[4].Get()};
  g.SweepParticles(0.5f);
  ASSERT_EQ(g.particles.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(g.particles[i].Get(), survivors[i]);
}

// A cell is 1/columns by 1/rows of the texture, and grid numbers below 1 count as 1. The offset
// must be a whole number of cells and stay below 1: in a 4 x 2 atlas x is 0, 0.25, 0.5 or 0.75 and
// y is 0 or 0.5.
TEST(TreeGeometry, AtlasCellsAndGridsBelowOne) {
  base::SRand(7);
  const struct {
    int columns, rows;
    base::Vec2 size;
  } cases[] = {{1, 1, {1, 1}}, {4, 2, {0.25f, 0.5f}}, {0, -3, {1, 1}}};
  for (const auto& c : cases) {
    ZQK_PSGeometry_Point g;
    g.SetAtlas(c.columns, c.rows);
    for (int i = 0; i < 20; ++i) {
      ZQK_PtclHandle p = g.NewParticle({});
      EXPECT_EQ(p->cellSize, c.size);
      const float cx = p->cellOffset.x / c.size.x, cy = p->cellOffset.y / c.size.y;
      EXPECT_FLOAT_EQ(cx, std::round(cx));
      EXPECT_LT(p->cellOffset.x, 1.0f);
      EXPECT_LT(p->cellOffset.y, 1.0f);
      EXPECT_FLOAT_EQ(cy, std::round(cy));
    }
  }
}

TEST(TreeGeometry, PointSpawnInheritsAgeOnlyWithAParent) {
  ZQK_PSGeometry_Point g;
  ZQK_PtclList out;
  g.SpawnFrom({}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->transforms.size(), 7u + 3u);  // common ones, two envelopes, direction
  ZQK_PtclHandle parent = Bare();
  parent->values[0] = 0.4f;
  parent->direction = {1, 0, 0};
  out.clear();
  g.position.Assign({5, 0, 0});
  g.SpawnFrom(parent, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->transforms.size(), 7u + 4u);
  // The inherited life shows only after a step. It reads 0.4, the parent's fraction, however long
  // the step was, so such a particle ages with its parent and not by its own clock.
  out[0]->Step(0.1f);
  EXPECT_FLOAT_EQ(out[0]->values[0], 0.4f);
  EXPECT_EQ(out[0]->direction, (base::Vec3{1, 0, 0}));
  EXPECT_EQ(out[0]->position, (base::Vec3{5, 0, 0}));  // relative to the parent
}

TEST(TreeGeometry, TraceGeometryDragsItsLastPointWithinTenPixels) {
  ZQK_PSGeometry_Trace g;
  ZQK_PtclHandle parent = Bare();
  parent->velocity = {0, 3, 0};
  ZQK_PtclList out;
  g.EmitParticles(0.1f, parent, out);
  g.EmitParticles(0.1f, parent, out);
  EXPECT_EQ(out.size(), 2u);  // the first two calls each add a point
  // Nine pixels from the first point is under the limit, so no birth happens and the newest point
  // moves along instead. Its cellSize.x holds the distance to the point before it, and its
  // direction is the parent's velocity (0, 3) brought to length 1.
  parent->position = {9, 0, 0};
  out.clear();
  g.EmitParticles(0.1f, parent, out);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(g.particles.size(), 2u);
  EXPECT_EQ(g.particles[1]->position, (base::Vec3{9, 0, 0}));
  EXPECT_FLOAT_EQ(g.particles[1]->cellSize.x, 9.0f);
  EXPECT_EQ(g.particles[1]->direction, (base::Vec3{0, 1, 0}));
  // The limit is inclusive, and the distance runs from the fixed first point: it is 10, not the 1
  // pixel from the dragged point at 9, as the new point's cellSize.x shows.
  parent->position = {10, 0, 0};
  g.EmitParticles(0.1f, parent, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(g.particles.size(), 3u);
  EXPECT_FLOAT_EQ(out[0]->cellSize.x, 10.0f);
  EXPECT_EQ(out[0]->transforms.size(), 1u);  // its lifetime only
}

TEST(TreeGeometry, SwarmWandersInsideAndSteersBackFromOutside) {
  base::SRand(3);
  ZQK_PSGeometry_Swarm swarm;
  ZQK_PtclList out;
  swarm.SpawnFrom({}, out);
  EXPECT_TRUE(out.empty());  // count 0
  EXPECT_TRUE(swarm.particles.empty());
  swarm.count.Assign(5);
  swarm.width.Assign(40);
  swarm.height.Assign(20);
  swarm.speed.SetValue(25);  // 1.0
  swarm.SpawnFrom({}, out);
  ASSERT_EQ(out.size(), 5u);
  for (const ZQK_PtclHandle& p : out) {
    EXPECT_LE(std::fabs(p->position.x), 20.0f);
    EXPECT_LE(std::fabs(p->position.y), 10.0f);
  }
  // Outside the box it turns towards the centre and keeps heading back until inside.
  ZQK_PtclSys_Particle& p = *out[0];
  // The cast relies on the brownian transform being attached last. A transform added after it in
  // the swarm would make this cast invalid.
  auto& brownian = static_cast<PtclTr_Brownian&>(*p.transforms.back());
  p.position = {200, 0, 0};
  float last = 200.0f;
  int steps = 0;
  // The swarm particle may first have to turn round, so x must shrink only after 20 steps. The
  // bound of 1000 steps keeps a particle that never returns from hanging the test.
  while (p.position.x > 20.0f && steps < 1000) {
    p.Step(0.05f);
    EXPECT_FALSE(brownian.free);
    if (steps > 20) {
      EXPECT_LT(p.position.x, last);
    }
    last = p.position.x;
    ++steps;
  }
  EXPECT_LT(steps, 1000);
  p.position = {0, 0, 0};
  p.Step(0.05f);
  EXPECT_TRUE(brownian.free);
}

// Following is decided at birth. A follower keeps (1, 0) relative to the parent, so moving the
// parent to the origin takes it to (1, 0). The other has the parent's place added once and stays
// at (101, 50). Both carry the same number of transforms.
TEST(TreeEmitter, FollowParentDecidesWhetherParticlesMoveWithIt) {
  for (int follow : {0, 1}) {
    ZQK_PSGeomEmit_Point e;
    e.count.Assign(1);
    e.followParent.Assign(follow);
    e.position.Assign({1, 0, 0});
    ZQK_PtclHandle parent = Bare();
    parent->position = {100, 50, 0};
    ZQK_PtclList out;
    e.EmitParticles(1.0f, parent, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(e.particles.size(), 1u);
    EXPECT_EQ(out[0]->WorldPosition(), (base::Vec3{101, 50, 0}));
    parent->position = {0, 0, 0};
    EXPECT_EQ(out[0]->WorldPosition(), (follow ? base::Vec3{1, 0, 0} : base::Vec3{101, 50, 0}));
    EXPECT_EQ(out[0]->transforms.size(), 1u + 7u + 4u);
  }
}

// The spread is the full width of the fan, so 20 allows 10 degrees to either side of 90. Picture y
// runs downwards, so the angle is measured with y negated.
TEST(TreeEmitter, PointHeadingsSpeedAndEnvelopesAtTheParentsLife) {
  base::SRand(11);
  ZQK_PSGeomEmit_Point e;
  e.count.Assign(50);
  e.heading.SetValue(90);  // (0, -1) in the picture: up
  e.heading.spread.Assign(20);
  e.speed.SetValue(100);
  e.sizeEnvelope.p1.SetValue(100);  // rising over the whole life from 0
  ZQK_PtclHandle parent = Bare();
  parent->values[0] = 0.5f;
  ZQK_PtclList out;
  e.EmitParticles(1.0f, parent, out);
  ASSERT_EQ(out.size(), 50u);
  for (const ZQK_PtclHandle& p : out) {
    const float angle = std::atan2(-p->direction.y, p->direction.x) * 180.0f / base::kPi;
    EXPECT_NEAR(angle, 90.0f, 10.01f);
    EXPECT_NEAR(base::Vec3Length(p->velocity), 100.0f, 1e-3f);
    // Index 10 is the size envelope's place in the order the emitter attaches its transforms, and
    // the cast depends on it. The envelope rises over the whole life, so a parent at 0.5 gives
    // 0.5.
    const auto& size = static_cast<const PtclTr_PrmMultiplicator&>(*p->transforms[10]);
    EXPECT_FLOAT_EQ(size.multiplier, 0.5f);  // fixed at the parent's life fraction
  }
}

// Both edges at 90 degrees send the particles straight up from the segment: at speed 30 a step of
// 0.1 s moves them to y = -3.
TEST(TreeEmitter, StreamWithoutPerspectiveMovesAtThePlainSpeed) {
  base::SRand(5);
  ZQK_PSGeomEmit_Stream s;
  s.count.Assign(4);
  s.pointA.Assign({0, 0, 0});
  s.pointB.Assign({100, 0, 0});
  s.firstEdge.SetValue(90);
  s.secondEdge.SetValue(90);
  s.speed.SetValue(30);
  ZQK_PtclHandle parent = Bare();
  ZQK_PtclList out;
  s.EmitParticles(1.0f, parent, out);
  ASSERT_EQ(out.size(), 4u);
  for (const ZQK_PtclHandle& p : out) {
    EXPECT_GE(p->position.x, 0.0f);
    EXPECT_LE(p->position.x, 100.0f);
    p->Step(0.1f);
    EXPECT_NEAR(p->velocity.y, -30.0f, 1e-4f);
    EXPECT_NEAR(p->position.y, -3.0f, 1e-4f);
  }
  // Coinciding points (the default) or an edge along the segment: no perspective, no NaN.
  s.perspective.Assign(1);
  EXPECT_FLOAT_EQ(PtclTr_PerspectiveFlow::Perspective(s, {50, 20, 0}), 1.0f);  // parallel edges
  s.firstEdge.SetValue(60);
  s.secondEdge.SetValue(120);
  // The point is 20 px off a 100 px segment, hence 0.2, and 1.1547 is cot 60 minus cot 120, the
  // rate at which the edges close in. The result is about 0.769.
  EXPECT_NEAR(PtclTr_PerspectiveFlow::Perspective(s, {50, 20, 0}), 1.0f - 0.2f * 1.1547f, 1e-4f);
  // An edge at 0 degrees has no finite cotangent, and coinciding points give a segment of length 0
  // to divide by. Both must fall back to exactly 1.
  s.firstEdge.SetValue(0);
  EXPECT_EQ(PtclTr_PerspectiveFlow::Perspective(s, {50, 20, 0}), 1.0f);
  s.pointB.Assign({0, 0, 0});
  EXPECT_EQ(PtclTr_PerspectiveFlow::Perspective(s, {50, 20, 0}), 1.0f);
}

TEST(TreeLeaves, TraceTrailKeepsTwoPointsForAStillParentAndOutlivesIt) {
  ZQK_PSTree_Trace leaf;
  leaf.geometry = VQ_SafePtr<ZQK_PtclSys_Geometry>(new ZQK_PSGeometry_Point());
  leaf.pointLifetime.value = 0.25f;
  ZQK_PtclHandle parent = Bare();
  leaf.Spawn(parent);
  // The list holds a handle to the same particle, so moving the parent below is seen by the leaf
  // without rebuilding it.
  const ZQK_PtclList parents{parent};
  for (int i = 0; i < 5; ++i) leaf.Update(0.01f, parents);
  ASSERT_EQ(leaf.Trails().size(), 1u);
  EXPECT_EQ(leaf.Trails()[0].points.size(), 2u);
  // The trail's step is 5 px and inclusive: 4.9 only drags the last point, 5.0 adds a third.
  parent->position = {4.9f, 0, 0};
  leaf.Update(0.01f, parents);
  EXPECT_EQ(leaf.Trails()[0].points.size(), 2u);
  parent->position = {5.0f, 0, 0};
  leaf.Update(0.01f, parents);
  EXPECT_EQ(leaf.Trails()[0].points.size(), 3u);
  // The parent dies: the trail stays until its last point has died, then goes.
  parent->flags |= ZQK_PtclSys_Particle::kDead;
  leaf.Update(0.1f, {});
  EXPECT_EQ(leaf.Trails().size(), 1u);
  // With the first 0.1 s this makes 0.5 s without the parent, well past the 0.25 s a point lives.
  // After 0.1 s alone the newest point still had life left, so the trail had to stay.
  for (int i = 0; i < 4; ++i) leaf.Update(0.1f, {});
  EXPECT_TRUE(leaf.Trails().empty());
}

TEST(TreeCap, BirthsPastTheCapAreDropped) {
  ZQK_PoolRef pool;
  ZQK_PSGeometry_Swarm swarm;
  swarm.SetPool(pool.Get());
  swarm.count.Assign(0xFFFFFFFFu);
  ZQK_PtclList out;
  swarm.SpawnFrom({}, out);
  EXPECT_EQ(static_cast<int>(out.size()), ZQK_ParticlePool::kMaxParticles);
  EXPECT_EQ(pool->Room(), 0);
  // A second geometry on the same pool gets nothing, since the cap counts the live particles of
  // all geometries sharing it and not those of each one.
  ZQK_PSGeomEmit_Point e;
  e.SetPool(pool.Get());
  e.count.Assign(1000);
  ZQK_PtclHandle parent = Bare();
  ZQK_PtclList more;
  e.EmitParticles(1.0f, parent, more);
  EXPECT_TRUE(more.empty());
  // Both lists hold handles, so a particle gives its room back only once the caller's list and the
  // swarm's own have let go of it.
  out.clear();
  swarm.ClearParticles();
  EXPECT_EQ(pool->Room(), ZQK_ParticlePool::kMaxParticles);
}

}  // namespace
