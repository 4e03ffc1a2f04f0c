// The particle field: its record (read, written back, a position count past the end), the
// population it keeps (counts, ages, densities outside 0..100 %), its drift, the timelines that
// start it empty, a lifetime of 0 with a colour ramp, and a field that goes with its particles.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/ZQK_FieldPtclSys.h"
#include "tests/particle_effects/EffectRecordFixture.h"
#include "tests/particles/LatestBaseBytes.h"
#include "tests/particles/NullSystemFixture.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"

using namespace particle_test;

namespace {

// Lifetime 250, density 50, three positions, direction 90, spread 10, speed 30.
Bytes FieldRecord(const Bytes& base) {
  return Cat({Head("ZQK_FieldPtclSys", 1), U32(250), U32(50), I32(3), F32(1), F32(2), F32(0),
              F32(3), F32(4), F32(0), F32(5), F32(6), F32(0), U32(90), U32(10), U32(30),
              LatestSystemRecord(), base});
}

TEST(FieldRecord, ReadsAndWritesBack) {
  const Bytes bytes = FieldRecord(LatestBaseRecord());
  auto field = ReadRecord<ZQK_FieldPtclSys>(bytes);
  ASSERT_NE(field, nullptr);
  ZQK_FieldPtclSys& f = *field;
  EXPECT_FLOAT_EQ(f.lifetime.result, 2.5f);
  EXPECT_FLOAT_EQ(f.density.result, 0.5f);
  ASSERT_EQ(f.positions.slots.size(), 3u);
  EXPECT_EQ(f.positions.slots[2].point, (base::Vec3{5, 6, 0}));
  EXPECT_EQ(f.direction.value, 90u);
  EXPECT_NEAR(f.direction.direction.y, 1.0f, 1e-6f);  // the vectors follow the raw angle
  EXPECT_EQ(f.direction.spread.value, 10u);
  EXPECT_FLOAT_EQ(f.speed.result, 30.0f);
  ExpectWrittenBack(f, bytes);
}

TEST(FieldRecord, APositionCountPastTheEndNamesTheClassAndOffset) {
  const std::string error =
      ReadError(Cat({Head("ZQK_FieldPtclSys", 1), U32(250), U32(50), I32(1000), F32(1)}));
  EXPECT_NE(error.find("ZQK_FieldPtclSys"), std::string::npos) << error;
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
}

class FieldTest : public NullSystemTest {
 protected:
  // `n` positions along y = 50, lifetime 2 s, density `percent`, moving at 10 along the sector.
  ZQK_FieldPtclSys& Make(int n, unsigned percent, int timeline = 0) {
    auto* f = new ZQK_FieldPtclSys();
    std::vector<base::Vec3> points;
    for (int i = 0; i < n; ++i) points.push_back({10.0f * i, 50, 0});
    f->positions.SetPoints(points);
    f->lifetime.SetValue(200);
    f->density.SetValue(percent);
    f->speed.SetValue(10);
    f->timing.value = timeline;
    OurLook(f->appearance);
    Run(f);
    return *f;
  }
};

TEST_F(FieldTest, KeepsItsPopulationWithAgesSpreadOverALifetime) {
  ZQK_FieldPtclSys& f = Make(10, 50);
  ASSERT_EQ(f.particles.size(), 5u);
  float lo = 2.0f, hi = 0.0f;
  for (const auto& p : f.particles) {
    EXPECT_GE(p->values[0], 0.0f);
    EXPECT_LE(p->values[0], 2.0f);
    lo = std::min(lo, p->values[0]);
    hi = std::max(hi, p->values[0]);
  }
  EXPECT_GT(hi - lo, 0.5f);  // random ages, not one
  for (int i = 1; i <= 100; ++i) {
    mech_->Update(0.05 * i);
    ASSERT_EQ(f.particles.size(), 5u) << "frame " << i;
  }
  EXPECT_EQ(f.positions.freeSlots.size(), 5u);
}

TEST_F(FieldTest, DensityOutsideTheUsualRange) {
  const struct {
    const char* name;
    int positions;
    unsigned percent;
    size_t live;
  } cases[] = {{"none", 10, 0, 0},
               {"no_positions", 0, 100, 0},
               {"three_times_fills_every_position", 10, 300, 10},
               {"the_largest_stored_value", 10, std::numeric_limits<uint32_t>::max(), 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_FieldPtclSys& f = Make(c.positions, c.percent);
    EXPECT_EQ(f.particles.size(), c.live);
    for (int i = 1; i <= 10; ++i) mech_->Update(0.1 * i);
    EXPECT_EQ(f.particles.size(), c.live);
    EXPECT_GE(f.WantedNewborns(), 0);
  }
}

TEST_F(FieldTest, NoSpreadDriftsAlongTheSector) {
  ZQK_FieldPtclSys& f = Make(4, 100);
  for (const auto& p : f.particles) {
    EXPECT_NEAR(p->velocity.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p->velocity.y, 0.0f, 1e-5f);
  }
}

TEST_F(FieldTest, OtherTimelinesStartEmptyAndFillAtTheirFirstFrame) {
  ZQK_FieldPtclSys& f = Make(10, 50, 1);
  EXPECT_TRUE(f.particles.empty());
  mech_->Update(0.05);
  EXPECT_EQ(f.particles.size(), 5u);
  for (const auto& p : f.particles) EXPECT_LT(p->values[0], 0.06f);  // newborns, no catch-up
  mech_->Reset();
  EXPECT_TRUE(f.particles.empty());
}

TEST_F(FieldTest, LifetimeZeroWithAColourRampIsTheFirstColour) {
  for (int mode : {1, 2}) {
    auto* f = new ZQK_FieldPtclSys();
    f->positions.SetPoints({{1, 1, 0}, {2, 2, 0}});
    f->density.SetValue(100);
    f->appearance.colors.colorMode.value = mode;
    f->appearance.colors.colors.value = {0x0000FF, 0x00FF00, 0xFF0000};
    OurLook(f->appearance);
    Run(f);
    for (int i = 1; i <= 3; ++i) mech_->Update(0.1 * i);
    ASSERT_FALSE(f->particles.empty()) << mode;
    for (const auto& p : f->particles) EXPECT_EQ(p->color, 0x0000FFu) << mode;
  }
}

TEST_F(FieldTest, AFieldGoesBeforeTheParticlesItHandedOut) {
  ZQK_FieldPtclSys& f = Make(10, 100);
  ZQK_Newborns kept(f.particles.begin(), f.particles.end());
  mech_.reset();  // the field and its position array go; the particles stay held here
  ASSERT_EQ(kept.size(), 10u);
  kept.clear();  // their slot routines must not write into the gone array
}

}  // namespace
