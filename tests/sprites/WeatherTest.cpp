// Fog and lightning: their records (lightning's first version without delays, the timeline
// forced to random after every version), the fog's bounces and unit axes over a long run, the
// lightning's flash, fade and delay on the unscaled clock, and the full 32-bit delay range.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Random.h"
#include "scene/timing/TimeLines.h"
#include "sprites/effects/VQ_FogConstructor.h"
#include "sprites/effects/VQ_LightingConstructor.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

Bytes SpriteTail() {
  TestSprites fx;
  return Written(fx);
}

class Weather : public SpriteScene {
 protected:
  void SetUp() override {
    SpriteScene::SetUp();
    SetSceneSize(400, 300);
    base::SRand(5);
  }
  template <class T>
  std::unique_ptr<SpriteArray<T>> Array(T& fx, unsigned count = 1) {
    fx.spriteCount.value = count;
    fx.size.value = 20;
    return std::make_unique<SpriteArray<T>>(fx);
  }
  template <class T>
  void Step(SpriteArray<T>& a, double dt = 0.05) {
    t_ += dt;
    a.object->Update(t_);
  }
  double t_ = 0.0;
};

}  // namespace

TEST_F(Weather, FogRecordAndDefaults) {
  SetSceneSize(0, 0);
  VQ_FogConstructor fresh;
  EXPECT_FLOAT_EQ(fresh.phaseMin, 0.2f);
  EXPECT_EQ(fresh.timing.timeMode.value, 1);
  const Bytes fog = Cat({Head("VQ_FogConstructor", 1), F32(12.0f), F32(7.5f), SpriteTail()});
  auto puff = ReadRecord<VQ_FogConstructor>(fog);
  EXPECT_FLOAT_EQ(puff->maxSpeedX, 12.0f);
  EXPECT_FLOAT_EQ(puff->maxSpeedY, 7.5f);
  EXPECT_EQ(Written(*puff), fog);
}

TEST_F(Weather, FogBouncesInsideTheViewAndKeepsUnitAxes) {
  VQ_FogConstructor fog;
  auto a = Array(fog, 4);
  for (VQ_Sprite& s : a->object->sprites) {
    EXPECT_LE(std::fabs(s.velocity.x), 40.0f);
    EXPECT_LE(std::fabs(s.velocity.y), 40.0f);
  }
  VQ_Sprite& s = a->object->sprites[0];
  s.position = {398.0f, 299.0f, 0.0f};
  s.velocity = {40.0f, 40.0f, 0.0f};
  Step(*a, 0.1);
  EXPECT_LT(s.velocity.x, 0.0f);
  EXPECT_LT(s.velocity.y, 0.0f);
  s.position = {1.0f, 1.0f, 0.0f};
  Step(*a, 0.1);
  EXPECT_GT(s.velocity.x, 0.0f);
  EXPECT_GT(s.velocity.y, 0.0f);
  // Ten million turns (about two days at 60 fps) keep both axes at unit length.
  VQ_FogConstructor& fx = a->fx();
  fx.viewStep = 0.0f;
  for (int i = 0; i < 10000000; ++i) fx.UpdateSprite(s);
  EXPECT_NEAR(base::Vec3Length(s.firstAxis), 1.0f, 1e-5f);
  EXPECT_NEAR(base::Vec3Length(s.secondAxis), 1.0f, 1e-5f);
  EXPECT_NEAR(base::Vec3Dot(s.firstAxis, s.secondAxis), 0.0f, 1e-4f);
}

TEST_F(Weather, LightningRecordsForceTheRandomTimeline) {
  SetSceneSize(0, 0);
  const Bytes v2 = Cat({Head("VQ_LightingConstructor", 2), U32(30), U32(90), SpriteTail()});
  auto bolt = ReadRecord<VQ_LightingConstructor>(v2);
  EXPECT_EQ(bolt->delayMin.value, 30u);
  EXPECT_EQ(bolt->delayMax.value, 90u);
  EXPECT_EQ(bolt->timing.TypeIndex(), 1);
  EXPECT_NE(dynamic_cast<ZQK_RandomTimeLine*>(bolt->timing.Current()), nullptr);
  EXPECT_EQ(bolt->timing.flags & 1u, 0u);
  // Written back, the holder now stores the random timeline; read again, the same values.
  auto again = ReadRecord<VQ_LightingConstructor>(Written(*bolt));
  EXPECT_EQ(again->delayMax.value, 90u);
  EXPECT_EQ(again->timing.TypeIndex(), 1);
  EXPECT_EQ(Written(*again), Written(*bolt));

  auto v1 = ReadRecord<VQ_LightingConstructor>(Cat({Head("VQ_LightingConstructor", 1),
                                                    SpriteTail()}));
  EXPECT_EQ(v1->delayMin.value, 100u);
  EXPECT_EQ(v1->delayMax.value, 500u);
  EXPECT_EQ(v1->timing.TypeIndex(), 1);
}

TEST_F(Weather, LightningWaitsItsDelayOnTheUnscaledClock) {
  VQ_LightingConstructor bolt;
  bolt.speed.value = 100;  // the view clock runs twice as fast; the delay does not
  auto a = Array(bolt);
  VQ_Sprite& s = a->object->sprites[0];
  EXPECT_EQ(a->fx().FadeColour(0x80FFFFFFu), 0x80FFFFFFu);
  int flashes = 0;
  double faded_at = -1.0;
  for (int i = 0; i < 2000 && flashes < 6; ++i) {
    const float before = s.phase;
    Step(*a, 0.01);
    if (before != 0.0f && s.phase == 0.0f) {
      faded_at = t_;
      EXPECT_GE(s.interval, 1.0f);
      EXPECT_LE(s.interval, 5.0f);
    }
    if (before == 0.0f && s.phase == 1.0f) {
      ++flashes;
      if (faded_at >= 0.0) {
        // The wait is counted in last time: between the delay and one step more.
        EXPECT_GE(t_ - faded_at, 1.0 - 1e-9);
        EXPECT_LE(t_ - faded_at, 5.0 + 0.02);
      }
      EXPECT_GE(s.position.x, 0.0f);
      EXPECT_LE(s.position.x, 400.0f);
      EXPECT_NEAR(base::Vec3Length(s.secondAxis), 1.0f, 1e-5f);
      EXPECT_LE(std::fabs(s.secondAxis.x), std::sin(0.3926991f) + 1e-5f);
    }
  }
  EXPECT_GE(flashes, 2);
}

TEST_F(Weather, LightningDelayCoversTheFullRange) {
  VQ_LightingConstructor bolt;
  struct Case {
    unsigned lo, hi;
  };
  for (const Case& c : {Case{0, 0xFFFFFFFFu}, Case{0, 0}, Case{7, 7}, Case{9, 3},
                        Case{0xFFFFFFF0u, 0xFFFFFFFFu}}) {
    bolt.delayMin.value = c.lo;
    bolt.delayMax.value = c.hi;
    for (int i = 0; i < 50; ++i) {
      const float d = bolt.DrawDelay();
      EXPECT_TRUE(std::isfinite(d));
      if (c.lo >= c.hi) {
        EXPECT_FLOAT_EQ(d, static_cast<float>(c.lo * 0.01));
      } else {
        EXPECT_GE(d, static_cast<float>(c.lo * 0.01) * (1 - 1e-6f));
        EXPECT_LE(d, static_cast<float>(c.hi * 0.01) * (1 + 1e-6f));
      }
    }
  }
}
