// The explosion: its records from hand-written bytes (the legacy timing of the first versions
// becomes a random timeline), refused cut records, the seeded noise shifts (repeatable, restarted
// by a reset and by the off state, never touching the process stream), the sprite by timeline
// state, and what it hands its effect on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Random.h"
#include "base/VQ_Error.h"
#include "gfx/effect/Effect.h"
#include "scene/registry/Registries.h"
#include "scene/timing/TimeLines.h"
#include "sprites/SpritesClasses.h"
#include "sprites/fx/VQ_ExplosionConstructor.h"
#include "sprites/fx/VQ_FXObj.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

Bytes StatTail() {
  TestSprites sprites;
  return Cat({Head("VQ_StatBaseFXCtrl", 2), F32(320), F32(240), F32(0), U32(0), U32(0),
              Head("VQ_BaseFXCtrl", 1), Head("VQ_FXParticleSystemCtrl", 1), W("Ulbrame.dll"),
              U64(5101), Written(sprites)});
}

// Noise 30, 20, 10, direction 90, own speed 80, (legacy timing), seed 77, random shifts 0,
// second colour 0x00102030.
Bytes ExplosionRecord(int version) {
  Bytes b = Cat({Head("VQ_ExplosionConstructor", version), U32(30), U32(20), U32(10), U32(90),
                 U32(80)});
  if (version < 2) b = Cat({b, U32(500), U32(2000), U32(500), U32(1000), U32(1000)});
  return Cat({b, U32(77), I32(0), I32(0x00102030), StatTail()});
}

std::vector<uint8_t> Effect5101Bytes() {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) +
                       "/resources/library/effects/explosion5101.fx",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first `n` pairs of the generator's sequence from `seed`.
std::vector<base::Vec2> SeededPairs(uint32_t seed, int n) {
  base::LcgStream stream(seed);
  std::vector<base::Vec2> out;
  for (int i = 0; i < n; ++i) {
    const float x = stream.NextUnit();
    const float y = stream.NextUnit();
    out.push_back({x, y});
  }
  return out;
}

class Explosion : public SpriteScene {
 protected:
  VQ_Effect Effect5101() {
    const std::vector<uint8_t> bytes = Effect5101Bytes();
    return gfx::Effect::Create(*device_, bytes, "explosion5101");
  }
  // A render object over a clone of `e`; the clone is at hand as fx().
  struct Object {
    explicit Object(const VQ_ExplosionConstructor& e, VQ_Effect effect = {})
        : obj(static_cast<VQ_BaseFXCtrl*>(e.Clone())) {
      if (effect) fx().effect = effect;
    }
    VQ_ExplosionConstructor& fx() { return *static_cast<VQ_ExplosionConstructor*>(obj.Effect()); }
    VQ_FXObj obj;
  };
  // The current shift after each new second of view time, over `seconds` seconds.
  static std::vector<base::Vec2> ShiftsOverSeconds(VQ_ExplosionConstructor& fx, int seconds,
                                                   ParticleGeomArray& geometry) {
    std::vector<base::Vec2> out;
    for (int s = 0; s < seconds; ++s) {
      fx.viewTotal += 1.0;
      fx.PrepareDraw(nullptr, geometry);
      out.push_back(fx.currentShift);
    }
    return out;
  }
  // The blend factors in force at each draw of the calls, "src dest".
  static std::vector<std::string> BlendAtDraws(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    std::string src = "?", dest = "?";
    for (const std::string& c : calls) {
      if (c.rfind("SetRenderState(SrcBlend, ", 0) == 0) src = c.substr(25);
      if (c.rfind("SetRenderState(DestBlend, ", 0) == 0) dest = c.substr(26);
      if (c.rfind("DrawIndexedPrimitive", 0) == 0) out.push_back(src + " " + dest);
    }
    return out;
  }
  static void ExpectPairs(const std::vector<base::Vec2>& got, const std::vector<base::Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << i;
      EXPECT_EQ(got[i].y, want[i].y) << i;
    }
  }
};

}  // namespace

TEST_F(Explosion, CurrentRecordWritesBackInsideTheFxChain) {
  SetSceneSize(0, 0);
  for (int version : {3, 2}) {
    SCOPED_TRACE(version);
    const Bytes bytes = ExplosionRecord(version);
    auto e = ReadRecord<VQ_ExplosionConstructor>(bytes);
    EXPECT_FLOAT_EQ(e->noise1.result, 0.7f);
    EXPECT_FLOAT_EQ(e->noise2.result, 0.2f);
    EXPECT_FLOAT_EQ(e->noise3.result, 0.1f);
    EXPECT_NEAR(e->driftDirection.direction.x, 0.0f, 1e-6f);  // the vectors follow the angle
    EXPECT_FLOAT_EQ(e->driftDirection.direction.y, 1.0f);
    EXPECT_FLOAT_EQ(e->ownSpeed.result, 0.4f);
    EXPECT_EQ(e->seed.value, 77u);
    EXPECT_EQ(e->secondColour.value, 0x00102030u);
    EXPECT_EQ(e->position.value.x, 320.0f);
    EXPECT_EQ(e->effectLink.ResourceId(), 5101);
    EXPECT_EQ(e->timing.TypeIndex(), 0);  // the stored timeline
    if (version == 3) {
      EXPECT_EQ(Written(*e), bytes);
    }
  }
  RegisterSpritesClasses();
  EXPECT_NE(SceneObjectRegistry().Find(u"VQ_ExplosionConstructor"), nullptr);
}

TEST_F(Explosion, LegacyTimingBecomesARandomTimeline) {
  SetSceneSize(0, 0);
  const auto check = [](const VQ_ExplosionConstructor& e) {
    EXPECT_EQ(e.timing.TypeIndex(), 1);
    auto* random = dynamic_cast<ZQK_RandomTimeLine*>(e.timing.Current());
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->times.fadeIn.value, 50u);
    EXPECT_FLOAT_EQ(random->times.fadeIn.result, 0.5f);
    EXPECT_EQ(random->times.onRange.min.value, 200u);
    EXPECT_EQ(random->times.onRange.max.value, 200u);
    EXPECT_EQ(random->times.fadeOut.value, 50u);
    EXPECT_EQ(random->times.waitRange.min.value, 200u);  // (1000 + 1000) / 10
    EXPECT_EQ(random->times.waitRange.max.value, 200u);
    EXPECT_EQ(e.seed.value, 77u);
    EXPECT_FLOAT_EQ(e.noise1.result, 0.7f);
  };
  for (int version : {0, 1}) {
    SCOPED_TRACE(version);
    auto old = ReadRecord<VQ_ExplosionConstructor>(ExplosionRecord(version));
    check(*old);
    // Written as version 3 the timeline is stored as it is and reads back the same.
    const Bytes again = Written(*old);
    auto reread = ReadRecord<VQ_ExplosionConstructor>(again);
    check(*reread);
    EXPECT_EQ(Written(*reread), again);
  }
  // Off parts whose sum passes 32 bits give a long pause, not a short one.
  Bytes big = ExplosionRecord(1);
  const Bytes huge = U32(0xFFFFFFF6u);
  const size_t part1 = Head("VQ_ExplosionConstructor", 1).size() + 8 * 4;
  std::copy(huge.begin(), huge.end(), big.begin() + static_cast<long>(part1));
  auto far = ReadRecord<VQ_ExplosionConstructor>(big);
  auto* random = dynamic_cast<ZQK_RandomTimeLine*>(far->timing.Current());
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->times.waitRange.min.value, 429496828u);  // (0xFFFFFFF6 + 1000) / 10
}

TEST_F(Explosion, CutRecordsNameTheClassAndOffset) {
  SetSceneSize(0, 0);
  const size_t head = Head("VQ_ExplosionConstructor", 1).size();
  const size_t statAt = ExplosionRecord(1).size() - StatTail().size();
  const struct {
    int version;
    size_t keep;
    std::string names;
  } cases[] = {
      {3, head + 6, "VQ_ExplosionConstructor record at offset 0"},        // inside the noise
      {1, head + 5 * 4 + 7, "VQ_ExplosionConstructor record at offset 0"},  // legacy timing
      {1, statAt - 2, "VQ_ExplosionConstructor record at offset 0"},      // second colour
      {1, statAt + Head("VQ_StatBaseFXCtrl", 2).size() + 9,
       "VQ_StatBaseFXCtrl record at offset " + std::to_string(statAt)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    const Bytes whole = ExplosionRecord(c.version);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(c.keep));
    fixture::Reader in(fixture::Source::Memory, cut);
    zqk_string name;
    int32_t version = 0;
    in.ar()->ReadRecordHead(name, version);
    VQ_ExplosionConstructor e;
    try {
      e.Read(in.ar(), version);
      ADD_FAILURE() << "accepted a cut record";
    } catch (const VQ_Error& error) {
      EXPECT_NE(error.Describe().find(c.names), std::string::npos) << error.Describe();
    }
  }
}

TEST_F(Explosion, Defaults) {
  SetSceneSize(800, 600);
  VQ_ExplosionConstructor e;
  EXPECT_EQ(e.size.value, 250u);
  EXPECT_EQ(e.speed.value, 100u);
  EXPECT_FLOAT_EQ(e.SpeedFactor(), 2.0f);
  EXPECT_FLOAT_EQ(e.noise1.result, 0.79f);
  EXPECT_FLOAT_EQ(e.noise2.result, 0.15f);
  EXPECT_FLOAT_EQ(e.noise3.result, 0.42f);
  EXPECT_FLOAT_EQ(e.ownSpeed.result, 0.25f);
  EXPECT_EQ(e.seed.value, 0u);
  EXPECT_EQ(e.randomShifts.value, 0);
  EXPECT_EQ(e.periodCount, 1);
  EXPECT_EQ(e.position.value.x, 400.0f);
  EXPECT_EQ(e.FallbackEffectId(), 5101);
}

TEST_F(Explosion, SeededShiftsRepeatAfterAResetAndAfterTheOffState) {
  VQ_ExplosionConstructor e;
  e.seed.value = 1234;
  const std::vector<base::Vec2> pairs = SeededPairs(1234, 6);
  // Two runs: pair 1 when the render object is built, then one pair per new second.
  std::vector<std::vector<base::Vec2>> runs;
  for (int run = 0; run < 2; ++run) {
    Object o(e, Effect5101());
    std::vector<base::Vec2> shifts{o.fx().currentShift};
    for (const base::Vec2& s : ShiftsOverSeconds(o.fx(), 5, o.obj)) shifts.push_back(s);
    runs.push_back(shifts);
  }
  ExpectPairs(runs[0], pairs);
  ExpectPairs(runs[1], pairs);

  Object o(e, Effect5101());
  ASSERT_TRUE(o.fx().effect);
  ShiftsOverSeconds(o.fx(), 3, o.obj);
  // A copy goes on with the same sequence (its view clock starts again; set it where it was).
  std::unique_ptr<VQ_ParticleSystemCtrl> copy(o.fx().Clone());
  auto& twin = *static_cast<VQ_ExplosionConstructor*>(copy.get());
  twin.viewTotal = o.fx().viewTotal;
  ExpectPairs(ShiftsOverSeconds(twin, 2, o.obj), {pairs[4], pairs[5]});
  // A slide restart keeps the view clock: the next new second brings pair 1 again.
  const double view = o.fx().viewTotal;
  o.fx().Reset();
  EXPECT_EQ(o.fx().viewTotal, view);
  EXPECT_EQ(o.fx().currentShift.x, 0.0f);
  ExpectPairs(ShiftsOverSeconds(o.fx(), 3, o.obj), {pairs[0], pairs[1], pairs[2]});
  // So does the off state.
  GiveTimeline(o.fx(), 0.0f, ZQK_Timing::kOff);
  o.fx().UpdateSprite(o.obj.sprites[0]);
  EXPECT_EQ(o.fx().periodCount, 1);
  GiveTimeline(o.fx(), 1.0f, ZQK_Timing::kOn);
  ExpectPairs(ShiftsOverSeconds(o.fx(), 2, o.obj), {pairs[0], pairs[1]});

  // A new shift costs one pair, however many periods went before.
  o.fx().periodCount = 1000000;
  const base::Vec2 before = o.fx().currentShift;
  o.fx().NextShift();
  EXPECT_EQ(o.fx().periodCount, 1000001);
  EXPECT_EQ(o.fx().currentShift.x, pairs[2].x);
  EXPECT_NE(o.fx().currentShift.x, before.x);
}

TEST_F(Explosion, TheProcessStreamIsUntouchedBySeededShifts) {
  const auto draws = [&](bool withExplosion, int32_t& periods) {
    VQ_ExplosionConstructor e;
    e.seed.value = 9;
    Object o(e, Effect5101());  // its sprite is placed before the stream restarts
    base::SRand(31);
    std::vector<int> out;
    double t = 0.0;
    for (int frame = 0; frame < 240; ++frame) {  // 8 s of view time at speed 2
      if (withExplosion) {
        o.obj.Update(t += 1.0 / 60.0);
        o.obj.Draw(light_.get());
      }
      out.push_back(base::Rand());
    }
    periods = o.fx().periodCount;
    return out;
  };
  int32_t none = 0, periods = 0;
  const std::vector<int> plain = draws(false, none);
  EXPECT_EQ(draws(true, periods), plain);
  EXPECT_EQ(none, 2);      // the first shift only
  EXPECT_GE(periods, 9);   // a new shift every view second

  // Random shifts are fresh draws of the process stream, x first.
  VQ_ExplosionConstructor e;
  e.randomShifts.value = 1;
  Object o(e, Effect5101());
  base::SRand(31);
  std::vector<base::Vec2> shifts;
  for (int s = 1; s <= 3; ++s) {
    o.fx().viewTotal = s;
    o.obj.Draw(light_.get());
    shifts.push_back(o.fx().currentShift);
  }
  base::SRand(31);
  for (const base::Vec2& shift : shifts) {
    const float x = static_cast<float>(base::Rand()) / 32767.0f;
    const float y = static_cast<float>(base::Rand()) / 32767.0f;
    EXPECT_EQ(shift.x, x);
    EXPECT_EQ(shift.y, y);
  }
  EXPECT_EQ(o.fx().periodCount, 1);
}

TEST_F(Explosion, SpriteFollowsTheTimelineState) {
  const struct {
    int state;
    float value;
    unsigned size;
    float half;
    float phase;  // -1: left as it was
  } cases[] = {
      {ZQK_Timing::kOff, 0.0f, 250, 0.0f, -1.0f},
      {ZQK_Timing::kFadingIn, 0.1f, 250, 125.0f * 0.325f, 0.5f},
      {ZQK_Timing::kFadingIn, 0.5f, 250, 125.0f * 0.625f, 1.0f},
      {ZQK_Timing::kOn, 1.0f, 251, 125.0f, -1.0f},  // an odd size loses its half pixel
      {ZQK_Timing::kFadingOut, 0.3f, 250, 125.0f, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    SCOPED_TRACE(c.value);
    VQ_ExplosionConstructor e;
    e.size.value = c.size;
    e.position.value = {100.0f, 200.0f, 0.0f};
    Object o(e);
    VQ_ExplosionConstructor& fx = o.fx();
    GiveTimeline(fx, c.value, c.state);
    fx.previousShift = {0.5f, 0.5f};
    fx.currentShift = {0.25f, 0.25f};
    fx.periodCount = 4;
    fx.ownSpeed.total = 3.0;
    VQ_Sprite& sprite = o.obj.sprites[0];
    sprite.phase = 0.7f;
    fx.viewTotal = 10.0;
    fx.ownSpeed.last = 9.9;
    fx.UpdateSprite(sprite);
    EXPECT_EQ(sprite.position.x, 100.0f);
    EXPECT_EQ(sprite.position.y, 200.0f);
    EXPECT_FLOAT_EQ(sprite.halfWidth, c.half);
    EXPECT_FLOAT_EQ(sprite.halfHeight, c.half);
    EXPECT_FLOAT_EQ(sprite.phase, c.phase < 0.0f ? 0.7f : c.phase);
    if (c.state == ZQK_Timing::kFadingIn) {
      EXPECT_EQ(sprite.color, MakeSpriteColour(fx, sprite.phase));
    }
    if (c.state == ZQK_Timing::kOff) {
      EXPECT_EQ(fx.currentShift.x, 0.0f);
      EXPECT_EQ(fx.previousShift.y, 0.0f);
      EXPECT_EQ(fx.periodCount, 1);
      EXPECT_EQ(fx.ownSpeed.total, 0.0);  // the drift starts again from 0
      EXPECT_EQ(fx.ownSpeed.last, 0.0);
    } else {
      // 0.1 s of view time at 0.25.
      EXPECT_NEAR(fx.ownSpeed.total, 3.025, 1e-6);
      EXPECT_EQ(fx.periodCount, 4);
    }
  }
}

TEST_F(Explosion, OwnClockSteps) {
  VQ_ExplosionConstructor e;
  Object o(e);
  VQ_ExplosionConstructor& fx = o.fx();
  VQ_Sprite& sprite = o.obj.sprites[0];
  const struct {
    double view, total;
  } steps[] = {{1.0, 0.05}, {1.1, 0.075}, {0.5, 0.075}, {0.6, 0.1}};  // capped at 0.2; back: 0
  for (const auto& s : steps) {
    fx.viewTotal = s.view;
    fx.UpdateSprite(sprite);
    EXPECT_NEAR(fx.ownSpeed.total, s.total, 1e-6) << s.view;
  }
}

TEST_F(Explosion, EffectValuesPerTimelineState) {
  VQ_ExplosionConstructor e;
  e.colour.value = 0x00336699u;
  e.secondColour.value = 0x00FF0000u;  // blue
  e.spriteCount.value = 1;
  VQ_TextureSet gradient = TextureSet(), noise = TextureSet();
  GivePicture(e.imageLink, gradient, u"gradient.png");
  GivePicture(e.overlayLink, noise, u"noise.png");
  const struct {
    int state;
    float value;
    float phase3, phase1;
  } cases[] = {
      {ZQK_Timing::kOff, 0.0f, 0.0f, 0.0f},
      {ZQK_Timing::kFadingIn, 0.25f, 0.0f, 1.5f},
      {ZQK_Timing::kOn, 1.0f, 0.0f, 0.0f},
      {ZQK_Timing::kFadingOut, 0.25f, 0.75f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Object o(e, Effect5101());
    VQ_ExplosionConstructor& fx = o.fx();
    EXPECT_EQ(fx.gradientTexture.Get(), gradient.frames[0].Get());
    EXPECT_EQ(fx.noiseTexture.Get(), noise.frames[0].Get());
    ASSERT_TRUE(fx.effect);
    fx.effect->SetTechnique("Main");
    GiveTimeline(fx, c.value, c.state);
    fx.viewTotal = 2.25;
    fx.ownSpeed.total = 1.5;
    fx.ownSpeed.last = 2.25;
    fx.UpdateSprite(o.obj.sprites[0]);
    o.obj.WriteQuads(fx);
    light_->drawFlags |= 1;  // inside a light map: the pass keeps its own blending
    device_->GetTrace().Clear();
    o.obj.Draw(light_.get());
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(BlendAtDraws(calls), (std::vector<std::string>{"5) 6)"}));  // SrcAlpha, InvSrcAlpha
    EXPECT_EQ(Matching(calls, "SetTechnique(Main)").size(), 1u);
    for (const gfx::Ptr<gfx::Texture>& t : {gradient.frames[0], noise.frames[0]})
      EXPECT_FALSE(Matching(calls, "#" + std::to_string(t->Serial()) + ")").empty());

    const auto floats = [&](const char* name, uint32_t n) {
      std::vector<float> v(n);
      fx.effect->GetFloatArray(name, v.data(), n);
      return v;
    };
    const float r = 0x99 / 255.0f, g = 0x66 / 255.0f, b = 0x33 / 255.0f;  // red the low byte
    EXPECT_EQ(floats("color1", 3), (std::vector<float>{r, g, b}));
    EXPECT_EQ(floats("color2", 3), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(floats("noise_params", 3),
              (std::vector<float>{fx.noise1.result, fx.noise2.result, fx.noise3.result}));
    EXPECT_FLOAT_EQ(fx.noise1.result, 0.79f);
    EXPECT_EQ(floats("time", 2), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(floats("phase_3rd", 2), (std::vector<float>{c.phase3, 1.0f - c.phase3}));
    EXPECT_EQ(floats("phase_1st", 1), (std::vector<float>{c.phase1}));
    // The first new second: the previous shift is pair 1 (drawn when the object was built),
    // the current one pair 2; after the off state the sequence starts again (previous (0, 0),
    // current pair 1). The drift against direction 0 is -1.5 in x, wrapped to 0.5.
    const std::vector<base::Vec2> pairs = SeededPairs(0, 3);
    const base::Vec2 prev = c.state == ZQK_Timing::kOff ? base::Vec2{0.0f, 0.0f} : pairs[0];
    const base::Vec2 cur = c.state == ZQK_Timing::kOff ? pairs[0] : pairs[1];
    const float dx = c.state == ZQK_Timing::kOff ? 0.0f : 0.5f;
    const std::vector<float> shift = floats("noise_shift", 4);
    EXPECT_FLOAT_EQ(shift[0], prev.x + dx);
    EXPECT_FLOAT_EQ(shift[1], prev.y);
    EXPECT_FLOAT_EQ(shift[2], cur.x + dx);
    EXPECT_FLOAT_EQ(shift[3], cur.y);
    light_->drawFlags = 0;
  }
}

TEST_F(Explosion, DriftStaysInTheUnitSquareAfterLongUptime) {
  VQ_ExplosionConstructor e;
  for (unsigned angle : {0u, 37u, 90u, 200u, 359u}) {
    e.driftDirection.SetValue(angle, nullptr);
    for (double total : {0.0, 0.3, 86400.7, 2.6e6 + 0.1, 1e9}) {
      e.ownSpeed.total = total;
      const base::Vec2 d = e.Drift();
      EXPECT_GE(d.x, 0.0f) << angle << " " << total;
      EXPECT_LT(d.x, 1.0f) << angle << " " << total;
      EXPECT_GE(d.y, 0.0f) << angle << " " << total;
      EXPECT_LT(d.y, 1.0f) << angle << " " << total;
    }
  }
  // The wrap keeps the sub-unit part: -cos(0) x 2.75 is 0.25 past a whole turn.
  e.driftDirection.SetValue(0, nullptr);
  e.ownSpeed.total = 2.75;
  EXPECT_FLOAT_EQ(e.Drift().x, 0.25f);
}

TEST_F(Explosion, WithoutAnEffectNothingIsDrawn) {
  VQ_ExplosionConstructor e;  // an empty link: no effect
  Object o(e);
  EXPECT_FALSE(o.fx().effect);
  o.obj.Update(0.5);
  device_->GetTrace().Clear();
  EXPECT_FALSE(o.fx().PrepareDraw(light_.get(), o.obj));
  o.obj.Draw(light_.get());
  EXPECT_TRUE(Matching(Calls(), "Draw").empty());
  // Without its pictures it still prepares and draws: the gradient's absent colour is clear.
  o.fx().effect = Effect5101();
  ASSERT_TRUE(o.fx().effect);
  EXPECT_FALSE(o.fx().gradientTexture);
  device_->GetTrace().Clear();
  o.obj.Draw(light_.get());
  EXPECT_EQ(Matching(Calls(), "DrawIndexedPrimitive").size(), 1u);
}
