// The shooting and waving lines on the recording device: where a shot's head, tracker and tail
// are and what its trail covers, when shots end, a faded-out timeline, trails of length 0, the
// bounded pre-warm and shot timer, the cap on heads and shots; the waving line's straight and
// cut strips, its second wave alone at T = 0, start = end, its head after a reset, and the
// light-map count of both.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "particle_effects/lines/ZQK_ShootingLine.h"
#include "particle_effects/lines/ZQK_WavingLine.h"
#include "tests/particle_effects/LineFixture.h"
#include "tests/particles/AllocationCounter.h"

using namespace line_test;

namespace {

class ShootingTest : public LineTest {
 protected:
  // A line along (0, 0) .. (length, 0): speed 100, TL 50, W 6, one shot at the first frame
  // (then one every 1000 s), on a manual timeline at value 1.
  ZQK_ShootingLine* Make(float length = 300, int timelineType = 2) {
    auto* line = new ZQK_ShootingLine();
    StraightPath(line->path, {0, 0, 0}, {length, 0, 0});
    UseLineLook(line->lineAppearance);
    OurLook(line->appearance);
    line->shotSpeed.SetValue(100);
    line->trailLength.value = 50;
    line->width.width.SetValue(6);
    line->shotTimer.minimum.value = 1000;
    line->shotTimer.maximum.value = 1000;
    timeline_ = UseTimeline(*line, timelineType);
    timeline_->Set(1, 0);
    return line;
  }
  // Frames of 0.1 s up to `to`.
  void Play(ZQK_ParticleSystemMech& mech, double to) {
    while (t_ < to - 1e-9) mech.Update(t_ += 0.1);
  }
  SetTimeline* timeline_ = nullptr;
  double t_ = 0;
};

TEST_F(ShootingTest, ShotMovesAndEndsOnceItsTailPassesTheEnd) {
  ZQK_ShootingLine* line = Make();
  ZQK_ParticleSystemMech& mech = Run(line);
  Play(mech, 1.0);
  ASSERT_EQ(line->shots.size(), 1u);
  ASSERT_EQ(line->particles.size(), 1u);
  const ZQK_Shot& shot = line->shots.front();
  EXPECT_NEAR(line->particles.front()->values[0], 100.0f, 1e-3f);
  EXPECT_NEAR(line->particles.front()->position.x, 100.0f, 0.01f);
  EXPECT_NEAR(shot.tracker->values[0], 100.0f, 1e-3f);
  EXPECT_NEAR(shot.tail->values[0], 50.0f, 1e-3f);
  EXPECT_NEAR(shot.tail->position.x, 50.0f, 0.01f);
  // The trail: one quad per sample between tail and tracker and the closing quad.
  const auto trail = LayerQuads(mech, 1);
  EXPECT_EQ(static_cast<int>(trail.size() / 4),
            shot.tracker->pathPoint - shot.tail->pathPoint + 1);
  EXPECT_NEAR(MinX(trail), 50.0f, 0.01f);
  EXPECT_NEAR(MaxX(trail), 100.0f, 0.01f);
  EXPECT_TRUE(AllFinite(trail));
  EXPECT_EQ(mech.QuadCount(0), 1);  // the head

  Play(mech, 3.05);  // the head passes the end (300) and dies; the trail stays at the end
  EXPECT_TRUE(line->particles.empty());
  ASSERT_EQ(line->shots.size(), 1u);
  EXPECT_NEAR(MaxX(LayerQuads(mech, 1)), 300.0f, 0.01f);
  Play(mech, 3.5);  // tracker at 350 = L + TL: still there
  EXPECT_EQ(line->shots.size(), 1u);
  Play(mech, 3.6);
  EXPECT_TRUE(line->shots.empty());
  EXPECT_EQ(mech.QuadCount(1), 0);
}

TEST_F(ShootingTest, FadedOutTimelineStartsNoShotsButShotsInFlightFinish) {
  ZQK_ShootingLine* line = Make();
  line->shotTimer.minimum.value = 0.05f;
  line->shotTimer.maximum.value = 0.05f;
  ZQK_ParticleSystemMech& mech = Run(line);
  Play(mech, 0.5);
  const size_t started = line->shots.size();
  EXPECT_GE(started, 5u);
  timeline_->Set(0, 3);
  Play(mech, 1.0);
  EXPECT_EQ(line->shots.size(), started);
  Play(mech, 5.0);
  EXPECT_TRUE(line->shots.empty());
  EXPECT_TRUE(line->particles.empty());
}

TEST_F(ShootingTest, EveryParticleOfAShotRidesTheSameWave) {
  ZQK_ShootingLine* line = Make();
  line->waveAmplitude.value = 20;
  line->waveFrequency.SetValue(500);  // 0.1 rad per unit
  ZQK_ParticleSystemMech& mech = Run(line);
  Play(mech, 1.0);
  ASSERT_EQ(line->shots.size(), 1u);
  const ZQK_Particle& head = *line->particles.front();
  const ZQK_Shot& shot = line->shots.front();
  const float expected = -20.0f * head.values[6] * std::cos(100.0f * 0.1f + shot.phase);
  EXPECT_NEAR(head.position.y, expected, 1e-3f);
  EXPECT_NEAR(shot.tracker->position.y, expected, 1e-3f);
  EXPECT_NEAR(shot.tail->position.y,
              -20.0f * head.values[6] * std::cos(50.0f * 0.1f + shot.phase), 1e-3f);
}

TEST_F(ShootingTest, TrailOfLengthZeroDrawsOnlyTheHead) {
  ZQK_ShootingLine* line = Make();
  line->trailLength.value = 0;
  ZQK_ParticleSystemMech& mech = Run(line);
  Play(mech, 1.0);
  EXPECT_EQ(line->shots.size(), 1u);
  EXPECT_EQ(mech.QuadCount(1), 0);
  EXPECT_EQ(mech.QuadCount(0), 1);
  EXPECT_TRUE(AllFinite(LayerQuads(mech, 0)));
}

TEST_F(ShootingTest, PrewarmFollowsThePathOverTheSpeedAndIsBounded) {
  // L / speed = 3 s: 31 steps of 0.1 s, the trackers stepped with the heads.
  ZQK_ShootingLine* line = Make(300, 0);
  line->shotTimer.minimum.value = 0.5f;
  line->shotTimer.maximum.value = 0.5f;
  Run(line);
  ASSERT_FALSE(line->shots.empty());
  EXPECT_NEAR(line->shots.front().tracker->values[0], 310.0f, 0.1f);
  // Speed 0: no pre-warm at all (L / 0 is not finite); a tiny speed is held to the step cap.
  for (unsigned speedValue : {0u, 1u}) {
    ZQK_ShootingLine* slow = Make(300, 0);
    slow->shotSpeed.SetValue(speedValue);
    slow->shotSpeed.SetScale(speedValue == 0 ? 1.0f : 1e-9f, 0.0f);
    slow->shotTimer.minimum.value = 1e9f;
    Run(slow);
    EXPECT_LE(slow->particles.size(), 1u);
  }
}

TEST_F(ShootingTest, HostileIntervalsPlayBoundedFrames) {
  for (float bound : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 1e-30f}) {
    ZQK_ShootingLine* line = Make();
    line->shotTimer.minimum.value = bound;
    line->shotTimer.maximum.value = bound;
    line->trailLength.value = 10;  // short trails keep the frames cheap
    ZQK_ParticleSystemMech& mech = Run(line);
    t_ = 0;
    for (int i = 0; i < 300; ++i) {
      mech.Update(t_ += 1.0 / 30);
      ASSERT_TRUE(AllFinite(LayerQuads(mech, 1))) << bound << " " << i;
    }
    EXPECT_LE(line->shots.size(), 300u) << bound;  // at most one per frame
  }
}

TEST_F(ShootingTest, ShotsHoldAtTheCapForTenMinutes) {
  // Shots every millisecond that never end (TL 4e9, speed 0), the clock 100 times fast so that
  // 30 frames make ten minutes.
  ZQK_ShootingLine* line = Make();
  line->shotTimer.minimum.value = 0.001f;
  line->shotTimer.maximum.value = 0.001f;
  line->trailLength.value = 4000000000u;
  line->shotSpeed.SetValue(0);
  line->speed.SetValue(10000);
  ZQK_ParticleSystemMech& mech = Run(line);
  for (int i = 0; i < 5; ++i) mech.Update(t_ += 0.2);
  const size_t capped = line->shots.size();
  EXPECT_GT(capped, 30000u);
  const long before = AllocationCount();
  for (int i = 0; i < 30; ++i) mech.Update(t_ += 0.2);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_EQ(line->shots.size(), capped);
  EXPECT_LE(line->shots.size() + line->particles.size(),
            static_cast<size_t>(ZQK_ParticlePool::kMaxParticles));
  EXPECT_EQ(mech.QuadCount(1), static_cast<int>(capped));
}

TEST_F(ShootingTest, SteadyFramesAllocateNothing) {
  ZQK_ShootingLine* line = Make();
  line->shotTimer.minimum.value = 0.05f;
  line->shotTimer.maximum.value = 0.1f;
  line->waveAmplitude.value = 10;
  line->waveFrequency.SetValue(300);
  line->showParticles.value = 1;
  ZQK_ParticleSystemMech& mech = Run(line);
  Play(mech, 6.0);
  const long before = AllocationCount();
  Play(mech, 16.0);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_GT(line->shots.size(), 10u);
}

class WavingTest : public LineTest {
 protected:
  // From (10, 20) to (110, 20), W 8, show particles, head offsets 3 and -4.
  ZQK_WavingLine* Make(unsigned amplitude, unsigned second, int timelineType = 0) {
    auto* line = new ZQK_WavingLine();
    line->start.value = {10, 20, 0};
    line->end.value = {110, 20, 0};
    UseLineLook(line->lineAppearance);
    OurLook(line->appearance);
    line->width.width.SetValue(8);
    line->amplitude.value = amplitude;
    line->secondWave.SetValue(second);
    line->showParticles.value = 1;
    line->headSide.value = 3.0f;
    line->headForward.value = -4.0f;
    if (timelineType != 0) UseTimeline(*line, timelineType)->Set(1, 0);
    return line;
  }
};

TEST_F(WavingTest, StripsStraightWavingAndCut) {
  const struct {
    const char* name;
    unsigned A, k;
    double time;
    int quads;  // -1: fewer than 100
  } cases[] = {{"straight", 0, 0, 0.5, 100}, {"large_amplitude", 80, 50, 1.2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_WavingLine* line = Make(c.A, c.k);
    ZQK_ParticleSystemMech& mech = Run(line);
    mech.Update(c.time);
    const auto strip = LayerQuads(mech, 0);
    ASSERT_TRUE(AllFinite(strip));
    const int n = static_cast<int>(strip.size() / 4);
    if (c.quads > 0) {
      EXPECT_EQ(n, c.quads);
      EXPECT_NEAR(MinX(strip), 10.0f, 1e-3f);
      EXPECT_NEAR(MaxX(strip), 110.0f, 1e-2f);
    } else {
      EXPECT_LT(n, 100);
      EXPECT_GT(n, 10);
    }
    // The head sits at the strip's end (vertex 0 and 2 of the last quad), plus its offsets.
    const DX_V::PCT* last = &strip[4 * (n - 1)];
    const base::Vec3 tip{(last[0].x + last[2].x) / 2, (last[0].y + last[2].y) / 2, 0};
    const base::Vec3 v = line->Head()->velocity;
    EXPECT_NEAR(line->Head()->position.x, tip.x - v.y * 3 - v.x * 4, 1e-2f);
    EXPECT_NEAR(line->Head()->position.y, tip.y + v.x * 3 - v.y * 4, 1e-2f);
    EXPECT_EQ(mech.QuadCount(1), 1);
  }
}

TEST_F(WavingTest, AtTimeZeroOnlyTheSecondWaveDisplaces) {
  ZQK_WavingLine* line = Make(20, 50);
  ZQK_ParticleSystemMech& mech = Run(line);
  // G(1/2) = 0.5 (cos(pi / 2) - cos(pi)) A k = 5; F = 0 with sin(0).
  EXPECT_NEAR(line->PointAt(50, 0.0).y, 25.0f, 1e-4f);
  EXPECT_NEAR(line->PointAt(0, 0.0).y, 20.0f, 1e-6f);
  // k = 0: a half sine whose tip swings with sin(T).
  line->secondWave.SetValue(0);
  EXPECT_NEAR(line->PointAt(100, 1.0).y, 20.0f + 20.0f * std::sin(1.0f), 1e-4f);
  mech.Update(0.0);
  EXPECT_TRUE(AllFinite(LayerQuads(mech, 0)));
}

TEST_F(WavingTest, StartAtEndDrawsNoStripAndTheHeadStaysAtTheEnd) {
  ZQK_WavingLine* line = Make(30, 50);
  line->end.value = line->start.value;
  line->headSide.value = 0;
  line->headForward.value = 0;
  ZQK_ParticleSystemMech& mech = Run(line);
  for (double t = 0.1; t < 3; t += 0.1) mech.Update(t);
  EXPECT_EQ(mech.QuadCount(0), 0);
  EXPECT_NEAR(line->Head()->position.x, 10.0f, 1e-4f);
  EXPECT_TRUE(AllFinite(LayerQuads(mech, 1)));
}

TEST_F(WavingTest, HeadComesBackAfterAResetEmptiesTheList) {
  ZQK_WavingLine* line = Make(10, 0, 2);  // manual: the base reset clears the list
  ZQK_ParticleSystemMech& mech = Run(line);
  ASSERT_NE(line->Head(), nullptr);
  line->Reset();
  ASSERT_NE(line->Head(), nullptr);
  mech.Update(0.5);
  EXPECT_EQ(mech.QuadCount(1), 1);
}

TEST(LineLightMap, ShootingAndWavingCountTheirSwitches) {
  // The strip and the particles sit in swapped layers; the count is the same rule.
  ZQK_ShootingLine shooting;
  ZQK_WavingLine waving;
  for (ZQK_ParticleSystemCtrl* line : {static_cast<ZQK_ParticleSystemCtrl*>(&shooting),
                                       static_cast<ZQK_ParticleSystemCtrl*>(&waving)}) {
    EXPECT_EQ(line->DrawsToLightMap(), 0);
    line->appearance.glowMode.value = 2;
  }
  shooting.showParticles.value = 1;
  shooting.lineAppearance.blendMode.value = 1;
  shooting.lineAppearance.glowMode.value = 2;
  waving.lineAppearance.blendMode.value = 5;
  EXPECT_EQ(shooting.DrawsToLightMap(), 3);
  EXPECT_EQ(waving.DrawsToLightMap(), 1);  // its head is not shown
}

}  // namespace
