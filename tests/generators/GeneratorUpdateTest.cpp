// The generator clock and the trail emission: restarts, the 0.2 s cap before the playback
// factor, trails spread between a stored particle's positions, the emission's bounds against
// rates from hostile files, and copies that keep their own drifting rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generators/base/VQ_ParticleGenerator.h"
#include "gfx/Log.h"
#include "scene/params/GeometryParams.h"
#include "tests/generators/GeneratorFixture.h"

namespace {

using Plain = Concrete<VQ_ParticleGenerator>;

// A generator with one stored particle that spins at 1 radian per second, so its angle shows
// the clock's steps.
Plain Spinner() {
  Plain g;
  VQ_GenParticle p;
  p.AddRule(PSpin{1});
  g.stored.push_back(p);
  return g;
}

TEST(GeneratorClock, TimeRunningBackGivesAZeroStep) {
  Plain g = Spinner();
  g.Update(0.0, nullptr);
  g.Update(0.1, nullptr);
  g.Update(0.05, nullptr);  // the slide restarted
  EXPECT_FLOAT_EQ(g.stored[0].c[kGenAngle], 0.1f);
  g.Update(0.15, nullptr);
  EXPECT_NEAR(g.stored[0].c[kGenAngle], 0.2f, 1e-6f);
}

TEST(GeneratorClock, StepIsCappedBeforeThePlaybackFactor) {
  Plain g = Spinner();
  g.playbackSpeed.SetValue(100, nullptr);  // factor 2
  g.Update(0.0, nullptr);
  g.Update(0.5, nullptr);
  EXPECT_NEAR(g.stored[0].c[kGenAngle], 0.4f, 1e-6f);
  EXPECT_NEAR(g.playbackSpeed.total, 0.4, 1e-6);
}

// After five weeks a single-precision clock could not tell one frame from the next.
TEST(GeneratorClock, KeepsItsStepAfterWeeksOfUptime) {
  Plain g = Spinner();
  const double weeks = 3.0e6;
  g.Update(weeks, nullptr);  // capped: 0.2 s
  g.Update(weeks + 1.0 / 60.0, nullptr);
  EXPECT_NEAR(g.playbackSpeed.step, 1.0f / 60.0f, 1e-6f);
  EXPECT_NEAR(g.stored[0].c[kGenAngle], 0.2f + 1.0f / 60.0f, 1e-5f);
}

TEST(GeneratorClock, DefaultsOfANewGenerator) {
  Plain g;
  EXPECT_FLOAT_EQ(g.playbackSpeed.result, 1.0f);
  EXPECT_EQ(g.lifetime.value, 0u);
  EXPECT_EQ(g.emit.value, 0);
}

// Rate 30 with a stored particle that moved from x = 0 to x = 4.
Plain Emitter() {
  Plain g;
  g.rate.SetValue(30, nullptr);
  g.emit.value = 1;
  g.lifetime.SetValue(2, nullptr);
  VQ_GenParticle p(0, 0, 0);
  p.position = {4, 0, 0};
  g.stored.push_back(p);
  return g;
}

TEST(GeneratorTrails, ThreeTrailsSpreadBetweenThePositions) {
  Plain g = Emitter();
  g.EmitTrails(0.1);
  ASSERT_EQ(g.active.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(g.active[static_cast<size_t>(i)].position.x, static_cast<float>(i + 1));
  EXPECT_EQ(g.stored[0].previous, (base::Vec3{4, 0, 0}));
  EXPECT_DOUBLE_EQ(g.lastEmission, 0.1);
  // Each trail got the base rules: age limit, opacity fade, motion.
  EXPECT_EQ(g.active[0].ruleCount, 3);
  EXPECT_TRUE(std::holds_alternative<PAgeConst>(g.active[0].rules[0]));
  EXPECT_TRUE(std::holds_alternative<PFade>(g.active[0].rules[1]));
  EXPECT_TRUE(std::holds_alternative<PKinetic>(g.active[0].rules[2]));
}

TEST(GeneratorTrails, TooShortAnIntervalEmitsNothingAndMovesNothing) {
  Plain g = Emitter();
  g.EmitTrails(0.02);
  EXPECT_TRUE(g.active.empty());
  EXPECT_DOUBLE_EQ(g.lastEmission, 0.0);
  EXPECT_EQ(g.stored[0].previous, (base::Vec3{0, 0, 0}));
}

TEST(GeneratorTrails, EmitSwitchOffMovesTheTimeOnly) {
  Plain g = Emitter();
  g.emit.value = 0;
  g.EmitTrails(0.1);
  EXPECT_TRUE(g.active.empty());
  EXPECT_DOUBLE_EQ(g.lastEmission, 0.1);
  EXPECT_EQ(g.stored[0].previous, (base::Vec3{0, 0, 0}));
}

// After weeks of uptime a clock in single precision could no longer tell 0.1 s apart.
TEST(GeneratorTrails, EmissionTimeKeepsItsPrecisionAfterWeeks) {
  Plain g = Emitter();
  g.lastEmission = 3.0e6;  // five weeks
  g.EmitTrails(3.0e6 + 0.1);
  EXPECT_EQ(g.active.size(), 3u);
}

TEST(GeneratorTrails, HostileRatesAreBounded) {
  std::vector<std::string> lines;
  gfx::LogSink previous = gfx::SetLogSink([&](const std::string& l) { lines.push_back(l); });
  {
    Plain g = Emitter();
    g.rate.SetValue(0xFFFFFFFFu, nullptr);
    g.EmitTrails(1000.0);
    EXPECT_EQ(g.active.size(), VQ_ParticleGenerator::kMaxParticles);
    EXPECT_DOUBLE_EQ(g.lastEmission, 1000.0);
    g.EmitTrails(2000.0);  // still full: dropped again, logged once
    EXPECT_EQ(g.active.size(), VQ_ParticleGenerator::kMaxParticles);
    EXPECT_EQ(g.stored[0].previous, (base::Vec3{4, 0, 0}));
  }
  {
    Plain g = Emitter();
    g.EmitTrails(std::numeric_limits<double>::quiet_NaN());
    g.EmitTrails(std::numeric_limits<double>::infinity());
    EXPECT_LE(g.active.size(), VQ_ParticleGenerator::kMaxParticles);
    Plain back = Emitter();
    back.lastEmission = 10.0;
    back.EmitTrails(5.0);  // time ran back: nothing, and the time follows
    EXPECT_TRUE(back.active.empty());
    EXPECT_DOUBLE_EQ(back.lastEmission, 5.0);
  }
  gfx::SetLogSink(previous);
  int full = 0;
  for (const std::string& l : lines) full += l.find("particle list full") != std::string::npos;
  EXPECT_EQ(full, 2);  // once per generator
}

TEST(GeneratorCopy, CopiedDriftRulesReadTheCopysSettings) {
  auto source = std::make_unique<Plain>();
  MediaQuad region;
  float speed = 1, period = 1, steering = 1;
  source->brownian = {&region, &speed, &period, &steering};
  VQ_GenParticle p;
  p.AddRule(PBrownian(&source->brownian));
  source->active.push_back(p);
  std::unique_ptr<VQ_ParticleGenerator> copy(source->Clone());
  source.reset();  // the copy must not read the source's block
  const auto& rule = std::get<PBrownian>(copy->active[0].rules[0]);
  EXPECT_EQ(rule.settings, &copy->brownian);
  copy->Update(0.0, nullptr);
  copy->Update(0.1, nullptr);
}

}  // namespace
