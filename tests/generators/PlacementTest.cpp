// The placement bases and the origin generator: a new object is centred once and keeps its
// centre, a read one keeps its own; the single rectangle's mirrors; the origin generator's
// backlog, particle life, direction and bounds.
#include <gtest/gtest.h>

#include <memory>

#include "generators/base/VQ_ParticleOriginGenerator.h"
#include "generators/base/VQ_ParticleRctRgnGenerator.h"
#include "generators/base/VQ_SingleRectGN.h"
#include "generators/base/VQ_StaticGenerator.h"
#include "scene/timing/ZQK_Timing.h"
#include "tests/generators/GeneratorFixture.h"

namespace {

using Static = Concrete<VQ_StaticGenerator>;
using SingleRect = Concrete<VQ_SingleRectGN>;
using Origin = Concrete<VQ_ParticleOriginGenerator>;

class Placement : public NullScene {
 protected:
  void SetUp() override {
    NullScene::SetUp();
    context_.sceneWidth = 1920;
    context_.sceneHeight = 1080;
  }
};

TEST_F(Placement, NewStaticGeneratorIsCentredOnceAndKeepsItsCentre) {
  Static g;
  g.keepId = false;
  VQ_ParticlesObj first(static_cast<VQ_ParticleGenerator*>(g.Clone()));
  // The clone was placed; the scene object itself places on its own attachment.
  auto& clone = *static_cast<Static*>(first.Generator());
  EXPECT_EQ(clone.centre.value, (base::Vec3{960, 540, 0}));
  EXPECT_TRUE(clone.keepId);
  context_.sceneWidth = 800;  // a later attachment keeps the centre
  clone.AttachRenderObject(&first);
  EXPECT_EQ(clone.centre.value, (base::Vec3{960, 540, 0}));
}

TEST_F(Placement, StaticGeneratorFromAFileKeepsItsCentre) {
  Static g;  // keep-id set, as after reading
  g.centre.value = {10, 20, 30};
  VQ_ParticlesObj object(static_cast<VQ_ParticleGenerator*>(g.Clone()));
  EXPECT_EQ(static_cast<Static*>(object.Generator())->centre.value, (base::Vec3{10, 20, 30}));
}

TEST_F(Placement, NewRegionGeneratorCoversTheScene) {
  Concrete<VQ_ParticleRctRgnGenerator> g;
  g.keepId = false;
  manager_.SceneFrame().width = 640;
  manager_.SceneFrame().height = 480;
  VQ_ParticlesObj object(static_cast<VQ_ParticleGenerator*>(g.Clone()));
  const auto& clone = *static_cast<Concrete<VQ_ParticleRctRgnGenerator>*>(object.Generator());
  EXPECT_EQ(clone.region.c0.value, (base::Vec3{0, 0, 0}));
  EXPECT_EQ(clone.region.c3.value, (base::Vec3{640, 480, 0}));
}

// The rectangle's quad as written: texture coordinates per corner and colour.
struct RectResult {
  float u[4], v[4];
  uint32_t color;
};

RectResult LayOut(SingleRect& g, Placement& test, gfx::Device& device) {
  (void)test;
  g.rectangle.c0.value = {0, 0, 0};
  g.rectangle.c1.value = {0, 10, 0};
  g.rectangle.c2.value = {20, 0, 0};
  g.rectangle.c3.value = {20, 10, 0};
  VQ_ParticlesObj object(static_cast<VQ_ParticleGenerator*>(g.Clone()));
  EXPECT_EQ(object.LayerCount(), 1);
  EXPECT_EQ(object.QuadCount(0), 1u);
  RectResult out{};
  auto& buffer = object.GetLayer(0).vertices;
  auto* v = buffer.Lock();
  if (v == nullptr) {
    ADD_FAILURE() << "no vertices";
    return out;
  }
  for (int i = 0; i < 4; ++i) {
    out.u[i] = v[i].u;
    out.v[i] = v[i].v;
  }
  out.color = v[0].color;
  buffer.Unlock();
  (void)device;
  return out;
}

TEST_F(Placement, BothMirrorsTurnThePictureHalfARound) {
  SingleRect plain;
  const RectResult a = LayOut(plain, *this, Dev());
  SingleRect turned;
  turned.mirrorHorizontally.value = 1;
  turned.mirrorVertically.value = 1;
  const RectResult b = LayOut(turned, *this, Dev());
  // Q0 <-> Q3 and Q1 <-> Q2 are the diagonally opposite corners.
  const int opposite[4] = {3, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b.u[i], a.u[opposite[i]]) << i;
    EXPECT_EQ(b.v[i], a.v[opposite[i]]) << i;
  }
  EXPECT_EQ(a.color, 0xFFFFFFFFu);
}

TEST_F(Placement, RectangleTakesThePrimaryColour) {
  SingleRect g;
  g.primary.color.value = 0x0000FF;  // red
  g.primary.alpha.SetValue(50, nullptr);
  EXPECT_EQ(LayOut(g, *this, Dev()).color, 0x7FFF0000u);  // alpha 255 - 127.5, truncated
}

// ---- origin generator ----

// A timeline whose value the test sets.
class FixedTimeline : public ZQK_Timing {
 public:
  explicit FixedTimeline(float v) { value = v; }
};

class OriginTest : public ::testing::Test {
 protected:
  // Rate 10 at timeline value v, emitter factor 2, so slide time t steps the clock by 2 t.
  std::unique_ptr<Origin> Make(float v, unsigned rate = 10) {
    auto g = std::make_unique<Origin>();
    g->rate.value = rate;
    g->lifetime.SetValue(50, nullptr);
    g->emitterSpeed.SetValue(100, nullptr);
    g->timing.SetTiming(new FixedTimeline(v));
    g->Update(0.0, nullptr);
    return g;
  }
};

TEST_F(OriginTest, BacklogTurnsIntoParticles) {
  const struct {
    float value;
    size_t made;
    double left;
  } cases[] = {{1.0f, 3, 0.05}, {0.5f, 1, 0.15}};
  for (const auto& c : cases) {
    auto g = Make(c.value);
    g->Update(0.175, nullptr);  // a step of 0.35 s
    EXPECT_EQ(g->particles.size(), c.made) << c.value;
    EXPECT_NEAR(g->backlog, c.left, 1e-6) << c.value;
    // Newborns are not stepped in their frame.
    for (const auto& p : g->particles) EXPECT_FLOAT_EQ(p.lifeLeft, 2.0f);
  }
}

TEST_F(OriginTest, BacklogEqualToTheIntervalMakesNone) {
  auto g = Make(1.0f, 4);  // interval 0.25 s
  g->Update(0.125, nullptr);
  EXPECT_TRUE(g->particles.empty());
  EXPECT_DOUBLE_EQ(g->backlog, 0.25);
}

TEST_F(OriginTest, NothingToEmitDropsTheBacklog) {
  auto g = Make(0.0f);
  for (int i = 1; i <= 100; ++i) g->Update(0.1 * i, nullptr);
  EXPECT_DOUBLE_EQ(g->backlog, 0.0);
  g->timing.SetTiming(new FixedTimeline(1.0f));
  g->Update(10.05, nullptr);  // one 0.1 s step: one particle, not a burst
  EXPECT_EQ(g->particles.size(), 1u);
}

TEST_F(OriginTest, HostileRateStopsAtTheListBound) {
  auto g = Make(1.0f, 0xFFFFFFFFu);
  g->Update(0.1, nullptr);
  EXPECT_EQ(g->particles.size(), VQ_ParticleGenerator::kMaxParticles);
  EXPECT_DOUBLE_EQ(g->backlog, 0.0);
}

TEST_F(OriginTest, LifetimeValue50LastsTwoSecondsOfGeneratorTime) {
  auto g = std::make_unique<Origin>();
  g->lifetime.SetValue(50, nullptr);
  g->particles.push_back(g->NewParticle());
  // Default emitter factor 0.02: 2 s of generator time are 100 s of slide time.
  double t = 0;
  g->Update(t, nullptr);
  while (t < 99.9) {
    t += 0.1;
    g->Update(t, nullptr);
    if (t < 99.8) {
      ASSERT_EQ(g->particles.size(), 1u) << t;
    }
  }
  t += 0.2;
  g->Update(t, nullptr);
  EXPECT_TRUE(g->particles.empty());
}

TEST_F(OriginTest, EmitsAtItsRateAfterWeeksOfUptime) {
  auto g = Make(1.0f, 30);  // factor 2: 60 particles per second of slide time
  double t = 3.0e6;
  g->Update(t, nullptr);
  const size_t before = g->particles.size();
  for (int frame = 0; frame < 60; ++frame) {
    t += 1.0 / 60.0;
    g->Update(t, nullptr);
  }
  EXPECT_NEAR(static_cast<double>(g->particles.size() - before), 60.0, 1.0);
}

TEST_F(OriginTest, DirectionNinetyStartsUpwards) {
  Origin g;
  g.direction.value = 90;
  g.centre.value = {5, 6, 0};
  const VQ_OriginParticle p = g.NewParticle();
  EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.velocity.y, -100.0f, 1e-4f);
  EXPECT_EQ(p.position, (base::Vec3{5, 6, 0}));
  EXPECT_EQ(p.callbackCount, 0);
}

TEST(OriginCallbacks, EachChangesItsPart) {
  VQ_OriginParticle p;
  p.lifeLeft = 1.0f;
  p.velocity = {10, 0, 0};
  p.acceleration = {0, 2, 0};
  p.axisU = {1, 0, 0};
  p.axisV = {0, 1, 0};
  OriginMove(p, 1.0f, {});
  EXPECT_EQ(p.position, (base::Vec3{10, 1, 0}));
  EXPECT_EQ(p.velocity, (base::Vec3{10, 2, 0}));
  OriginGrow(p, 0.5f, {nullptr, 10, 0});
  EXPECT_FLOAT_EQ(p.size, 105.0f);
  OriginFadeIn(p, 0.5f, {nullptr, 0.2f, 0.5f});  // life left 1 > 0.5
  EXPECT_FLOAT_EQ(p.opacity, 1.1f);
  OriginFadeIn(p, 0.5f, {nullptr, 0.2f, 1.0f});  // not above
  EXPECT_FLOAT_EQ(p.opacity, 1.1f);
  OriginFadeOut(p, 0.5f, {nullptr, 0.2f, 1.5f});  // below 1.5
  EXPECT_FLOAT_EQ(p.opacity, 1.0f);
  OriginSpin(p, 1.0f, {nullptr, 90, 0});
  EXPECT_NEAR(p.axisU.x, 0.0f, 1e-6f);
  EXPECT_NEAR(std::abs(p.axisU.y), 1.0f, 1e-6f);
  for (int i = 0; i < VQ_OriginParticle::kMaxCallbacks; ++i) EXPECT_TRUE(p.AddCallback(OriginGrow));
  EXPECT_FALSE(p.AddCallback(OriginGrow));
}

}  // namespace
