// God rays, sparkles, fish, ghosts and birds: their records from hand-written bytes (the ghost's
// first version gets its random timeline), and their sprites' placement and motion with the
// process stream seeded.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Random.h"
#include "base/VQ_Error.h"
#include "scene/timing/TimeLines.h"
#include "sprites/effects/VQ_FishConstructor.h"
#include "sprites/effects/VQ_GodRayConstructor.h"
#include "sprites/effects/VQ_SparkleConstructor.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// Record tests put bytes together from a head, a class's own fields and the tail that a default
// test effect writes here, then read them and expect the same bytes back. Motion tests wrap an
// effect in a SpriteArray, often overwrite a sprite's position and velocity by hand, and advance
// it with Step, which feeds rising times to Update. The random stream is seeded before each test,
// so random placement repeats from run to run.
Bytes SpriteTail() {
  TestSprites fx;
  return Written(fx);
}

// Two 4-byte floats, then the tail. The bird and ghost records hold this whole record, head
// included, after their own head.
Bytes FishRecord(float vx = 70.0f, float vy = 40.0f) {
  return Cat({Head("VQ_FishConstructor", 1), F32(vx), F32(vy), SpriteTail()});
}

class Creatures : public SpriteScene {
 protected:
  void SetUp() override {
    SpriteScene::SetUp();
    SetSceneSize(400, 300);
    // Placement and speeds draw on this stream, so the seed belongs before any sprites are made.
    // Changing it, or adding a draw earlier in a test, changes the positions the tests see.
    base::SRand(11);
  }
  // Count and size are set before the SpriteArray is built from the effect. Tests then reach the
  // effect through a->fx() when they change or check it.
  template <class T>
  std::unique_ptr<SpriteArray<T>> Array(T& fx, unsigned count = 1, unsigned sprite_size = 20) {
    fx.spriteCount.value = count;
    fx.size.value = sprite_size;
    return std::make_unique<SpriteArray<T>>(fx);
  }
  template <class T>
  void Step(SpriteArray<T>& a, double dt = 0.05) {
    t_ += dt;
    a.object->Update(t_);
  }
  // Update takes an absolute time, not a step, so the sum is kept here across calls.
  double t_ = 0.0;
};

}  // namespace

TEST_F(Creatures, RecordsReadAndWriteBack) {
  SetSceneSize(0, 0);
  const Bytes ray = Cat({Head("VQ_GodRayConstructor", 1), U32(123), SpriteTail()});
  auto god = ReadRecord<VQ_GodRayConstructor>(ray);
  EXPECT_EQ(god->tilt.value, 123u);
  EXPECT_EQ(Written(*god), ray);

  // A sparkle stores no fields of its own: the tail follows its head directly.
  const Bytes sparkle = Cat({Head("VQ_SparkleConstructor", 1), SpriteTail()});
  auto glint = ReadRecord<VQ_SparkleConstructor>(sparkle);
  EXPECT_EQ(glint->timing.flags & 1u, 0u);  // the stored holder overwrites the reader's preset
  EXPECT_EQ(Written(*glint), sparkle);

  const Bytes fish = FishRecord();
  auto swimmer = ReadRecord<VQ_FishConstructor>(fish);
  EXPECT_FLOAT_EQ(swimmer->maxSpeedX, 70.0f);
  EXPECT_FLOAT_EQ(swimmer->maxSpeedY, 40.0f);
  EXPECT_EQ(Written(*swimmer), fish);

  const Bytes bird = Cat({Head("VQ_BirdConstructor", 1), fish});
  auto flyer = ReadRecord<VQ_BirdConstructor>(bird);
  EXPECT_FLOAT_EQ(flyer->maxSpeedX, 70.0f);  // the stored values over the bird's defaults
  EXPECT_EQ(Written(*flyer), bird);
}

TEST_F(Creatures, GhostRecordsOfBothVersions) {
  SetSceneSize(0, 0);
  const Bytes v2 = Cat({Head("VQ_GhostConstructor", 2), FishRecord()});
  auto ghost = ReadRecord<VQ_GhostConstructor>(v2);
  EXPECT_EQ(ghost->timing.TypeIndex(), 0);  // the stored timeline is kept
  EXPECT_EQ(Written(*ghost), v2);

  // The same bytes as above but for the version in the head, so the change of timeline type from 0
  // to 1 comes from the version alone.
  auto old = ReadRecord<VQ_GhostConstructor>(Cat({Head("VQ_GhostConstructor", 1), FishRecord()}));
  const auto check = [](const VQ_GhostConstructor& g) {
    EXPECT_EQ(g.timing.TypeIndex(), 1);
    auto* random = dynamic_cast<ZQK_RandomTimeLine*>(g.timing.Current());
    // A fatal check leaves only the lambda, which is enough to keep the lines below from using a
    // null pointer.
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->times.waitRange.max.value, 0u);
    EXPECT_EQ(random->times.onRange.max.value, 0u);
    EXPECT_EQ(random->times.fadeIn.value, 150u);
    EXPECT_EQ(random->times.fadeOut.value, 150u);
    EXPECT_FLOAT_EQ(g.maxSpeedX, 70.0f);
  };
  check(*old);
  // Written as version 2, the random timeline is stored and read back as it is.
  const Bytes again = Written(*old);
  auto reread = ReadRecord<VQ_GhostConstructor>(again);
  check(*reread);
  EXPECT_EQ(Written(*reread), again);
}

TEST_F(Creatures, CutFishRecordIsRefused) {
  SetSceneSize(0, 0);
  const Bytes whole = FishRecord();
  // Six bytes past the head: the first speed is whole and the second is cut after two of its four
  // bytes.
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(Head("VQ_FishConstructor", 1).size()) + 6);
  fixture::Reader in(fixture::Source::Memory, cut);
  const int32_t version = in.ar()->ReadRecordVersion();
  VQ_FishConstructor fish;
  try {
    fish.Read(in.ar(), version);
    FAIL() << "accepted a cut record";
  } catch (const VQ_Error& e) {
    EXPECT_NE(e.Describe().find("VQ_FishConstructor record at offset"), std::string::npos)
        << e.Describe();
  }
}

TEST_F(Creatures, GodRayAxisLeansByTheTilt) {
  struct Case {
    unsigned tilt;
    float k;  // x of the second axis; NAN: only finite
  };
  // The expected lean is minus the cotangent of the tilt: 80 degrees gives -0.176 and 90 gives 0.
  // A full turn has no finite cotangent, so the value expected there is the one 0.0001 radians
  // short of it, about 10000.
  const float cot1e4 = 1.0f / std::tan(1e-4f);
  for (const Case& c : {Case{90, 0.0f}, Case{80, -0.176327f}, Case{100, 0.176327f},
                        Case{360, cot1e4}, Case{0, NAN}, Case{180, NAN}}) {
    SCOPED_TRACE(c.tilt);
    VQ_GodRayConstructor ray;
    ray.tilt.value = c.tilt;
    auto a = Array(ray, 3);
    Step(*a);
    for (const VQ_Sprite& s : a->object->sprites) {
      ASSERT_TRUE(std::isfinite(s.secondAxis.x));
      if (!std::isnan(c.k)) {
        // The relative part matters at 360 degrees, where it allows about 1 in 10000. The small
        // constant keeps a tolerance when the expected lean is 0.
        EXPECT_NEAR(s.secondAxis.x, c.k, std::fabs(c.k) * 1e-4f + 1e-5f);
      }
      EXPECT_EQ(s.secondAxis.y, 1.0f);
      // Half the scene height, with the centre at 150, so a ray reaches from top to bottom. The
      // width is half the sprite size of 20.
      EXPECT_FLOAT_EQ(s.halfHeight, 150.0f);
      EXPECT_FLOAT_EQ(s.halfWidth, 10.0f);
      EXPECT_GE(s.position.x, 0.0f);
      EXPECT_LE(s.position.x, 400.0f);
      EXPECT_FLOAT_EQ(s.position.y, 150.0f);
      EXPECT_LE(std::fabs(s.velocity.x), 10.0f);
    }
    // The lean enters the corner positions, so they are checked as well, also for 0 and 180
    // degrees.
    for (const DX_V::PCT& v : Vertices(*a->object, 3)) {
      EXPECT_TRUE(std::isfinite(v.x));
      EXPECT_TRUE(std::isfinite(v.y));
    }
  }
}

TEST_F(Creatures, SparkleGrowsWithItsPhase) {
  VQ_SparkleConstructor glint;
  glint.phaseSpeed = 0.5f;
  auto a = Array(glint, 4, 40);
  for (int i = 0; i < 10; ++i) {
    Step(*a);
    for (const VQ_Sprite& s : a->object->sprites) {
      // A quarter of the scaled size. With d = 10 and phase 0.5 the half width is 15 and the half
      // height 15 * 0.5 * 0.5 + 10 = 13.75; at phase 1 both are 20.
      const float d = 40.0f * s.scale * 0.25f;
      EXPECT_FLOAT_EQ(s.halfWidth, d * s.phase + d);
      EXPECT_FLOAT_EQ(s.halfHeight, (d * s.phase + d) * 0.5f * s.phase + d);
      EXPECT_LE(std::fabs(s.velocity.x), 25.0f);
      EXPECT_LE(std::fabs(s.velocity.y), 25.0f);
    }
  }
}

TEST_F(Creatures, FishFacesItsMotionAndTurnsOnlyBeyondTheLeftEdge) {
  VQ_FishConstructor fish;
  auto a = Array(fish);
  VQ_Sprite& s = a->object->sprites[0];
  s.position = {30.0f, 150.0f, 0.0f};
  s.velocity = {-80.0f, 0.0f, 0.0f};
  // The velocity was set by hand, so the sprite has to be shaped again before its mirroring can be
  // checked.
  a->fx().ShapeSprite(s);
  EXPECT_LT(s.halfWidth, 0.0f);  // mirrored
  s.timer = 1e9;                 // no change of course during the test
  bool turned = false;
  // At 80 * 0.05 = 4 pixels a step, the 40 pixels from x = 30 to -10 take about ten steps; the
  // limit only stops a fish that never turns.
  for (int i = 0; i < 40 && !turned; ++i) {
    const float x = s.position.x;
    Step(*a, 0.05);
    turned = s.velocity.x > 0.0f;
    if (turned) {
      // x is the position before the step, which still moved 4 pixels left, and 10 is the half
      // width: the sum is the fish's right edge.
      EXPECT_LT(x - 4.0f + 10.0f, 0.0f);  // it had left wholly (half width 10)
    } else {
      EXPECT_LT(s.halfWidth, 0.0f);
    }
  }
  ASSERT_TRUE(turned);
  EXPECT_GT(s.halfWidth, 0.0f);
  EXPECT_EQ(a->fx().exportFlag, 1);
}

TEST_F(Creatures, FishBounceAtTopAndBottomAsSoonAsTheyTouch) {
  VQ_FishConstructor fish;
  auto a = Array(fish);
  VQ_Sprite& s = a->object->sprites[0];
  s.timer = 1e9;
  // One step takes the centre to 297, still inside the height of 300, so the bounce has to come
  // from the sprite's edge and not its centre.
  s.position = {200.0f, 292.0f, 0.0f};
  s.velocity = {0.0f, 50.0f, 0.0f};
  Step(*a, 0.1);
  EXPECT_LT(s.velocity.y, 0.0f);
  // The velocity is left as the first bounce made it, already pointing up, so this half depends on
  // the one before.
  s.position = {200.0f, 8.0f, 0.0f};
  Step(*a, 0.1);
  EXPECT_GT(s.velocity.y, 0.0f);
}

TEST_F(Creatures, BirdsKeepAtLeastSeventyPercentOfTheirTopSpeeds) {
  VQ_BirdConstructor bird;
  auto a = Array(bird);
  VQ_Sprite& s = a->object->sprites[0];
  struct Case {
    float vx, vy, lo_y, hi_y;
  };
  // The vertical limits belong to each case, while the horizontal floor is common: 0.7 * 80 = 56.
  for (const Case& c : {Case{-10.0f, -34.9f, 20.0f, 21.0f}, Case{30.0f, 0.0f, 34.9f, 35.1f},
                        Case{55.0f, 34.9f, 49.9f, 50.0f}, Case{-70.0f, 45.0f, 45.0f, 45.0f}}) {
    SCOPED_TRACE(c.vx);
    s.position = {200.0f, 150.0f, 0.0f};
    s.velocity = {c.vx, c.vy, 0.0f};
    s.timer = 1e9;
    // Next to no time passes, so the sprite hardly moves and the change in velocity is the
    // correction alone.
    Step(*a, 1e-6);
    EXPECT_GE(s.velocity.y, c.lo_y - 1e-3f);
    EXPECT_LE(s.velocity.y, c.hi_y + 1e-3f);
    EXPECT_EQ(std::signbit(s.velocity.x), std::signbit(c.vx));
    EXPECT_GE(std::fabs(s.velocity.x), 56.0f - 1e-3f);
    EXPECT_LE(std::fabs(s.velocity.x), 80.0f);
    // A speed already at 56 or more is left exactly as it was, as with -70.
    if (std::fabs(c.vx) >= 56.0f) {
      EXPECT_FLOAT_EQ(s.velocity.x, c.vx);
    }
  }
}

TEST_F(Creatures, GhostReappearsElsewhereWhenItsTimelineLeavesOff) {
  VQ_GhostConstructor ghost;
  auto a = Array(ghost);
  // The timeline pointer is kept so that the state can be changed between steps while the effect
  // goes on using it.
  FixedTimeline* timeline = GiveTimeline(a->fx(), 0.0f, ZQK_Timing::kOff);
  VQ_Sprite& s = a->object->sprites[0];
  s.timer = 1e9;
  Step(*a);
  // A step in the off state sets this mark. The next visible step uses it to place the ghost anew
  // and clears it, so the move happens once for each reappearance.
  EXPECT_EQ(a->fx().wasOff, 1);
  EXPECT_EQ(s.phase, 0.0f);
  const base::Vec3 before = s.position;
  timeline->state = ZQK_Timing::kFadingIn;
  timeline->value = 0.25f;
  Step(*a);
  EXPECT_EQ(a->fx().wasOff, 0);
  EXPECT_GT(std::fabs(s.position.x - before.x) + std::fabs(s.position.y - before.y), 1.0f);
  // The phase is the timeline's value, and the sprite's colour is made from it.
  EXPECT_FLOAT_EQ(s.phase, 0.25f);
  EXPECT_EQ(s.color, MakeSpriteColour(a->fx(), 0.25f));
  const base::Vec3 placed = s.position;
  Step(*a);  // still visible: it swims on from there
  // Within one step of 0.05 a swimming ghost covers only a few pixels, so a larger jump would mean
  // it had been placed again.
  EXPECT_LT(std::fabs(s.position.x - placed.x), 5.0f);
  EXPECT_LT(std::fabs(s.position.y - placed.y), 5.0f);
}
