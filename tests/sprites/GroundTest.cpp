// Grass, static objects, flowers and discharges: their records (the static object's first
// version with its flips), the blades' roots and leans, placement bounds, the flower's sway and
// fade rule, and the discharge's frame choice.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/Random.h"
#include "sprites/effects/VQ_GrassConstructor.h"
#include "sprites/effects/VQ_StatObjConstructor.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

Bytes SpriteTail() {
  TestSprites fx;
  return Written(fx);
}

// The seven values all differ, so a field read out of place shows up in the checks. Version 1
// holds two more integers between the angle and the sprite part, which are read as the flips.
Bytes StatRecord(int version) {
  Bytes b = Cat({Head("VQ_StatObjConstructor", version), I32(1), I32(2), I32(3), I32(4),
                 I32(150), I32(120), U32(33)});
  if (version == 1) b = Cat({b, I32(1), I32(1)});
  return Cat({b, SpriteTail()});
}

constexpr float kRadPerDegree = 3.14159265358979f / 180.0f;

// Each test starts from a 400 x 300 scene and the same random seed, so random draws repeat from
// run to run. The grass roots are measured against the bottom edge at 300.
class Ground : public SpriteScene {
 protected:
  void SetUp() override {
    SpriteScene::SetUp();
    SetSceneSize(400, 300);
    base::SRand(7);
  }
  template <class T>
  void Step(SpriteArray<T>& a, double dt = 0.05) {
    // Update takes the running time, not the step, so t_ adds up over calls. A test may set t_
    // first to start from a chosen moment.
    t_ += dt;
    a.object->Update(t_);
  }
  double t_ = 0.0;
};

}  // namespace

TEST_F(Ground, RecordsOfEveryVersion) {
  SetSceneSize(0, 0);
  const Bytes grass = Cat({Head("VQ_GrassConstructor", 1), F32(4.5f), SpriteTail()});
  auto blades = ReadRecord<VQ_GrassConstructor>(grass);
  EXPECT_FLOAT_EQ(blades->swayAmplitude, 4.5f);
  EXPECT_EQ(blades->timing.timeMode.value, 0);  // the stored holder over the reader's preset
  EXPECT_EQ(Written(*blades), grass);

  const Bytes v2 = StatRecord(2);
  auto stat = ReadRecord<VQ_StatObjConstructor>(v2);
  EXPECT_EQ(stat->placement.extra1.value, 150);
  EXPECT_EQ(stat->placement.extra2.value, 120);
  EXPECT_EQ(stat->placement.bottom.value, 4);
  EXPECT_EQ(stat->angle.value, 33u);
  EXPECT_EQ(stat->flipV.value, 0);
  EXPECT_EQ(Written(*stat), v2);

  // The first version is checked by value: the same lambda runs on the object as read and on one
  // read back from its written bytes, so the flips must survive the round trip.
  auto v1 = ReadRecord<VQ_StatObjConstructor>(StatRecord(1));
  const auto check_v1 = [](const VQ_StatObjConstructor& s) {
    EXPECT_EQ(s.flipV.value, 1);
    EXPECT_EQ(s.flipU.value, 1);
    EXPECT_EQ(s.angle.value, 33u);
    EXPECT_EQ(s.placement.extra1.value, 150);
  };
  check_v1(*v1);
  check_v1(*ReadRecord<VQ_StatObjConstructor>(Written(*v1)));

  // A flower record puts its own head and one float before a complete static-object record, inner
  // head included. The discharge record below adds only a head.
  const Bytes flower = Cat({Head("VQ_FlowerConstructor", 1), F32(2.5f), v2});
  auto bloom = ReadRecord<VQ_FlowerConstructor>(flower);
  EXPECT_FLOAT_EQ(bloom->swayAmplitude, 2.5f);
  EXPECT_EQ(bloom->angle.value, 33u);
  EXPECT_EQ(Written(*bloom), flower);

  const Bytes discharge = Cat({Head("VQ_DischargeConstructor", 1), v2});
  auto spark = ReadRecord<VQ_DischargeConstructor>(discharge);
  EXPECT_EQ(spark->placement.extra2.value, 120);
  EXPECT_EQ(Written(*spark), discharge);
}

TEST_F(Ground, GrassStaysOnItsRootAndLeansAtMostItsAmplitude) {
  VQ_GrassConstructor grass;
  grass.spriteCount.value = 8;
  grass.size.value = 40;
  SpriteArray<VQ_GrassConstructor> a(grass);
  float most = 0.0f;
  for (int i = 0; i < 200; ++i) {
    // 200 steps of 0.037 s cover 7.4 s, more than one full sine wave (2 pi, about 6.28), so the
    // loop passes the peak that the last check needs.
    Step(a, 0.037);
    for (const VQ_Sprite& s : a.object->sprites) {
      // The bottom centre: position + second axis x half height.
      EXPECT_NEAR(s.position.x + s.secondAxis.x * s.halfHeight, s.velocity.z, 1e-3f);
      // The half height goes in without an axis factor: a blade is sheared sideways rather than
      // turned, so leaning does not lower its centre.
      EXPECT_NEAR(s.position.y + s.halfHeight, 300.0f, 1e-3f);
      // The second axis' x is the tangent of the lean. At 3 degrees it is 0.052, which puts the
      // centre of a blade of half height 20 about 1 px off its root.
      const float lean = std::atan(std::fabs(s.secondAxis.x)) / kRadPerDegree;
      EXPECT_LE(lean, 3.0f + 1e-3f);
      most = std::max(most, lean);
    }
  }
  EXPECT_GT(most, 2.5f);  // the wave does reach the amplitude
}

TEST_F(Ground, FlatSwayAnglesStayFinite) {
  struct Case {
    double s;
    float amplitude;
  };
  for (const Case& c : {Case{1.0, 90.0f}, Case{-1.0, 90.0f}, Case{0.0, 3.0f}, Case{1.0, 3.0f}}) {
    const float k = SwayLean(c.s, c.amplitude);
    EXPECT_TRUE(std::isfinite(k)) << c.s << " " << c.amplitude;
    if (c.amplitude == 3.0f) {
      EXPECT_NEAR(k, std::tan(c.s * 3.0 * kRadPerDegree), 1e-5);
    }
  }
  // tan(90 degrees - x) equals 1 / tan(x), so the angle is expected to stop 1e-4 rad short of
  // flat, giving a lean of about 10000 instead of an unbounded one.
  EXPECT_NEAR(SwayLean(1.0, 90.0f), 1.0f / std::tan(1e-4f), 1.0f);
  // A grass blade at a flat lean draws finite vertices.
  VQ_GrassConstructor grass;
  grass.swayAmplitude = 90.0f;
  grass.size.value = 20;
  SpriteArray<VQ_GrassConstructor> a(grass);
  VQ_Sprite& s = a.object->sprites[0];
  // With these two at zero the sway angle follows the view total alone.
  s.velocity.y = 0.0f;
  s.position.x = 0.0f;
  t_ = 3.14159265358979 / 2.0 - 0.05;  // sin(view total) = 1 at the step below
  // Setting lastTime as well makes the update see a step of 0.05, not the whole time since zero,
  // and the view total lands on pi / 2.
  a.fx().lastTime = t_;
  a.fx().viewTotal = t_;
  Step(a, 0.05);
  for (const DX_V::PCT& v : Vertices(*a.object, 1)) {
    EXPECT_TRUE(std::isfinite(v.x));
    EXPECT_TRUE(std::isfinite(v.y));
  }
}

TEST_F(Ground, StaticObjectIsPlacedTurnedAndBounded) {
  VQ_StatObjConstructor stat;
  GivePicture(stat.imageLink, TextureSet(1, 100, 50), u"wide.png");
  stat.size.value = 100;
  stat.angle.value = 90;
  stat.placement.extra1.value = 200;
  stat.placement.extra2.value = 150;
  EXPECT_FALSE(stat.IsExportFrameFull(*std::make_unique<int>(99)));
  std::unique_ptr<ZQK_RenderObj> object(stat.CreateRenderObject());
  auto* array = dynamic_cast<VQ_SpriteArrayObj*>(object.get());
  ASSERT_NE(array, nullptr);
  const auto& fx = *static_cast<VQ_StatObjConstructor*>(array->Effect());
  const VQ_Sprite& s = array->sprites[0];
  EXPECT_FLOAT_EQ(s.halfWidth, 50.0f);
  EXPECT_FLOAT_EQ(s.halfHeight, 25.0f);
  EXPECT_FLOAT_EQ(s.position.x, 200.0f);
  EXPECT_NEAR(std::fabs(s.firstAxis.y), 1.0f, 1e-6f);
  // The quarter turn swaps the half sizes: x spans 200 - 25 to 200 + 25 and y spans 150 - 50 to
  // 150 + 50. The bounds are read from the effect the render object holds, not from stat.
  EXPECT_EQ(fx.placement.left.value, 175);
  EXPECT_EQ(fx.placement.right.value, 225);
  EXPECT_EQ(fx.placement.top.value, 100);
  EXPECT_EQ(fx.placement.bottom.value, 200);
  const VQ_TexQuad quad = static_cast<VQ_StatObjConstructor&>(*array->Effect()).GetViewQuad();
  EXPECT_EQ(quad.corners[0].x, 175.0f);
  EXPECT_EQ(quad.corners[0].y, 200.0f);
  EXPECT_EQ(quad.corners[3].x, 225.0f);
  EXPECT_EQ(quad.corners[3].y, 100.0f);
  // Updates leave it where it was placed.
  array->Update(0.5);
  array->Update(1.0);
  EXPECT_FLOAT_EQ(array->sprites[0].position.y, 150.0f);
}

TEST_F(Ground, FlowerSwaysAboutItsBaseAndFadesOnlyInModeOne) {
  VQ_FlowerConstructor flower;
  flower.size.value = 40;
  flower.placement.extra1.value = 100;
  flower.placement.extra2.value = 100;
  SpriteArray<VQ_FlowerConstructor> a(flower);
  for (int i = 0; i < 100; ++i) {
    Step(a, 0.05);
    const VQ_Sprite& s = a.object->sprites[0];
    EXPECT_LE(std::atan(std::fabs(s.secondAxis.x)) / kRadPerDegree, 1.5f + 1e-3f);
    // The centre shifts against the lean by half height times its tangent, which keeps the bottom
    // centre at x = 100.
    EXPECT_NEAR(s.position.x, 100.0f - s.firstAxis.x * s.halfHeight * s.secondAxis.x, 1e-3f);
  }
  GiveTimeline(a.fx(), 0.5f);
  a.fx().timing.timeMode.value = 2;
  EXPECT_EQ(a.fx().FadeColour(0xFF102030u), 0xFF102030u);
  a.fx().timing.timeMode.value = 1;
  // Half of alpha 0xFF is 127.5, cut to 0x7F; the colour bytes stay as they were.
  EXPECT_EQ(a.fx().FadeColour(0xFF102030u), 0x7F102030u);
}

TEST_F(Ground, DischargeJumpsToAnotherFrameAndEndsOnOneFrame) {
  VQ_DischargeConstructor discharge;
  discharge.stripFrameCount = 1;
  EXPECT_EQ(discharge.NextFrame(0), 0u);
  discharge.stripFrameCount = 0;  // plays as one frame
  EXPECT_EQ(discharge.NextFrame(0), 0u);
  discharge.stripFrameCount = 4;
  std::set<unsigned> seen;
  unsigned frame = 2;
  for (int i = 0; i < 200; ++i) {
    // Each result is fed back as the current frame, so the checks cover jumps from whichever frame
    // came up, not just from frame 2.
    const unsigned next = discharge.NextFrame(frame);
    EXPECT_NE(next, frame);
    EXPECT_LT(next, 4u);
    seen.insert(next);
    frame = next;
  }
  EXPECT_EQ(seen.size(), 4u);
}
