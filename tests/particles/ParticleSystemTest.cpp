// The system, its appearance and its render object on the recording device: the clock rule,
// birth spreading, pre-warm by time, reset by timeline, layer growth, the quads the appearance
// writes (orientations, flips, atlas cells, envelopes, colours), the draw sequence for each glow
// mode, what is drawn without texture or effect, and steady frames without allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "base/Random.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ParticleRoutines.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/TimeLines.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/particles/AllocationCounter.h"
#include "tests/particles/NullSystemFixture.h"
#include "tests/particles/ParticleRig.h"


namespace {

using particle_test::CountingLight;

// Three births at x = 0 moving at (1, 0, 0), every step.
class ThreeBirths : public ParticleRig {
 public:
  // Returns its own type: with the Clone inherited from ParticleRig, a copy would emit the way the
  // plain rig does.
  ZQK_ParticleSystemCtrl* Clone() const override { return new ThreeBirths(*this); }
  // Ignores the step length. Each handle goes into both lists: particles keeps the particle for
  // the simulation, and born tells the caller which ones are new, so that it can spread them over
  // the step.
  void EmitParticles(float, ZQK_Newborns& born) override {
    for (int i = 0; i < 3; ++i) {
      ZQK_ParticleHandle p = NewParticle(*pool, {0, 0, 0});
      p->Attach<IPR_Kinematic>(false);
      p->velocity = {1, 0, 0};
      particles.push_back(p);
      born.push_back(p);
    }
  }
};

class SystemTest : public particle_test::NullSystemTest {
 protected:
  void SetUp() override {
    RegisterParticleRig();
    particle_test::NullSystemTest::SetUp();
  }
};

// Expected steps: 1.0 and 1.5 lie more than 0.2 s after the time before them and are held to 0.2.
// Going back from 1.6 to 1.2 gives 0, yet 1.2 becomes the new reference, so 1.3 gives 0.1 again.
// Without that the field would stand still until time passed 1.6.
TEST_F(SystemTest, ClockStepsClampBeforeTheSpeedAndFollowTimeBack) {
  auto* rig = new ParticleRig();
  // Rate 0 keeps births out of it: the clock is read through Step() alone.
  rig->emitter.counter.rate.SetValue(0);
  ZQK_ParticleSystemMech& mech = Run(rig);
  const struct {
    double time;
    unsigned speed;
    float step;
  } frames[] = {{1.0, 100, 0.2f}, {1.5, 100, 0.2f}, {1.6, 200, 0.2f},   // 0.1 x 2
                {1.2, 100, 0.0f}, {1.3, 100, 0.1f}, {1.4, 0, 0.0f}};
  for (const auto& f : frames) {
    // The speed is a percentage: 200 doubles the step and 0 stops the simulation while time goes
    // on.
    rig->speed.SetValue(f.speed);
    mech.Update(f.time);
    EXPECT_NEAR(rig->Step(), f.step, 1e-6f) << "at " << f.time;
  }
}

TEST_F(SystemTest, BirthsOfAStepAreSpreadOverIt) {
  auto* rig = new ThreeBirths();
  rig->timing.value = 1;  // no pre-warm
  Run(rig);
  // Birth i of n has moved for i/n of the step. With 0.3 s, three births and a velocity of 1, that
  // gives 0, 0.1 and 0.2: the first stays at its birthplace and none moves the whole 0.3.
  rig->Simulate(0.3f);
  ASSERT_EQ(rig->particles.size(), 3u);
  const float expected[] = {0.0f, 0.1f, 0.2f};
  int i = 0;
  for (auto& p : rig->particles) EXPECT_NEAR(p->position.x, expected[i++], 1e-6f);
}

TEST_F(SystemTest, PrewarmStepsByTime) {
  const float inf = std::numeric_limits<float>::infinity();
  // A step covers about 0.1 s, but the count is not simply time / 0.1: 5 s takes 51 steps and 2000
  // s takes 20004. NaN, infinity, negative times and 0 take none, and 1e5 s, which would need
  // about a million, stops at 100000.
  const struct {
    float time;
    int steps;
  } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {inf, 0}, {-1, 0}, {0, 0},
               {5, 51}, {20, 200}, {2000, 20004}, {1e5f, 100000}};
  for (const auto& c : cases) {
    int steps = 0;
    // The return value and the number of callbacks are checked apart, since either could be off by
    // one alone.
    EXPECT_EQ(RunPrewarm(c.time, [&] { ++steps; }), c.steps) << c.time;
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(SystemTest, ResetPrewarmsOnContinuousAndClearsOnOtherTimelines) {
  auto* rig = new ParticleRig();
  rig->emitter.geometry.area.SetFromSize(200, 100, {100, 50, 0});
  // Far longer than the pre-warm, so nothing dies during it and the number of particles equals the
  // number of births.
  rig->lifetime = 100.0f;
  rig->emitter.counter.rate.SetValue(50);  // 10 per second
  ZQK_ParticleSystemMech& mech = Run(rig);
  EXPECT_EQ(rig->particles.size(), 51u);  // 5.1 s of births at 10 per second
  // On this timeline Reset drops the particles and adds none, whereas the pre-warm of the first
  // timeline had filled the list in Run.
  rig->timing.value = 1;
  mech.Reset();
  EXPECT_TRUE(rig->particles.empty());
}

TEST_F(SystemTest, LayerRampKeepsItsCapacityAndDrawsTheCount) {
  auto* rig = new ParticleRig();
  rig->emitter.counter.rate.SetValue(0);
  ZQK_ParticleSystemMech& mech = Run(rig);
  OurLook(rig->appearance);
  rig->appearance.LoadEffects();
  // Going from 10 to 11 and back leaves a capacity of 64: a count that wavers within the capacity
  // does not resize the layer.
  for (int n : {10, 11, 10}) mech.ReserveQuads(0, n, nullptr, rig->appearance);
  EXPECT_EQ(mech.Layer(0)->QuadCapacity(), 64);
  // Clears what the set-up recorded, so the draws found below come from the three DrawLayer calls.
  device_->GetTrace().Clear();
  mech.DrawLayer(rig->appearance.effect.Get(), "BlendNormal", 0);
  mech.ReserveQuads(0, 11, nullptr, rig->appearance);
  mech.DrawLayer(rig->appearance.effect.Get(), "BlendNormal", 0);
  // A count of 0 must record no draw at all. The expected list therefore has two entries for three
  // calls, each with two triangles per quad: 10 quads give 20 and 11 give 22.
  mech.ReserveQuads(0, 0, nullptr, rig->appearance);
  mech.DrawLayer(rig->appearance.effect.Get(), "BlendNormal", 0);
  std::vector<std::string> draws;
  for (auto& d : device_->GetTrace().Find("DrawIndexedPrimitive")) draws.push_back(d.call);
  EXPECT_EQ(draws, (std::vector<std::string>{"DrawIndexedPrimitive(TriangleList, 20, fvf 0x142)",
                                             "DrawIndexedPrimitive(TriangleList, 22, fvf 0x142)"}));
}

// Births moved to the front of the list, to be drawn first.
class FrontBirths : public ParticleRig {
 public:
  ZQK_ParticleSystemCtrl* Clone() const override { return new FrontBirths(*this); }
  void EmitParticles(float step, ZQK_Newborns& born) override {
    // The caller's list may already hold entries, so births are counted from its size on entry.
    const size_t first = born.size();
    ParticleRig::EmitParticles(step, born);
    const size_t n = born.size() - first;
    // With no births there is nothing to move. When every particle is a birth, the target position
    // begin() would lie inside the moved range, which splice does not allow.
    if (n == 0 || n == particles.size()) return;
    // Relies on the base class appending its births at the end of the list. The last n nodes are
    // relinked in front without copying and keep their order among themselves.
    particles.splice(particles.begin(), particles,
                     std::prev(particles.end(), static_cast<long>(n)), particles.end());
  }
};

// The quads written as each particle steps are the quads written after the frame, vertex for
// vertex: through a ramp (the layer rebuilt on the way), steady frames with deaths, a spinning
// atlas with envelopes, and births that go to the front (the layer then written whole).
TEST_F(SystemTest, QuadsWrittenAsParticlesStepMatchTheQuadsWrittenAfter) {
  const auto frames = [this](ParticleRig* rig, bool withSteps) {
    // Both runs to be compared start from the same seed. Birth places, atlas cells and spins come
    // from the shared generator, so any difference in the number or order of draws would part the
    // two runs.
    base::SRand(7);
    rig->emitter.geometry.area.SetFromSize(200, 100, {100, 50, 0});
    rig->emitter.counter.rate.SetValue(1500);  // 300 per second, 0.5 s each
    rig->lifetime = 0.5f;
    rig->quadsWithSteps = withSteps;
    OurLook(rig->appearance);
    rig->appearance.orientation.value = 2;
    rig->appearance.spinClock.SetValue(20);
    rig->appearance.sizeEnvelope.riseEnd.SetValue(20);
    rig->appearance.opacityEnvelope.fallStart.SetValue(60);
    // The link data is copied, changed and assigned back as a whole. With 2 x 2 cells each birth
    // also draws its cell at random.
    VQ_NamedFileLinkData atlas = rig->appearance.textureLink.value;
    atlas.columns = atlas.rows = 2;
    rig->appearance.textureLink.Assign(atlas);
    rig->timing.value = 1;  // no pre-warm: the frames ramp it up
    ZQK_ParticleSystemMech& mech = Run(rig);
    std::vector<std::vector<DX_V::PCT>> quads;
    double t = 0;
    for (int i = 0; i < 60; ++i) {
      mech.Update(t += 1.0 / 30);
      const int n = mech.QuadCount(0);
      // An empty layer is not locked: v stays null and the frame is stored as an empty list.
      // Otherwise the vertices, four per quad, are copied out before the unlock.
      const DX_V::PCT* v = n > 0 ? mech.LockQuads(0, n) : nullptr;
      quads.emplace_back(v, v + (v != nullptr ? 4 * n : 0));
      if (v != nullptr) mech.UnlockLayer(0);
      EXPECT_EQ(n, static_cast<int>(rig->particles.size()));
    }
    return quads;
  };
  const auto same = [](const std::vector<std::vector<DX_V::PCT>>& a,
                       const std::vector<std::vector<DX_V::PCT>>& b) {
    // The sizes must agree first, because memcmp reads as many bytes from b as a holds. A failed
    // ASSERT leaves this lambda, not the whole test.
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < a.size(); ++f) {
      ASSERT_EQ(a[f].size(), b[f].size()) << "frame " << f;
      // Compares bits, not values: 0 and -0 would count as different.
      EXPECT_EQ(std::memcmp(a[f].data(), b[f].data(), a[f].size() * sizeof(DX_V::PCT)), 0)
          << "frame " << f;
    }
  };
  const auto after = frames(new ParticleRig(), false);
  // 300 births a second living 0.5 s make about 150 particles. More than 100 quads in the last
  // frame shows that the comparison is not between near-empty layers.
  EXPECT_GT(after.back().size(), 4u * 100);
  same(frames(new ParticleRig(), true), after);
  // FrontBirths is compared with its own run, not with the plain rig's, since moving births to the
  // front changes the order of the quads.
  same(frames(new FrontBirths(), true), frames(new FrontBirths(), false));
}

TEST(QuadColor, BytesRoundAndNaNCountsAsZero) {
  // The low byte of the colour is red and ends up in bits 16 to 23, so the outer bytes swap
  // places: 0x336699 becomes 0x996633. Opacity fills the top byte, rounded and clamped: 127.6 +
  // 0.5 is cut to 128, or 0x80.
  EXPECT_EQ(FillQuadColor(0x0000FFu, 127.6f), 0x80FF0000u);
  EXPECT_EQ(FillQuadColor(0x00336699u, 255.0f), 0xFF996633u);
  EXPECT_EQ(FillQuadColor(0x00FFFFFFu, std::numeric_limits<float>::quiet_NaN()), 0x00FFFFFFu);
  EXPECT_EQ(FillQuadColor(0, -5.0f), 0u);
  EXPECT_EQ(FillQuadColor(0, 1e9f), 0xFF000000u);
}

TEST(QuadColor, EveryByteMatchesTheUnitRoundTrip) {
  // The colour bytes are moved as they are: the same as c / 255, clamped, x 255 + 0.5.
  const auto unitByte = [](float c) -> uint32_t {
    if (c >= 1.0f) return 255;
    // Written as a negated comparison so that NaN also yields 0; converting NaN to an integer
    // would be undefined.
    if (!(c > 0.0f)) return 0;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
  };
  // For n = 10 the colour is 0x0AF50A and the opacity 10, so the result must be 0x0A0AF50A. The
  // outer bytes carry the same n, while the middle one runs the other way.
  for (uint32_t n = 0; n < 256; ++n) {
    const uint32_t b = unitByte(static_cast<float>(n) / 255.0f);
    ASSERT_EQ(FillQuadColor(n | (255 - n) << 8 | n << 16, static_cast<float>(n)),
              b << 24 | b << 16 | unitByte(static_cast<float>(255 - n) / 255.0f) << 8 | b)
        << n;
  }
}

TEST(TexCoords, FlipsSwapTheExtents) {
  ZQK_ParticleAppearance look;
  VQ_TextureFrames texture;
  // The factors are the extents in use. Unflipped, u runs from 0 to 0.5 and v from 0 to 0.25; a
  // flip exchanges the two ends of its own axis and leaves the other alone. Halves and quarters
  // are exact in float, hence the plain equality.
  texture.factorX = 0.5f;
  texture.factorY = 0.25f;
  const struct {
    int flipU, flipV;
    float u[4], v[4];
  } cases[] = {{0, 0, {0, 0, 0.5f, 0.5f}, {0.25f, 0, 0.25f, 0}},
               {1, 0, {0.5f, 0.5f, 0, 0}, {0.25f, 0, 0.25f, 0}},
               {0, 1, {0, 0, 0.5f, 0.5f}, {0, 0.25f, 0, 0.25f}},
               {1, 1, {0.5f, 0.5f, 0, 0}, {0, 0.25f, 0, 0.25f}}};
  for (const auto& c : cases) {
    look.flipU.value = c.flipU;
    look.flipV.value = c.flipV;
    const ZQK_TexCoords uv = BaseTexCoords(&texture, look);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(uv.u[i], c.u[i]) << c.flipU << c.flipV << " vertex " << i;
      EXPECT_EQ(uv.v[i], c.v[i]) << c.flipU << c.flipV << " vertex " << i;
    }
  }
}

TEST(Envelope, SizeOverLifeIncludingPastTheEnd) {
  ZQK_PoolRef pool;
  ZQK_ParticleAppearance look;
  // Rise and fall are percentages of the lifetime, levels are percentages of the size. In
  // fall_to_end the fall starts at 1 s, so an age of 1.5 s is halfway from 1.0 down to 0.2, which
  // is 0.6. A fall starting at 100 has no length to divide by, so past the end the end level
  // itself must come out.
  const struct {
    const char* name;
    unsigned rise, fall, start, end;
    float age;  // of a lifetime of 2 s
    float size;
  } cases[] = {
      {"defaults_constant", 0, 100, 0, 0, 1.0f, 1.0f},
      {"rise_half_linear", 50, 100, 0, 0, 0.5f, 0.5f},
      {"fall_to_end", 0, 50, 0, 20, 1.5f, 0.6f},
      {"past_the_end_at_fall_100", 0, 100, 0, 100, 2.5f, 1.0f},  // end level x v, not NaN
      {"past_the_end_at_fall_100_end_0", 0, 100, 0, 0, 2.5f, 0.0f},  // not -inf
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    look.sizeEnvelope.riseEnd.SetValue(c.rise);
    look.sizeEnvelope.fallStart.SetValue(c.fall);
    look.sizeEnvelope.startLevel.SetValue(c.start);
    look.sizeEnvelope.endLevel.SetValue(c.end);
    ZQK_ParticleHandle p = NewParticle(*pool, {});
    // The primary routine supplies the 2 s lifetime. The age is then set by hand in values[0], so
    // no simulation step is needed.
    p->SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), 2.0f));
    p->values[0] = c.age;
    EXPECT_FLOAT_EQ(look.ParticleSize(*p), c.size);
  }
  // Raw size and opacity: the samples themselves.
  ZQK_ParticleHandle p = NewParticle(*pool, {});
  p->values[1] = 0.3f;
  p->values[2] = 0.7f;
  // Factors of 5 would show at once in the results, so 0.3 and 0.7 prove that the raw flags pass
  // the samples by them.
  p->factors[1] = p->factors[2] = 5.0f;
  look.flags = ZQK_ParticleAppearance::kRawSize | ZQK_ParticleAppearance::kRawOpacity;
  EXPECT_FLOAT_EQ(look.ParticleSize(*p), 0.3f);
  EXPECT_FLOAT_EQ(look.ParticleOpacity(*p), 0.7f);
}

TEST(InitParticle, DrawsInItsOrder) {
  ZQK_PoolRef pool;
  ZQK_ParticleAppearance look;
  VQ_NamedFileLinkData atlas;
  atlas.columns = 2;
  atlas.rows = 0;  // counts as 1
  look.textureLink.Assign(atlas);
  look.spinDirection.value = 2;
  look.spinJitter.SetValue(50);
  look.baseAngle.value = 90;
  look.angleSpread.value = 30;
  base::SRand(11);
  // The draws are recorded first and replayed from the same seed. InitParticle must use r[0] to
  // r[7] in this order; r[8] is the one left over for the check at the end. An extra, missing or
  // swapped draw changes every look that depends on the seed.
  int r[9];
  for (int& v : r) v = base::Rand();
  base::SRand(11);
  ZQK_ParticleHandle p = NewParticle(*pool, {});
  look.InitParticle(*p, {});
  const auto unit = [](int v) { return static_cast<float>(v) / 32767.0f; };
  EXPECT_EQ(p->cellSize, (base::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(p->cellOffset.x, static_cast<float>(r[0] % 2) / 2.0f);  // column first
  EXPECT_EQ(p->cellOffset.y, 0.0f);                                  // r[1] mod 1
  EXPECT_EQ(static_cast<const IPR_Color*>(p->routines[0].Get())->phase, unit(r[2]));
  // A jitter of 50 percent scales the spin to between 0.5 and 1. With spin direction 2, the low
  // bit of a separate draw picks the sign.
  const float s = unit(r[3]) * 0.5f + 0.5f;
  EXPECT_EQ(p->values[1], unit(r[4]));
  EXPECT_EQ(p->values[2], unit(r[5]));
  EXPECT_EQ(p->values[3], (r[6] & 1) ? -s : s);
  // Base angle 90 with a spread of 30 to either side gives 60 to 120 degrees. The matrix is
  // compared exactly, so the order of the arithmetic here matters too.
  const float a = 90.0f + unit(r[7]) * 60.0f - 30.0f;
  EXPECT_EQ(p->matrix, base::MatrixRotationZ(-a * 3.14159265f / 180.0f));
  EXPECT_GE(a, 60.0f);
  EXPECT_LE(a, 120.0f);
  EXPECT_EQ(p->color, 0x00FFFFFFu);  // the colour routine ran at once
  EXPECT_EQ(base::Rand(), r[8]);     // nothing else drawn
}

// One particle at (100, 50) of the given look and velocity written into layer 0.
class QuadTest : public SystemTest {
 protected:
  // The look is applied after the common one, so each test states just its differences. Motion and
  // colour are set by hand after the particle is added, which keeps random values out of the
  // result.
  std::vector<DX_V::PCT> WriteOne(const std::function<void(ZQK_ParticleAppearance&)>& look,
                                  const base::Vec3& velocity = {}) {
    auto* rig = new ParticleRig();
    rig->emitter.counter.rate.SetValue(0);
    ZQK_ParticleSystemMech& mech = Run(rig);
    OurLook(rig->appearance);
    look(rig->appearance);
    rig->appearance.LoadTextures();
    ZQK_Particle& p = *AddParticle(rig->particles, {100, 50, 0});
    p.velocity = velocity;
    p.direction = {};
    p.perpendicular = {};
    p.color = 0x0000FF;
    p.values[3] = 1.0f;  // spin
    rig->appearance.WriteVertices(rig->particles, mech, 10, 0);
    const DX_V::PCT* v = mech.LockQuads(0, 1);
    // Copied before the unlock, because the pointer is valid only while the layer is locked.
    std::vector<DX_V::PCT> out(v, v + 4);
    mech.UnlockLayer(0);
    return out;
  }
};

TEST_F(QuadTest, OrientationsTurnTheQuad) {
  // Fixed: the quad is w x h around the centre, corners (-,+), (-,-), (+,+), (+,-).
  auto v = WriteOne([](ZQK_ParticleAppearance&) {});
  EXPECT_FLOAT_EQ(v[0].x, 95);
  EXPECT_FLOAT_EQ(v[0].y, 55);
  EXPECT_FLOAT_EQ(v[3].x, 105);
  EXPECT_FLOAT_EQ(v[3].y, 45);
  EXPECT_EQ(v[0].color, 0xFFFF0000u);  // red at full opacity
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[0].v, 1.0f);
  // Along the velocity: the width axis follows (0, 1, 0).
  v = WriteOne([](ZQK_ParticleAppearance& a) { a.orientation.value = 1; }, {0, 3, 0});
  EXPECT_NEAR(v[2].x - v[0].x, 0.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(v[2].y - v[0].y), 10.0f, 1e-4f);
  // At rest the rotation stays the identity.
  v = WriteOne([](ZQK_ParticleAppearance& a) { a.orientation.value = 1; });
  EXPECT_FLOAT_EQ(v[0].x, 95);
  // Spinning with a spin clock of 0 draws the quad unrotated.
  v = WriteOne([](ZQK_ParticleAppearance& a) { a.orientation.value = 2; });
  EXPECT_FLOAT_EQ(v[0].x, 95);
}

TEST_F(QuadTest, AtlasCellsMapTheCoordinates) {
  auto* rig = new ParticleRig();
  rig->emitter.counter.rate.SetValue(0);
  ZQK_ParticleSystemMech& mech = Run(rig);
  OurLook(rig->appearance);
  rig->appearance.flipU.value = 1;
  rig->appearance.LoadTextures();
  ZQK_Particle& p = *AddParticle(rig->particles, {0, 0, 0});
  p.cellSize = {0.5f, 0.5f};
  p.cellOffset = {0.5f, 0.0f};
  rig->appearance.WriteVertices(rig->particles, mech, 10, 0);
  const DX_V::PCT* v = mech.LockQuads(0, 1);
  // The flip happens inside the cell: the base u of 1, 1, 0, 0 is scaled by 0.5 and then moved by
  // 0.5. Mapping first and flipping after would show the neighbouring cell.
  const float u[4] = {1.0f, 1.0f, 0.5f, 0.5f}, vv[4] = {0.5f, 0.0f, 0.5f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].u, u[i]) << i;
    EXPECT_EQ(v[i].v, vv[i]) << i;
  }
  mech.UnlockLayer(0);
}

// The draw sequence of one frame: techniques begun and the light-map switches.
class DrawTest : public SystemTest {
 protected:
  // Builds a fresh rig and runs one update so that there are particles, then clears the trace, so
  // what is returned comes from Render alone. rig_ keeps the latest rig for checks after the call.
  std::vector<std::string> Frame(const std::function<void(ZQK_ParticleAppearance&)>& look) {
    auto* rig = new ParticleRig();
    rig->emitter.geometry.area.SetFromSize(100, 50, {100, 50, 0});
    OurLook(rig->appearance);
    look(rig->appearance);
    rig_ = rig;
    CountingLight& light = Light();  // a light without a picture: the scene size stays ours
    context_.sceneWidth = 200;
    context_.sceneHeight = 100;
    ZQK_ParticleSystemMech& mech = Run(rig);
    mech.Update(0.1f);
    device_->GetTrace().Clear();
    int counter = 1;
    mech.Render(&light, &counter);
    std::vector<std::string> out;
    // Keeps the techniques begun and the draws, in call order; rfind with position 0 tests for a
    // prefix.
    for (const std::string& c : device_->GetTrace().Calls())
      if (c.find(" Begin(") != std::string::npos || c.rfind("DrawIndexedPrimitive", 0) == 0 ||
          c.rfind("DrawPrimitive", 0) == 0)
        out.push_back(c);
    return out;
  }
  ParticleRig* rig_ = nullptr;
};

TEST_F(DrawTest, GlowModesDrawTheirTechniques) {
  const auto plain = Frame([](ZQK_ParticleAppearance&) {});
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(plain.front().find("Begin(BlendNormal"), std::string::npos) << plain.front();
  EXPECT_EQ(light_->switches, 0);

  // Glow mode 1 draws the particles twice: into the glow with BlendNormal, whatever the blend
  // mode, and after the blurred glow with their own mode, here BlendSum. The scene is not switched
  // to the light map.
  const auto glow1 = Frame([](ZQK_ParticleAppearance& a) {
    a.glowMode.value = 1;
    a.glowColor.value = 0x00204080;  // red from the low byte
    a.blendMode.value = 1;
  });
  std::string joined;
  for (const auto& c : glow1) joined += c + "\n";
  EXPECT_NE(joined.find("Begin(BlendNormal"), std::string::npos) << joined;  // into the glow
  EXPECT_NE(joined.find("Begin(GaussianBlurVFirst"), std::string::npos) << joined;
  EXPECT_NE(joined.find("Begin(DrawGlowNormal"), std::string::npos) << joined;
  EXPECT_NE(joined.find("Begin(BlendSum"), std::string::npos) << joined;
  EXPECT_LT(joined.find("DrawGlowNormal"), joined.find("BlendSum"));  // the glow lies under
  float color[3] = {};
  rig_->appearance.effect->GetFloatArray("GlowColor", color, 3);
  EXPECT_FLOAT_EQ(color[0], 128 / 255.0f);
  EXPECT_FLOAT_EQ(color[1], 64 / 255.0f);
  EXPECT_FLOAT_EQ(color[2], 32 / 255.0f);
  EXPECT_EQ(light_->switches, 0);

  const auto glow2 = Frame([](ZQK_ParticleAppearance& a) { a.glowMode.value = 2; });
  joined.clear();
  for (const auto& c : glow2) joined += c + "\n";
  EXPECT_NE(joined.find("Begin(DrawGlowScreen"), std::string::npos) << joined;
  EXPECT_EQ(light_->switches, 1);
  EXPECT_FALSE(light_->lastReplace);
  EXPECT_EQ(mech_->DrawsToLightMap(), 1);
  // Hiding the system also withdraws its claim to the light map, although the glow mode stays 2.
  mech_->SetVisible(false);
  EXPECT_EQ(mech_->DrawsToLightMap(), 0);
}

TEST_F(DrawTest, BlendModesOutsideZeroAndOneDrawNormal) {
  for (int mode : {-1, 2, 7}) {
    const auto calls = Frame([mode](ZQK_ParticleAppearance& a) { a.blendMode.value = mode; });
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls.front().find("Begin(BlendNormal"), std::string::npos) << mode;
  }
}

TEST_F(DrawTest, NoTextureOrNoEffectDrawsNothingButStillSwitches) {
  // No texture, no effect, and an effect whose file does not exist. Each is applied over a look
  // that otherwise draws.
  const std::function<void(ZQK_ParticleAppearance&)> breaks[] = {
      [](ZQK_ParticleAppearance& a) { a.textureLink.Assign(VQ_NamedFileLinkData{}); },
      [](ZQK_ParticleAppearance& a) { a.effectLink = VQ_HLSLEffectFile(); },
      [](ZQK_ParticleAppearance& a) { a.effectLink = VQ_HLSLEffectFile(u"missing.fx"); }};
  for (const auto& broken : breaks) {
    const auto calls = Frame([&](ZQK_ParticleAppearance& a) {
      broken(a);
      a.glowMode.value = 2;
    });
    // The message is evaluated only on failure, when calls has a front to show.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(light_->switches, 1);
    EXPECT_GT(rig_->particles.size(), 0u);  // the simulation runs on
  }
}

TEST_F(DrawTest, GlowPassesAreHeldTo64) {
  for (int passes : {-5, 3, 100000}) {
    const auto calls = Frame([passes](ZQK_ParticleAppearance& a) {
      a.glowMode.value = 1;
      a.glowPasses.value = passes;
    });
    int blurs = 0;
    for (const auto& c : calls) blurs += c.find("Begin(GaussianBlur") != std::string::npos;
    // Two blurs are drawn in any case and two more per pass: -5 gives 2, 3 gives 8 and 100000
    // gives 130.
    EXPECT_EQ(blurs, 2 + 2 * std::clamp(passes, 0, 64)) << passes;
  }
}

class SteadyTest : public SystemTest {
 protected:
  // Recorded calls are kept as strings, which would allocate by themselves.
  bool Tracing() const override { return false; }
};

TEST_F(SteadyTest, SteadyFramesAllocateNothing) {
  for (const bool withSteps : {false, true}) {
    SCOPED_TRACE(withSteps ? "quads written as the particles step" : "quads written after");
    auto* rig = new ParticleRig();
    rig->emitter.geometry.area.SetFromSize(200, 100, {100, 50, 0});
    rig->emitter.counter.rate.SetValue(500);  // 100 per second, 2 s each: about 200 alive
    rig->appearance.gravityMode.value = 1;
    rig->appearance.flags = ZQK_ParticleAppearance::kForces;
    rig->appearance.sizeOscillation.mode.value = 1;
    rig->quadsWithSteps = withSteps;
    OurLook(rig->appearance);
    ZQK_ParticleSystemMech& mech = Run(rig);
    CountingLight& light = Light();
    double t = 0;
    // 300 frames are 5 s, well past the 2 s lifetime: deaths balance births and the buffers have
    // reached their working size before counting starts.
    for (int i = 0; i < 300; ++i) mech.Update(t += 1.0 / 60);  // ramp up
    // The frame's simulation and quads allocate nothing; drawing goes through the effect
    // layer, whose own bookkeeping is not counted here.
    long allocations = 0;
    for (int i = 0; i < 1000; ++i) {
      // The counter is read around Update alone. Render still runs each frame, so the layer goes
      // through its normal cycle of writing and drawing.
      const long before = AllocationCount();
      mech.Update(t += 1.0 / 60);
      allocations += AllocationCount() - before;
      int counter = 0;
      mech.Render(&light, &counter);
    }
    EXPECT_EQ(allocations, 0);
    // Guards against passing with an empty system, which would allocate nothing either.
    EXPECT_GT(rig->particles.size(), 150u);
  }
}

TEST_F(SystemTest, AfterThirtyDaysSpinAndFramesStepAsAtStart) {
  // Returns the turn since the start, wrapped to half a turn either way, so whole turns do not
  // count. After 30 days, 2592000 s, neighbouring floats lie 0.25 apart and a tick of 1/60 s would
  // vanish; the clock has to work in double or in differences.
  const auto spins = [](double start) {
    ZQK_ParticleAppearance look;
    look.spinClock.SetValue(20);  // 1 per second
    std::vector<float> angles;
    double t = start;
    look.Tick(t);
    const double base = look.SpinAngle(1.0f);
    for (int i = 0; i < 120; ++i) {
      look.Tick(t += 1.0 / 60);
      angles.push_back(static_cast<float>(std::remainder(look.SpinAngle(1.0f) - base, 6.283185307)));
    }
    return angles;
  };
  const auto early = spins(0.0), late = spins(30.0 * 86400.0);
  for (size_t i = 0; i < early.size(); ++i) EXPECT_NEAR(early[i], late[i], 1e-3f) << i;

  // Frames of 0.1 s at 60 ticks a second: each frame shows for 6 or 7 ticks, early or late.
  const auto runs = [](double start) {
    ZQK_ParticleAppearance look;
    look.textureClock.SetValue(100);  // 1 per second
    VQ_TextureFrames t;
    t.frames.resize(3);
    t.delays = {0.1f, 0.1f, 0.1f};
    look.textures.push_back(t);
    double time = start;
    look.Tick(time);
    // Each entry counts the ticks one frame stayed in view; a change of frameIndex opens a new
    // entry.
    std::vector<int> lengths{0};
    int shown = look.textures[0].frameIndex;
    for (int i = 0; i < 240; ++i) {
      look.Tick(time += 1.0 / 60);
      if (look.textures[0].frameIndex == shown) {
        ++lengths.back();
      } else {
        shown = look.textures[0].frameIndex;
        lengths.push_back(1);
      }
    }
    // The first and last runs are cut off by the start and end of the watch, so their lengths say
    // nothing. Over 240 ticks, runs of 6 or 7 give at least 34, far more than the two dropped here
    // and enough for the 30 asked below.
    return std::vector<int>(lengths.begin() + 1, lengths.end() - 1);  // whole runs only
  };
  for (double start : {1.0, 30.0 * 86400.0}) {
    const auto lengths = runs(start);
    EXPECT_GE(lengths.size(), 30u) << start;
    for (int n : lengths) {
      EXPECT_GE(n, 6) << start;
      EXPECT_LE(n, 7) << start;
    }
  }
}

}  // namespace
