// The growing and sliding lines on the recording device: what the strip covers for the
// timeline's value or progress, the head at the strip's end, mode 1's alternation, the
// light-map count against the switches each Render makes, broken lines playing finite frames,
// and steady frames without allocation.
#include <gtest/gtest.h>

#include <functional>

#include "particle_effects/lines/PathLines.h"
#include "tests/particle_effects/LineFixture.h"
#include "tests/particles/AllocationCounter.h"

using namespace line_test;

namespace {

class PathLineTest : public LineTest {
 protected:
  // A line along (0, 0) .. (length, 0), W 10, with the test looks and a set timeline.
  template <class Line>
  Line* Make(float length, int timelineType = 2) {
    auto* line = new Line();
    StraightPath(line->path, {0, 0, 0}, {length, 0, 0});
    UseLineLook(line->lineAppearance);
    OurLook(line->appearance);
    line->width.width.SetValue(10);
    line->headSide.value = 3.0f;
    line->headForward.value = -4.0f;
    timeline_ = UseTimeline(*line, timelineType);
    return line;
  }
  SetTimeline* timeline_ = nullptr;
};

TEST_F(PathLineTest, StripCoversWhatTheTimelineSays) {
  const struct {
    const char* name;
    bool sliding;
    float length;
    int state;
    float value, progress;
    int retract;
    float from, to, len;
  } cases[] = {
      {"growing_half", false, 400, 0, 0.5f, 0, 0, 0, 200, 200},
      {"growing_retract_fading_out", false, 400, 3, 0.25f, 0, 1, 300, 400, 100},
      {"growing_no_retract_fading_out", false, 400, 3, 0.25f, 0, 0, 0, 100, 100},
      {"sliding_middle", true, 300, 0, 1, 0.5f, 0, 100, 200, 100},
      // Past the path's end the strip stops at its last sample (v still counts Ls).
      {"sliding_leaving", true, 300, 0, 1, 0.9f, 0, 260, 300, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_StaticLineCtrl* line = nullptr;
    if (c.sliding) {
      auto* s = Make<ZQK_SlidingLine>(c.length);
      s->segmentLength.value = 100;
      line = s;
    } else {
      auto* g = Make<ZQK_GrovingLine>(c.length);
      g->retract.value = c.retract;
      line = g;
    }
    timeline_->Set(c.value, c.state, c.progress);
    ZQK_ParticleSystemMech& mech = Run(line);
    mech.Update(0.1);
    const auto quads = LayerQuads(mech, 0);
    ASSERT_FALSE(quads.empty());
    // About one quad per path sample it passes (100 per segment; more at the ends).
    EXPECT_NEAR(static_cast<float>(quads.size() / 4), (c.to - c.from) * 100.0f / c.length, 2.01f);
    EXPECT_NEAR(MinX(quads), c.from, 0.01f);
    EXPECT_NEAR(MaxX(quads), c.to, 0.01f);
    // The texture is anchored at the moving end: v = distance to the end / (W x aspect).
    EXPECT_NEAR(quads[1].v, c.len / 10.0f, 1e-3f);
    if (c.to < c.length) {
      EXPECT_NEAR(quads[4 * (quads.size() / 4 - 1)].v, 0.0f, 1e-3f);
    }
    ASSERT_NE(line->Head(), nullptr);
    EXPECT_NEAR(line->Head()->position.x, c.to - 4.0f, 0.01f);
    EXPECT_NEAR(line->Head()->position.y, 3.0f, 0.01f);
    EXPECT_EQ(mech.QuadCount(1), 1);
  }
}

TEST_F(PathLineTest, ContinuousSlidingLineDrawsNothing) {
  auto* line = Make<ZQK_SlidingLine>(300, 0);
  line->segmentLength.value = 100;
  timeline_->Set(1, 0, 0);
  ZQK_ParticleSystemMech& mech = Run(line);
  for (double t = 0.1; t < 2; t += 0.1) mech.Update(t);
  EXPECT_FALSE(line->armed);
  EXPECT_EQ(mech.QuadCount(0), 0);
  EXPECT_EQ(mech.QuadCount(1), 0);
}

TEST_F(PathLineTest, SlidingModeOneAlternatesItsDirection) {
  auto* line = Make<ZQK_SlidingLine>(300);
  line->segmentLength.value = 100;
  line->mode.value = 1;
  ZQK_ParticleSystemMech& mech = Run(line);
  const float expectedFrom[] = {200, 0, 200};
  double t = 0;
  for (float from : expectedFrom) {
    timeline_->Set(0, 1, 0);  // off: armed
    mech.Update(t += 0.1);
    timeline_->Set(1, 0, 0.25f);  // on: a new cycle; the strip covers 0 .. 100 of its course
    mech.Update(t += 0.1);
    const auto quads = LayerQuads(mech, 0);
    EXPECT_NEAR(MinX(quads), from, 0.01f);
    EXPECT_NEAR(MaxX(quads), from + 100, 0.01f);
  }
}

TEST_F(PathLineTest, GrowingHeadRestartsWhenTheTimelineLeavesOff) {
  auto* line = Make<ZQK_GrovingLine>(400);
  ZQK_ParticleSystemMech& mech = Run(line);
  timeline_->Set(0.5f, 2, 0, 4.0f);  // fading in, cycle 4 s
  mech.Update(0.1);
  ZQK_Particle* head = line->Head();
  ASSERT_NE(head, nullptr);
  EXPECT_FLOAT_EQ(head->Lifetime(), 4.0f);
  mech.Update(0.2);
  EXPECT_GT(head->values[0], 0.0f);  // it ages from here
  timeline_->Set(0, 1, 0, 4.0f);
  mech.Update(0.3);
  timeline_->Set(0.1f, 2, 0, 6.0f);
  mech.Update(0.4);
  EXPECT_FLOAT_EQ(head->Lifetime(), 6.0f);
  EXPECT_FLOAT_EQ(head->values[0], 0.1f);
}

TEST_F(PathLineTest, LightMapCountIsTheSwitchesItsRenderMakes) {
  for (int blend : {0, 1, 2})
    for (int lineGlow : {0, 1, 2})
      for (int show : {0, 1})
        for (int systemGlow : {0, 2}) {
          auto* line = Make<ZQK_GrovingLine>(400);
          line->lineAppearance.blendMode.value = blend;
          line->lineAppearance.glowMode.value = lineGlow;
          line->appearance.glowMode.value = systemGlow;
          line->showParticles.value = show;
          timeline_->Set(0.5f, 0);
          ZQK_ParticleSystemMech& mech = Run(line);
          mech.Update(0.1);
          CountingLight& light = Light();
          int counter = mech.DrawsToLightMap();
          const int count = counter;
          mech.Render(&light, &counter);
          EXPECT_EQ(light.switches, count)
              << blend << " " << lineGlow << " " << show << " " << systemGlow;
          EXPECT_EQ(light.replaces, show != 0 && systemGlow == 2 ? 1 : 0);
          EXPECT_EQ(counter, 0);
        }
}

TEST_F(PathLineTest, BrokenLinesPlayFiniteFrames) {
  const std::function<void(ZQK_GrovingLine&, ZQK_SlidingLine&)> breaks[] = {
      [](ZQK_GrovingLine& g, ZQK_SlidingLine& s) {  // no texture
        g.lineAppearance.textureLink.Assign(VQ_NamedFileLinkData{});
        s.lineAppearance.textureLink.Assign(VQ_NamedFileLinkData{});
      },
      [](ZQK_GrovingLine& g, ZQK_SlidingLine& s) {  // W = 0: no texture length
        g.width.width.SetValue(0);
        s.width.width.SetValue(0);
      },
      [](ZQK_GrovingLine& g, ZQK_SlidingLine& s) {  // empty colour lists, odd blend modes
        g.lineAppearance.colors.colors.value.clear();
        s.lineAppearance.colors.colors.value.clear();
        g.lineAppearance.blendMode.value = 7;
        s.lineAppearance.blendMode.value = -3;
      },
      [](ZQK_GrovingLine& g, ZQK_SlidingLine& s) {  // one control point; Ls 0
        g.path.RemovePoint(1, nullptr);
        s.segmentLength.value = 0;
      },
  };
  for (const auto& broken : breaks) {
    for (int sliding = 0; sliding < 2; ++sliding) {
      auto* g = Make<ZQK_GrovingLine>(400);
      SetTimeline* gt = timeline_;
      auto* s = Make<ZQK_SlidingLine>(300);
      SetTimeline* st = timeline_;
      broken(*g, *s);
      ZQK_StaticLineCtrl* line = g;
      if (sliding == 1) {
        delete g;
        line = s;
        gt = nullptr;
      } else {
        delete s;
        st = nullptr;
      }
      ZQK_ParticleSystemMech& mech = Run(line);
      CountingLight& light = Light();
      double t = 0;
      for (int i = 0; i < 300; ++i) {
        const float phase = static_cast<float>(i % 100) / 100.0f;
        // Cycle length 0 restarts the growing head every frame; the sliding one runs cycles.
        if (gt != nullptr) gt->Set(phase, i % 100 < 50 ? 2 : 3, phase, 0.0f);
        if (st != nullptr) st->Set(1, i % 100 < 90 ? 0 : 1, phase, 0.0f);
        mech.Update(t += 1.0 / 30);
        int counter = mech.DrawsToLightMap();
        mech.Render(&light, &counter);
        ASSERT_TRUE(AllFinite(LayerQuads(mech, 0))) << i;
        ASSERT_TRUE(AllFinite(LayerQuads(mech, 1))) << i;
        ASSERT_EQ(counter, 0);
      }
    }
  }
}

TEST_F(PathLineTest, SteadyFramesAllocateNothing) {
  auto* line = Make<ZQK_GrovingLine>(400);
  line->showParticles.value = 1;
  ZQK_ParticleSystemMech& mech = Run(line);
  double t = 0;
  auto frame = [&](int i) {
    const float phase = static_cast<float>(i % 100) / 100.0f;
    timeline_->Set(phase, 2, 0, 0.0f);
    mech.Update(t += 1.0 / 60);
  };
  for (int i = 0; i < 200; ++i) frame(i);
  const long before = AllocationCount();
  for (int i = 0; i < 1000; ++i) frame(i);
  EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
