// The generator particle's rules: the edge cases of each rule, the seeded random rules, every
// rule applied even after one answered false, and the list step that keeps survivors in order.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Random.h"
#include "generators/base/VQ_GenParticle.h"
#include "scene/params/GeometryParams.h"

namespace {

struct RuleCase {
  const char* name;
  PProcess rule;
  VQ_GenParticle start;
  std::vector<float> steps;
  std::vector<bool> alive;  // after each step
  int component;            // the component checked after the last step
  float expected;
};

VQ_GenParticle WithLife(float life) {
  VQ_GenParticle p;
  p.c[kGenLife] = life;
  return p;
}
VQ_GenParticle WithAge(float age) {
  VQ_GenParticle p;
  p.c[kGenAge] = age;
  return p;
}

class RuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTable, StepsAndAnswers) {
  const RuleCase& c = GetParam();
  VQ_GenParticle p = c.start;
  ASSERT_TRUE(p.AddRule(c.rule));
  for (size_t i = 0; i < c.steps.size(); ++i)
    EXPECT_EQ(p.Step(c.steps[i]), c.alive[i]) << "step " << i;
  EXPECT_NEAR(p.c[c.component], c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTable,
    ::testing::Values(
        RuleCase{"life_dies_on_reaching_one", PLifeConst{0.5f}, {}, {1, 1}, {true, false},
                 kGenLife, 1.0f},
        RuleCase{"age_limit_3_in_1s_steps", PAgeConst{3}, {}, {1, 1, 1}, {true, true, false},
                 kGenAge, 3.0f},
        RuleCase{"spin", PSpin{2}, {}, {0.5f}, {true}, kGenAngle, 1.0f},
        RuleCase{"steady_not_at_life_0", PSteady{5, 0, 0.5f, 2}, WithLife(0), {1}, {true}, 5,
                 1.0f},
        RuleCase{"steady_not_at_upper_bound", PSteady{5, 0, 0.5f, 2}, WithLife(0.5f), {1},
                 {true}, 5, 1.0f},
        RuleCase{"steady_inside", PSteady{5, 0, 0.5f, 2}, WithLife(0.25f), {0.5f}, {true}, 5,
                 2.0f},
        RuleCase{"fade_before_window", PFade{2, 1, 3, -1}, WithAge(0.5f), {0.1f}, {true}, 2,
                 1.0f},
        RuleCase{"fade_half_way", PFade{2, 1, 3, -1}, WithAge(2), {0.1f}, {true}, 2, 0.5f},
        RuleCase{"fade_after_window", PFade{2, 1, 3, -1}, WithAge(3), {0.1f, 0.1f},
                 {true, true}, 2, 0.0f},
        RuleCase{"fade_window_of_length_0", PFade{2, 2, 2, -1}, WithAge(2), {0.1f}, {true}, 2,
                 0.0f},
        RuleCase{"no_rules_change_nothing", std::monostate{}, {}, {5}, {true}, kGenScale,
                 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenParticle, FadeMovesByTheWholeAmountWhateverTheSteps) {
  VQ_GenParticle p;
  p.AddRule(PAgeConst{10});
  p.AddRule(PFade{kGenOpacity, 1, 3, -1});
  for (float step : {0.3f, 0.7f, 0.25f, 0.5f, 0.9f, 0.35f, 1.0f}) p.Step(step);
  EXPECT_FLOAT_EQ(p.c[kGenOpacity], 0.0f);
  p.Step(1.0f);
  EXPECT_FLOAT_EQ(p.c[kGenOpacity], 0.0f);  // the rule has nothing left
}

TEST(GenParticle, KineticMovesByVelocityAndHalfTheAccelerationSquared) {
  VQ_GenParticle p(1, 2, 3);
  p.AddRule(PKinetic{{10, 0, 0}, {0, 2, 0}});
  p.Step(1.0f);
  EXPECT_EQ(p.position, (base::Vec3{11, 3, 3}));
  EXPECT_EQ(std::get<PKinetic>(p.rules[0]).velocity, (base::Vec3{10, 2, 0}));
  EXPECT_EQ(p.previous, (base::Vec3{1, 2, 3}));
}

// Every rule runs even after an earlier one answered false: the particle dies, but the later
// rules still moved it.
TEST(GenParticle, RulesAfterAFalseStillRun) {
  VQ_GenParticle p;
  p.AddRule(PAgeConst{0.5f});
  p.AddRule(PSpin{1});
  p.AddRule(PLifeConst{0.1f});
  EXPECT_FALSE(p.Step(1.0f));
  EXPECT_FLOAT_EQ(p.c[kGenAngle], 1.0f);
  EXPECT_FLOAT_EQ(p.c[kGenLife], 0.1f);
}

TEST(GenParticle, SixRulesAtMost) {
  VQ_GenParticle p;
  for (int i = 0; i < VQ_GenParticle::kMaxRules; ++i) EXPECT_TRUE(p.AddRule(PSpin{1}));
  EXPECT_FALSE(p.AddRule(PSpin{1}));
  p.Step(1.0f);
  EXPECT_FLOAT_EQ(p.c[kGenAngle], 6.0f);
}

// The twinkle's draws against the pinned stream: after seed 1 the stream gives 41, 18467,
// 6334, 26500, ...; 41 % 3 = 2 rests at the base with a period from 18467.
TEST(GenParticle, TwinkleAgainstASeededStream) {
  VQ_GenParticle p;
  p.AddRule(PTwinkle{5, 0, 2, 0.2f});
  base::SRand(1);
  p.Step(0.1f);  // timer 0.1 <= period 0.2: nothing drawn
  EXPECT_FLOAT_EQ(p.c[5], 1.0f);
  p.Step(0.15f);  // 41 % 3 != 0: rest
  EXPECT_FLOAT_EQ(p.c[5], 2.0f);
  const auto& rule = std::get<PTwinkle>(p.rules[0]);
  EXPECT_FLOAT_EQ(rule.timer, 0.0f);
  EXPECT_NEAR(rule.period, 18467.0f / 32767.0f * 2.3f + 0.2f, 1e-6f);
  // 6334 % 3 = 1: rest again, period from 26500.
  p.Step(rule.period + 0.01f);
  EXPECT_NEAR(std::get<PTwinkle>(p.rules[0]).period, 26500.0f / 32767.0f * 2.3f + 0.2f, 1e-6f);
  // A draw divisible by 3 flashes: the base times 1 + u / 2 for 0.2 s.
  base::SRand(1);
  VQ_GenParticle r;
  r.AddRule(PTwinkle{5, 1, 2, 0});
  for (int i = 0; i < 200; ++i) {
    r.Step(10.0f);
    const float v = r.c[5];
    if (v != 2.0f) {
      EXPECT_GT(v, 2.0f);
      EXPECT_LE(v, 3.0f);
      EXPECT_FLOAT_EQ(std::get<PTwinkle>(r.rules[0]).period, 0.2f);
      return;
    }
  }
  ADD_FAILURE() << "no flash in 200 draws";
}

struct DriftFixture {
  MediaQuad region;
  float speed = 1.0f, period = 2.0f, steering = 0.5f;
  PBrownianSettings block;
  DriftFixture() {
    region.c0.value = {0, 0, 0};
    region.c3.value = {100, 50, 0};
    block = {&region, &speed, &period, &steering};
  }
};

// y is drawn before x: after seed 1, 41 gives the y component and 18467 the x component.
TEST(GenParticle, BrownianDrawsYBeforeX) {
  DriftFixture f;
  base::SRand(1);
  PBrownian drift(&f.block);
  EXPECT_NEAR(drift.velocity.y, 41.0f / 32767.0f * 200.0f - 100.0f, 1e-4f);
  EXPECT_NEAR(drift.velocity.x, 18467.0f / 32767.0f * 200.0f - 100.0f, 1e-4f);
  EXPECT_NEAR(drift.changeTimer, 6334.0f / 32767.0f * 4.0f + 1.0f, 1e-5f);
  EXPECT_EQ(drift.inside, 1);
}

TEST(GenParticle, BrownianOutsideAtRestIsSteeredToTheCentre) {
  DriftFixture f;
  base::SRand(1);
  PBrownian drift(&f.block);
  drift.velocity = {};
  drift.inside = 0;
  VQ_GenParticle p(-100, 25, 0);  // left of the region, level with its centre
  p.AddRule(drift);
  p.Step(0.1f);
  const auto& r = std::get<PBrownian>(p.rules[0]);
  // Towards (50, 25): d = (1, 0, 0); acceleration = 100 d / 0.5.
  EXPECT_NEAR(r.acceleration.x, 200.0f, 1e-3f);
  EXPECT_NEAR(r.acceleration.y, 0.0f, 1e-5f);
  EXPECT_GT(p.position.x, -100.0f);
  EXPECT_EQ(r.inside, 0);
}

// A steering time of 0 would divide by zero; the particle takes its new velocity at once.
TEST(GenParticle, BrownianWithoutSteeringTimeStaysFinite) {
  DriftFixture f;
  f.steering = 0.0f;
  base::SRand(1);
  VQ_GenParticle p(-100, 25, 0);
  p.AddRule(PBrownian(&f.block));
  for (int i = 0; i < 50; ++i) p.Step(0.1f);
  EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
}

TEST(GenParticle, StepListKeepsSurvivorsInOrder) {
  std::vector<VQ_GenParticle> list;
  for (int i = 0; i < 6; ++i) {
    VQ_GenParticle p(static_cast<float>(i), 0, 0);
    if (i % 2 == 0) p.AddRule(PAgeConst{0.5f});  // dies at the first step
    list.push_back(p);
  }
  list.push_back(VQ_GenParticle(9, 0, 0));  // no rules: never removed
  const auto* storage = list.data();
  StepParticleList(1.0f, list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].position.x, 1);
  EXPECT_EQ(list[1].position.x, 3);
  EXPECT_EQ(list[2].position.x, 5);
  EXPECT_EQ(list[3].position.x, 9);
  EXPECT_EQ(list.data(), storage);  // compacted in place
}

TEST(GenParticle, RepointedDriftRulesReadTheNewBlock) {
  DriftFixture a, b;
  std::vector<VQ_GenParticle> list(2);
  list[0].AddRule(PBrownian(&a.block));
  list[1].AddRule(PSpin{1});
  RepointBrownianRules(list, &a.block, &b.block);
  EXPECT_EQ(std::get<PBrownian>(list[0].rules[0]).settings, &b.block);
}

}  // namespace
