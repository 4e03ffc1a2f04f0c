// The framework's routines against the numbers they are defined by: age and distance limits,
// motion and forces (a force after the kinematic routine acts on nothing), colour (with the
// short lists and NaN fractions mended), ramps, oscillations, path followers and the
// interaction routine with its quad condition.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/paths/SplinePath.h"

namespace {

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { base::SRand(1); }
  ZQK_Particle& Fresh() {
    list.clear();
    return *AddParticle(list, {});
  }
  ZQK_PoolRef pool;
  ZQK_ParticleList list{ZQK_PoolAllocator<ZQK_ParticleHandle>(pool.Get())};
};

TEST_F(RoutineTest, KinematicMovesWithForceAndFrameAcceleration) {
  ZQK_Particle& p = Fresh();
  p.velocity = {10, 0, 0};
  p.constantForce = {0, 20, 0};
  p.Attach<IPR_Kinematic>(false);
  p.Step(0.5f);
  EXPECT_FLOAT_EQ(p.position.x, 5.0f);
  EXPECT_FLOAT_EQ(p.position.y, 2.5f);
  EXPECT_FLOAT_EQ(p.velocity.x, 10.0f);
  EXPECT_FLOAT_EQ(p.velocity.y, 10.0f);
  EXPECT_FLOAT_EQ(p.direction.x, std::sqrt(0.5f));
}

TEST_F(RoutineTest, ForcesActOnlyBeforeTheKinematicRoutine) {
  const struct {
    const char* name;
    bool windFirst;
    float vx;  // after one step of 1 s from rest
  } cases[] = {{"wind_before_kinematic", true, 2.0f}, {"wind_after_kinematic", false, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_Particle& p = Fresh();
    if (c.windFirst) p.Attach<IPR_Wind>(false, 4.0f, 0.0f, 0.0f, 0.5f);
    p.Attach<IPR_Kinematic>(false);
    if (!c.windFirst) p.Attach<IPR_Wind>(false, 4.0f, 0.0f, 0.0f, 0.5f);
    p.Step(1.0f);
    EXPECT_FLOAT_EQ(p.velocity.x, c.vx);
  }
  ZQK_Particle& p = Fresh();
  p.velocity = {10, 0, 0};
  p.Attach<IPR_AirResist>(false, 0.5f);
  p.Attach<IPR_Kinematic>(false);
  p.Step(1.0f);
  EXPECT_FLOAT_EQ(p.velocity.x, 5.0f);  // a = -k v
}

TEST_F(RoutineTest, DistanceLimitCountsSpeedTimesStep) {
  UINTSclaleTo<float> speed(4);
  ZQK_Particle& p = Fresh();
  p.SetPrimaryRoutine(
      ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstDistance>(pool.Get(), 10.0f, &speed));
  EXPECT_TRUE(p.Step(2.5f));  // 10
  EXPECT_FLOAT_EQ(p.values[0], 10.0f);
  EXPECT_FALSE(p.Step(0.1f));
  EXPECT_FLOAT_EQ(p.Lifetime(), 10.0f);
}

// Colours: red, green, blue, white, black as COLORREF.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF,
                   kBlack = 0;

TEST_F(RoutineTest, ColourByModeAndLifeFraction) {
  const struct {
    const char* name;
    int mode;
    std::vector<COLORREF> colors;
    float lifetime;  // <= 0: no primary routine (age in seconds)
    float age;
    COLORREF expected;
  } cases[] = {
      {"mode0_first", 0, {kRed, kGreen}, 1, 0.7f, kRed},
      {"mode1_halfway", 1, {0x000000, 0x0000C8}, 2, 1, 0x000064},
      {"mode1_truncates", 1, {0x000000, 0x0000FF}, 3, 1, 0x000055},  // 255 / 3 = 85
      {"mode2_fraction_0.6", 2, {kRed, kGreen, kBlue, kWhite, kBlack}, 10, 6, kBlue},  // 2.4 -> 2
      {"mode2_tie_to_even", 2, {kRed, kGreen, kBlue}, 4, 1, kRed},  // 0.5 -> 0
      {"mode2_tie_to_even_up", 2, {kRed, kGreen, kBlue, kWhite}, 2, 1, kBlue},  // 1.5 -> 2
      {"mode2_past_life_clamped", 2, {kRed, kGreen, kBlue}, 0, 7, kBlue},  // age 7 s, no limit
      {"empty_list_is_white_mode0", 0, {}, 1, 0, kWhite},
      {"empty_list_is_white_mode2", 2, {}, 1, 0.5f, kWhite},
      {"mode1_one_colour", 1, {kGreen}, 1, 0.5f, kGreen},
      {"mode1_nan_fraction_is_start", 1, {kRed, kBlue}, -1, 0, kRed},  // 0 / 0
      {"mode2_lifetime_zero_nan", 2, {kRed, kGreen, kBlue}, -1, 0, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_ColorList colors;
    colors.colorMode.value = c.mode;
    colors.colors.value = c.colors;
    ZQK_Particle& p = Fresh();
    if (c.lifetime > 0) {
      p.SetPrimaryRoutine(
          ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), c.lifetime));
    } else if (c.lifetime < 0) {
      p.SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), 0.0f));
    }
    p.values[0] = c.age;
    p.Attach<IPR_Color>(true, &colors, 0.0f);  // run now: the colour is there before a step
    EXPECT_EQ(p.color, c.expected);
  }
}

TEST_F(RoutineTest, ColourTakesThePhaseWithTheRandomPhaseSwitch) {
  ZQK_ColorList colors;
  colors.colorMode.value = 2;
  colors.randomPhase.value = 1;
  colors.colors.value = {kRed, kGreen, kBlue};
  ZQK_Particle& p = Fresh();
  p.Attach<IPR_Color>(true, &colors, 1.0f);
  EXPECT_EQ(p.color, kBlue);
}

TEST_F(RoutineTest, IncrementAddsItsTotalAtItsRate) {
  ZQK_Particle& p = Fresh();
  p.values[4] = 3.0f;
  p.Attach<IPR_Increment>(false, 4, 0.0f, 1.0f, -2.0f);
  const float expected[] = {2.8f, 2.6f, 2.4f, 2.2f, 2.0f, 2.0f, 2.0f};
  for (float e : expected) {
    p.values[0] += 0.1f;  // the age moves on
    p.Step(0.1f);
    EXPECT_NEAR(p.values[4], e, 1e-5f);
  }
}

TEST_F(RoutineTest, RampMultipliesByStartBlendAndEnd) {
  const struct {
    float age, factor;
  } cases[] = {{0, 1}, {1, 1}, {2, 0.5f}, {3, 0}, {4, 0}};
  for (const auto& c : cases) {
    ZQK_Particle& p = Fresh();
    p.Attach<IPR_IncrementM>(false, 2, 1.0f, 0.0f, 1.0f, 3.0f);
    p.values[0] = c.age;
    p.Step(0);
    EXPECT_FLOAT_EQ(p.factors[2], c.factor) << "age " << c.age;
  }
}

TEST_F(RoutineTest, HarmonicStaysBetweenBaseMinusAndPlusAmplitude) {
  ZQK_Particle& p = Fresh();
  p.Attach<IPR_Harmonic>(false, 1, 0.3f, 0.5f, 5.0f, 0.5f);  // index, phase, base, f, a
  for (int i = 0; i < 200; ++i) {
    p.values[0] = static_cast<float>(i) * 0.037f;
    p.Step(0);
    EXPECT_GE(p.factors[1], 0.0f);
    EXPECT_LE(p.factors[1], 1.0f);
  }
  p.values[0] = 0.0f;
  p.Step(0);
  EXPECT_FLOAT_EQ(p.factors[1], std::cos(0.3f) * 0.5f + 0.5f);
}

TEST_F(RoutineTest, PerlinDrawsItsOffsetAndAppliesAtOnce) {
  base::SRand(5);
  const int seed = base::Rand() % 32767;
  base::SRand(5);
  ZQK_Particle& p = Fresh();
  auto handle = ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_Perlin>(pool.Get(), 2.0f, p, 1,
                                                                           0.8f, 0.6f);
  auto* perlin = static_cast<IPR_Perlin*>(handle.Get());
  EXPECT_EQ(perlin->noise.offset, seed * seed + 2);
  EXPECT_EQ(perlin->noise.octaves, 3);
  EXPECT_DOUBLE_EQ(perlin->noise.persistence, 0.5);
  EXPECT_FLOAT_EQ(perlin->noiseAmplitude, 0.4f);
  ValueNoise2DParams params = perlin->noise;
  EXPECT_FLOAT_EQ(p.factors[1], 0.6f + 0.4f * static_cast<float>(PerlinNoise2D(params, 0.0, 0.0)));
  p.AddRoutine(std::move(handle), false);
  p.Step(0.25f);
  EXPECT_FLOAT_EQ(p.factors[1], 0.6f + 0.4f * static_cast<float>(PerlinNoise2D(params, 0.25, 0.0)));
}

TEST_F(RoutineTest, CrossQuadHoldsOutsideTheQuad) {
  MediaQuad quad;
  quad.SetFromSize(200, 100, {0, 0, 0});
  const struct {
    float x, y;
    bool outside;
  } cases[] = {{101, 0, true}, {99, 49, false}, {0, 0, false}, {-101, 0, true}, {0, 51, true},
               {0, -51, true}, {-99, -49, false}};
  PRC_CrossQuad condition(quad, pool.Get());
  for (const auto& c : cases) {
    ZQK_Particle& p = Fresh();
    p.position = {c.x, c.y, 0};
    p.factors[4] = p.factors[5] = 0.0f;
    EXPECT_EQ(condition.Test(0, p), c.outside) << c.x << ", " << c.y;
  }
  // The displaced centre decides: a particle inside, displaced out across its direction.
  ZQK_Particle& p = Fresh();
  p.direction = {1, 0, 0};
  p.perpendicular = {0, 1, 0};
  p.factors[4] = 0.0f;
  p.factors[5] = 60.0f;
  EXPECT_TRUE(condition.Test(0, p));
}

TEST_F(RoutineTest, InteractionRoutineRemovesAParticleLeavingItsQuad) {
  MediaQuad quad;
  quad.SetFromSize(20, 20, {0, 0, 0});
  ZQK_Particle& p = Fresh();
  p.velocity = {4, 0, 0};
  auto* kill = p.Attach<IPR_InteractionRoutine>(false);
  kill->SetCondition(new PRC_CrossQuad(quad));
  kill->SetAction(new PRA_Die());
  p.Attach<IPR_Kinematic>(false);
  int steps = 0;
  while (!list.empty() && steps < 10) {
    StepParticles(list, 1.0f);
    ++steps;
  }
  // The condition is tested before the move: at x = 12 the next step removes it.
  EXPECT_EQ(steps, 4);
}

TEST_F(RoutineTest, PathTrackerWalksItsPathAndEndsAtItsEnd) {
  SplinePath path;
  path.points.push_back(VQ_SafePtr<DX_BSplinePnt>(new DX_BSplinePnt(DX_SmartPnt(base::Vec3{0, 0, 0}))));
  path.points.push_back(VQ_SafePtr<DX_BSplinePnt>(new DX_BSplinePnt(DX_SmartPnt(base::Vec3{100, 0, 0}))));
  path.RebuildSamples();
  ASSERT_GT(path.totalLength, 99.0f);
  UINTSclaleTo<float> speed(50);
  MediaParamT<unsigned int> width(0);
  ZQK_Particle& p = Fresh();
  p.SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_PathTracker>(
      pool.Get(), pool.Get(), path, &speed, &width, 1.0f));  // spread 1: speed factor 1
  EXPECT_NEAR(p.Lifetime(), path.totalLength, 1e-3f);
  EXPECT_TRUE(p.Step(1.0f));
  EXPECT_NEAR(p.position.x, 50.0f, 0.5f);
  EXPECT_NEAR(p.values[0], 50.0f, 1e-4f);
  EXPECT_TRUE(p.Step(0.9f));
  EXPECT_FALSE(p.Step(0.5f));  // past the end
}

}  // namespace
