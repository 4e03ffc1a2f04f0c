// The plant and the static animation: records written back identically, the effect's values
// by name (the fade switch, the sway period wrap), frames stepped forwards and backwards by the
// frame clock, the fixed-function draw's stage 0, and that neither draws into the light map.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "generators/VQ_Plant.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

template <class T>
std::unique_ptr<T> ReadRecord(const Bytes& bytes) {
  Reader in(Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  auto object = std::make_unique<T>();
  object->Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  return object;
}

Bytes SingleRectTail() {
  Concrete<VQ_SingleRectGN> g;
  return Written(g);
}

TEST(PlantStaticRecords, ReadAndWrittenBackIdentically) {
  const Bytes plant =
      Cat({Head("VQ_Plant", 1), U32(50), U32(20), U32(10), U32(25), SingleRectTail()});
  auto p = ReadRecord<VQ_Plant>(plant);
  EXPECT_FLOAT_EQ(p->swayClock.result, 1.0f);
  EXPECT_FLOAT_EQ(p->frequency.result, 2.0f);
  EXPECT_FLOAT_EQ(p->waveMagnitude.result, 0.02f);
  EXPECT_FLOAT_EQ(p->bendMagnitude.result, 0.05f);
  EXPECT_EQ(Written(*p), plant);

  const Bytes animation = Cat({Head("VQ_StaticAnimation", 1), U32(50), I32(1), SingleRectTail()});
  auto s = ReadRecord<VQ_StaticAnimation>(animation);
  EXPECT_FLOAT_EQ(s->frameClock.result, 0.5f);
  EXPECT_EQ(s->reverse.value, 1);
  // The stored link (a default base's, empty) replaces the default 116.
  EXPECT_NE(s->effectLink.ResourceId(), VQ_StaticAnimation::kStaticEffectId);
  EXPECT_EQ(Written(*s), animation);
  EXPECT_EQ(VQ_StaticAnimation().effectLink.ResourceId(), VQ_StaticAnimation::kStaticEffectId);
  EXPECT_FLOAT_EQ(VQ_StaticAnimation().frameClock.result, 0.01f);
  EXPECT_FLOAT_EQ(VQ_Plant().swayClock.result, 0.02f);
}

std::vector<uint8_t> LibraryEffectBytes(const char* file) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/resources/library/effects/" + file,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PlantStaticNull : public NullScene {
 protected:
  VQ_Effect LibraryEffect(const char* file, const char* name) {
    return gfx::Effect::Create(*device_, LibraryEffectBytes(file), name);
  }
  static std::vector<float> Bound(gfx::Effect* effect, const char* name, uint32_t count) {
    std::vector<float> v(count, -999.0f);
    if (effect != nullptr) effect->GetFloatArray(name, v.data(), count);
    return v;
  }
  // A texture set of `frames` frames, each `delay` seconds (no delays when delay < 0).
  VQ_TextureSet Frames(int frames, float delay) {
    VQ_TextureSet set = TextureSet();
    for (int i = 1; i < frames; ++i) set.frames.push_back(TextureSet().frames.front());
    if (delay >= 0) set.delays.assign(static_cast<size_t>(frames), delay);
    return set;
  }
};

TEST_F(PlantStaticNull, PlantColourAlphaFollowsTheTimelineOnlyWithTheFadeSwitch) {
  for (const int fade : {0, 1}) {
    VQ_Plant g;
    g.frequency.SetValue(20, nullptr);
    g.waveMagnitude.SetValue(10, nullptr);
    g.bendMagnitude.SetValue(25, nullptr);
    g.timing.timeMode.value = fade;
    GiveTimeline(g, 0.25f, ZQK_Timing::kFadingIn);
    Attached<VQ_Plant> a(g);
    VQ_Plant& p = a.gen();
    p.textureSets = {TextureSet()};
    p.effect = LibraryEffect("plant4101.fx", "plant4101");
    ASSERT_TRUE(p.effect);
    a.object->Update(0.0);
    a.object->Update(0.1);  // 0.1 s x 1.0
    Dev().GetTrace().Clear();
    p.Render(light_.get(), a.object.get());
    gfx::Effect* fx = p.effect.Get();
    EXPECT_EQ(Bound(fx, "color", 4), (std::vector<float>{1, 1, 1, fade == 1 ? 0.25f : 1.0f}))
        << fade;
    EXPECT_NEAR(Bound(fx, "Time", 1)[0], 0.002f, 1e-6f);
    EXPECT_FLOAT_EQ(Bound(fx, "Frequency", 1)[0], 2.0f);
    EXPECT_FLOAT_EQ(Bound(fx, "WMagnitude", 1)[0], 0.02f);
    EXPECT_FLOAT_EQ(Bound(fx, "BMagnitude", 1)[0], 0.05f);
    EXPECT_EQ(Count(Calls(), "Effect plant4101 SetTechnique(Main)"), 1);
    EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 1);
  }
}

TEST(Plant, SwayTimeIsWrappedByOnePeriodAfterWeeks) {
  VQ_Plant g;
  g.frequency.SetValue(7, nullptr);  // 0.7
  const double f = static_cast<double>(g.frequency.result);
  for (const double total : {0.0, 3.0, 30.0 * 86400.0 * 0.02, 30.0 * 86400.0}) {
    g.swayClock.total = total;
    const double t = static_cast<double>(g.EffectTime());
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 6.283185307179586 / f + 1e-6);
    EXPECT_NEAR(std::sin(t * f), std::sin(total * f), 1e-5) << total;
    EXPECT_NEAR(std::sin(3 * t * f + 0.5), std::sin(3 * total * f + 0.5), 1e-5) << total;
  }
  g.frequency.SetValue(0, nullptr);
  g.swayClock.total = 12.5;
  EXPECT_FLOAT_EQ(g.EffectTime(), 12.5f);
}

// Frame indices of texture set 0 after each of `steps` updates 0.11 s apart.
std::vector<int> FrameRun(VQ_StaticAnimation& s, VQ_ParticlesObj& object, int steps,
                          double spacing = 0.11) {
  std::vector<int> out;
  for (int i = 0; i <= steps; ++i) {
    s.Update(spacing * i, &object);
    out.push_back(s.textureSets[0].frameIndex);
  }
  return out;
}

TEST_F(PlantStaticNull, FramesStepForwardsOrBackwardsByTheFrameClock) {
  const struct {
    int reverse;
    uint32_t clock;
    int frames;
    float delay;
    std::vector<int> run;
  } cases[] = {
      {0, 100, 5, 0.1f, {0, 1, 2, 3, 4, 0, 1}},
      {1, 100, 5, 0.1f, {0, 4, 3, 2, 1, 0, 4}},
      {0, 50, 5, 0.1f, {0, 0, 1, 1, 2, 2, 3}},  // half speed
      {0, 100, 5, -1.0f, {0, 0, 0, 0}},          // no delays: never steps
      {1, 100, 5, -1.0f, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    VQ_StaticAnimation g;
    g.reverse.value = c.reverse;
    g.frameClock.SetValue(c.clock, nullptr);
    Attached<VQ_StaticAnimation> a(g);
    VQ_StaticAnimation& s = a.gen();
    s.textureSets = {Frames(c.frames, c.delay)};
    EXPECT_EQ(FrameRun(s, *a.object, static_cast<int>(c.run.size()) - 1), c.run)
        << c.reverse << " " << c.clock;
  }
  // Fewer delays than frames: backwards wraps to the last frame that has a delay.
  VQ_StaticAnimation g;
  g.reverse.value = 1;
  g.frameClock.SetValue(100, nullptr);
  Attached<VQ_StaticAnimation> a(g);
  a.gen().textureSets = {Frames(5, 0.1f)};
  a.gen().textureSets[0].delays.resize(3);
  EXPECT_EQ(FrameRun(a.gen(), *a.object, 4), (std::vector<int>{0, 2, 1, 0, 2}));
}

TEST_F(PlantStaticNull, StaticAnimationFramesKeepTheirPaceAfterAMonth) {
  VQ_StaticAnimation g;
  g.frameClock.SetValue(100, nullptr);
  Attached<VQ_StaticAnimation> a(g);
  VQ_StaticAnimation& s = a.gen();
  s.textureSets = {Frames(5, 0.1f)};
  const double start = 30.0 * 86400.0;
  s.frameClock.last = start;
  s.frameClock.total = start;
  s.textureSets[0].lastChange = start;
  EXPECT_EQ(FrameRun(s, *a.object, 0), (std::vector<int>{0}));
  std::vector<int> run;
  for (int i = 1; i <= 4; ++i) {
    s.Update(start + 0.11 * i, a.object.get());
    run.push_back(s.textureSets[0].frameIndex);
  }
  EXPECT_EQ(run, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(PlantStaticNull, StaticAnimationColourIsThePrimaryFadedByTheTimeline) {
  VQ_StaticAnimation g;
  g.primary.color.value = 0x00336699u;  // red 0x99
  g.primary.alpha.SetValue(20, nullptr);  // 20 % transparent: alpha 204
  g.timing.timeMode.value = 0;  // the timeline fades it whatever the switch
  GiveTimeline(g, 0.5f, ZQK_Timing::kFadingIn);
  Attached<VQ_StaticAnimation> a(g);
  VQ_StaticAnimation& s = a.gen();
  s.textureSets = {TextureSet()};
  s.effect = LibraryEffect("static116.fx", "static116");
  ASSERT_TRUE(s.effect);
  Dev().GetTrace().Clear();
  s.Render(light_.get(), a.object.get());
  const std::vector<float> color = Bound(s.effect.Get(), "Color", 4);
  EXPECT_NEAR(color[0], 0x99 / 255.0f, 1e-6f);
  EXPECT_NEAR(color[1], 0x66 / 255.0f, 1e-6f);
  EXPECT_NEAR(color[2], 0x33 / 255.0f, 1e-6f);
  EXPECT_NEAR(color[3], 0.5f * 204.0f / 255.0f, 1e-6f);
  EXPECT_EQ(Count(Calls(), "Effect static116 SetTechnique(Blend_Normal)"), 1);
}

// Without an effect the fixed-function draw gets the picture on stage 0; without a picture
// nothing is drawn.
TEST_F(PlantStaticNull, NullEffectDrawsThePictureOnStageZero) {
  VQ_Plant plant;
  VQ_StaticAnimation animation;
  for (VQ_SingleRectGN* g : {static_cast<VQ_SingleRectGN*>(&plant),
                             static_cast<VQ_SingleRectGN*>(&animation)}) {
    std::unique_ptr<VQ_ParticlesObj> object(
        static_cast<VQ_ParticlesObj*>(g->CreateRenderObject()));
    auto& gen = static_cast<VQ_SingleRectGN&>(*object->Generator());
    gen.effect = VQ_Effect();
    Dev().GetTrace().Clear();
    gen.Render(light_.get(), object.get());
    EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 0);

    gen.textureSets = {TextureSet()};
    const std::string expected =
        "SetTexture(0, #" + std::to_string(gen.textureSets[0].frames[0]->Serial()) + ")";
    Dev().GetTrace().Clear();
    gen.Render(light_.get(), object.get());
    std::string stage0 = "none";
    int draws = 0;
    for (const std::string& c : Calls()) {
      if (c.rfind("SetTexture(0,", 0) == 0) stage0 = c;
      if (c.rfind("DrawIndexedPrimitive", 0) == 0) {
        ++draws;
        EXPECT_EQ(stage0, expected);
      }
    }
    EXPECT_EQ(draws, 1);
  }
}

// Answering 1 would make the slide clear its picture for a target these never compose.
TEST_F(PlantStaticNull, NeitherDrawsIntoTheLightMap) {
  VQ_Plant plant;
  VQ_StaticAnimation animation;
  for (VQ_TexParticleGenerator* g : {static_cast<VQ_TexParticleGenerator*>(&plant),
                                     static_cast<VQ_TexParticleGenerator*>(&animation)}) {
    g->effect = GeneratorEffect();
    g->CreateRenderTarget();
    for (int mode : {0, 1, 2, 3}) {
      g->blendMode.value = mode;
      EXPECT_EQ(g->DrawsToLightMap(), 0) << mode;
    }
  }
}

}  // namespace
