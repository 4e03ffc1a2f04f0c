// The through-space field: its record at versions 1 to 3 with both conversions, births by the
// timeline's value and where they go in the list, the double step, the perspective quads, the
// turn (its direction, its matrix, its precision after a month) and what near depths draw.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "particles/ParticleClasses.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/ZQK_ThroughSpaceCtrl.h"
#include "scene/util/GeometryUtils.h"
#include "tests/particles/NullSystemFixture.h"
#include "tests/particles/LatestBaseBytes.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"

using namespace particle_test;

namespace {

// A version-4 system body (no envelopes of its own): one link, shape index 0, an effect,
// texture speed 12, size 40, a colour, opacity 10, reverse, flips, speed 100.
Bytes OldSystemBody() {
  return Cat({I32(1), Link("s.png", 3), I32(1), I32(0), Link("e.fx", 4), U32(12), U32(40),
              I32(0x00AABBCC), U32(10), I32(0), I32(0), I32(0), U32(100)});
}
Bytes LatestSystemBody() { return Cat({I32(11), W("Sphere"), AppearanceBytes(11), U32(80)}); }

// Rate 50, a 100 x 50 area, rotation 10, reverse 1, centre (50, 25, 0), outward as given, then
// (from 2) particle speed 3.
Bytes Record(int version, uint8_t outward, const Bytes& systemBody, int systemVersion,
             const Bytes& base = BaseRecord()) {
  Bytes b = Cat({Head("ZQK_ThroughSpaceCtrl", version), U32(50), F32(0), F32(0), F32(0), F32(0),
                 F32(50), F32(0), F32(100), F32(0), F32(0), F32(100), F32(50), F32(0), U32(10),
                 I32(1), F32(50), F32(25), F32(0), {outward}});
  if (version >= 2) b = Cat({b, U32(3)});
  return Cat({b, Head("ZQK_ParticleSystemCtrl", systemVersion), systemBody, base});
}

std::unique_ptr<ZQK_ThroughSpaceCtrl> ReadRecord(const Bytes& bytes) {
  RegisterParticleClasses();
  fixture::Reader r(fixture::Source::File, bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  return std::unique_ptr<ZQK_ThroughSpaceCtrl>(dynamic_cast<ZQK_ThroughSpaceCtrl*>(object.release()));
}

TEST(ThroughSpaceRecord, EveryVersionReadsAndConverts) {
  const struct {
    const char* name;
    int version;
    uint8_t outward;
    unsigned particleSpeed, textureSpeed, opacityRise, opacityFall;
  } cases[] = {
      // Version 1: the texture speed (12) becomes the particle speed, the texture speed 100.
      {"v1_inward", 1, 0, 12, 100, 10, 100},
      {"v2_outward", 2, 1, 3, 12, 0, 90},
      {"v3_keeps_the_base_envelopes", 3, 0, 3, 12, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = ReadRecord(Record(c.version, c.outward, OldSystemBody(), 4));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->emitter.counter.rate.result, 10.0f);
    EXPECT_EQ(s->emitter.geometry.area.c3.value, (base::Vec3{100, 50, 0}));
    EXPECT_FLOAT_EQ(s->rotationClock.result, 4.0f);
    EXPECT_EQ(s->reverseRotation.value, 1);
    EXPECT_EQ(s->centre.value, (base::Vec3{50, 25, 0}));
    EXPECT_EQ(s->outward, c.outward);
    EXPECT_EQ(s->particleClock.value, c.particleSpeed);
    EXPECT_FLOAT_EQ(s->particleClock.result, c.particleSpeed * 0.01f);
    EXPECT_EQ(s->appearance.textureClock.value, c.textureSpeed);
    EXPECT_FLOAT_EQ(s->appearance.textureClock.result, c.textureSpeed * 0.01f);
    EXPECT_EQ(s->appearance.sizeEnvelope.fallStart.value, 100u);
    EXPECT_EQ(s->appearance.opacityEnvelope.riseEnd.value, c.opacityRise);
    EXPECT_EQ(s->appearance.opacityEnvelope.fallStart.value, c.opacityFall);
  }
  // A version-5 system body brings envelopes of its own: they replace the converted ones.
  auto s = ReadRecord(Record(2, 1, LatestSystemBody(), 5));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->appearance.opacityEnvelope.riseEnd.value, 20u);
}

TEST(ThroughSpaceRecord, LatestIsWrittenBackByteForByte) {
  const Bytes bytes = Record(3, 1, LatestSystemBody(), 5, LatestBaseRecord());
  auto s = ReadRecord(bytes);
  ASSERT_NE(s, nullptr);
  Writer w;
  s->Write(w.ar());
  EXPECT_EQ(w.Bytes(), bytes);
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(s->Clone());
  Writer w2;
  copy->Write(w2.ar());
  EXPECT_EQ(w2.Bytes(), bytes);
}

class ThroughSpaceTest : public NullSystemTest {
 protected:
  // A field over the scene, centred, 20 births a second, continuous timeline (pre-warmed).
  ZQK_ThroughSpaceCtrl& Make(uint8_t outward = 0, unsigned rate = 100) {
    auto* s = new ZQK_ThroughSpaceCtrl();
    s->emitter.geometry.area.SetFromSize(200, 100, {100, 50, 0});
    s->emitter.counter.rate.SetValue(rate);
    s->centre.Assign({100, 50, 0});
    s->outward = outward;
    OurLook(s->appearance);
    Run(s);
    return *s;
  }
};

TEST_F(ThroughSpaceTest, BirthsFollowTheTimelineValue) {
  ZQK_ThroughSpaceCtrl& s = Make();
  s.particles.clear();
  ZQK_Timing* timeline = s.timing.Current();
  ASSERT_NE(timeline, nullptr);
  const struct {
    float value;
    size_t births;
  } cases[] = {{1.0f, 20}, {0.5f, 10}, {0.0f, 0}};
  for (const auto& c : cases) {
    timeline->value = c.value;
    s.emitter.counter.accumulator = 0;
    ZQK_Newborns born;
    s.EmitParticles(1.0f, born);
    EXPECT_EQ(born.size(), c.births) << c.value;
  }
  // With no births the particles already there keep moving.
  const float z = s.particles.front()->position.z;
  mech_->Update(0.1);
  mech_->Update(0.2);
  EXPECT_LT(s.particles.front()->position.z, z);
}

TEST_F(ThroughSpaceTest, NewbornsGoToTheFrontInwardAndTheBackOutward) {
  for (uint8_t outward : {0, 1}) {
    ZQK_ThroughSpaceCtrl& s = Make(outward);
    ASSERT_FALSE(s.particles.empty());
    ZQK_Newborns born;
    s.emitter.counter.accumulator = 0;
    s.EmitParticles(0.1f, born);  // two births
    ASSERT_EQ(born.size(), 2u);
    auto it = outward != 0 ? std::prev(s.particles.end(), 2) : s.particles.begin();
    EXPECT_EQ(it->Get(), born[0].Get()) << int{outward};
    EXPECT_EQ(std::next(it)->Get(), born[1].Get());
    EXPECT_FLOAT_EQ(born[0]->position.z, outward != 0 ? 0.0f : 1.0f);
    EXPECT_FLOAT_EQ(born[0]->velocity.z, outward != 0 ? 0.2f : -0.2f);
  }
}

TEST_F(ThroughSpaceTest, ParticlesAgeTwiceAsFastAsTheirClock) {
  ZQK_ThroughSpaceCtrl& s = Make(0, 0);
  s.particleClock.SetValue(100);  // 1.0: the particle clock runs with the slide
  ZQK_Particle& p = *AddParticle(s.particles, {100, 50, 1});
  s.InitNewParticle(p);
  Frames(*mech_, 0.0, 1.0, 0.1);
  EXPECT_NEAR(p.values[0], 2.0f, 1e-4f);
  EXPECT_NEAR(p.position.z, 1.0f - 0.4f, 1e-4f);
}

TEST_F(ThroughSpaceTest, GravityActsAndAirResistanceDoesNot) {
  ZQK_ThroughSpaceCtrl& s = Make(0, 0);
  s.particleClock.SetValue(100);
  ZQK_ParticleAppearance& a = s.appearance;
  a.flags |= ZQK_ParticleAppearance::kForces;
  a.gravityMode.value = 1;
  a.gravity.SetValue(2);      // 10 units/s^2
  a.airResistance.SetValue(50);
  ZQK_Particle& p = *AddParticle(s.particles, {100, 50, 1});
  s.InitNewParticle(p);
  Frames(*mech_, 0.0, 1.0, 0.1);
  // Two seconds of particle time: v = g t, untouched by the resistance.
  EXPECT_NEAR(p.velocity.y, 20.0f, 1e-3f);
}

TEST_F(ThroughSpaceTest, HalfDepthDoublesSizeAndDistance) {
  ZQK_ThroughSpaceCtrl& s = Make(0, 0);
  s.particles.clear();
  s.appearance.size.Assign(10);
  ZQK_Particle& near = *AddParticle(s.particles, {110, 60, 0.5f});
  near.cellSize = {1, 1};
  ZQK_Particle& far = *AddParticle(s.particles, {110, 60, 1.0f});
  far.cellSize = {1, 1};
  mech_->Update(0.0);  // no time: nothing moves
  const DX_V::PCT* v = mech_->LockQuads(0, 2);
  ASSERT_NE(v, nullptr);
  // At z = 1 the plain 10 x 10 quad around (110, 60); at 0.5 twice the size around (120, 70).
  EXPECT_NEAR(v[4].x, 105, 1e-4f);
  EXPECT_NEAR(v[7].x, 115, 1e-4f);
  EXPECT_NEAR(v[0].x, 110, 1e-4f);
  EXPECT_NEAR(v[3].x, 130, 1e-4f);
  EXPECT_NEAR(v[0].y, 80, 1e-4f);
  EXPECT_NEAR(v[3].y, 60, 1e-4f);
  mech_->UnlockLayer(0);
}

TEST_F(ThroughSpaceTest, RadialOrientationFollowsTheHeadingFromTheCentre) {
  ZQK_ThroughSpaceCtrl& s = Make(0, 0);
  s.particles.clear();
  s.appearance.size.Assign(10);
  s.appearance.orientation.value = 1;
  ZQK_Particle& p = *AddParticle(s.particles, {100, 80, 1.0f});  // straight below the centre
  p.velocity = {5, 0, 0};  // not the heading that counts
  mech_->Update(0.0);
  const DX_V::PCT* v = mech_->LockQuads(0, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v[2].x - v[0].x, 0.0f, 1e-4f);  // the width axis turned onto (0, 1)
  EXPECT_NEAR(std::fabs(v[2].y - v[0].y), 10.0f, 1e-4f);
  mech_->UnlockLayer(0);
}

TEST_F(ThroughSpaceTest, NearOrBrokenDepthsDrawACollapsedQuad) {
  ZQK_ThroughSpaceCtrl& s = Make(0, 0);
  s.particles.clear();
  for (float z : {0.0f, -0.5f, 0.01f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity()})
    AddParticle(s.particles, {150, 20, z});
  mech_->Update(0.0);
  EXPECT_EQ(mech_->QuadCount(0), 5);
  const DX_V::PCT* v = mech_->LockQuads(0, 5);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(v[i].x, 100.0f) << i;
    EXPECT_EQ(v[i].y, 50.0f) << i;
    EXPECT_EQ(v[i].color >> 24, 0u) << i;
  }
  mech_->UnlockLayer(0);
}

TEST_F(ThroughSpaceTest, ReverseRotationTurnsBackAndTheLayerTurnsAboutTheCentre) {
  ZQK_ThroughSpaceCtrl& s = Make(0, 0);
  s.rotationClock.SetValue(10);  // 4 degrees a second
  s.reverseRotation.value = 1;
  Frames(*mech_, 0.0, 1.0, 0.1);
  EXPECT_NEAR(s.angle, 356.0f, 1e-3f);
  base::Matrix expected;
  RotationAboutPoint(expected, {100, 50, 0}, {0, 0, 1}, s.angle);
  const base::Matrix& world = mech_->Layer(0)->world;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(world.m[r][c], expected.m[r][c], 1e-5f);
  // A reset leaves the angle.
  mech_->Reset();
  EXPECT_NEAR(s.angle, 356.0f, 1e-3f);
}

TEST_F(ThroughSpaceTest, AfterAMonthTheFieldTurnsAsOnTheFirstDay) {
  const double month = 30.0 * 86400.0;
  for (double start : {0.0, month}) {
    ZQK_ThroughSpaceCtrl& s = Make(0, 0);
    s.rotationClock.SetValue(10);
    mech_->Update(start);
    // A month of turning at 4 degrees a second, kept in range.
    s.Turn(static_cast<float>(std::fmod(start * 4.0, 360.0)));
    float before = s.angle;
    for (int i = 1; i <= 10; ++i) {
      mech_->Update(start + 0.1 * i);
      float turned = s.angle - before;
      if (turned < 0) turned += 360.0f;
      EXPECT_NEAR(turned, 0.4f, 1e-4f) << "start " << start << " frame " << i;
      before = s.angle;
    }
    EXPECT_GE(s.angle, 0.0f);
    EXPECT_LT(s.angle, 360.0f);
  }
}

}  // namespace
