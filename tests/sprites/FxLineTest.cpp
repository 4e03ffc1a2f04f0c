// The FX line: the records of the discharge (inside the glow and FX levels) and of the
// positioned FX base, the discharge's bolt paths and morph, its pictures, and the glow and FX
// render objects' passes on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/Random.h"
#include "gfx/effect/Effect.h"
#include "scene/registry/Registries.h"
#include "sprites/SpritesClasses.h"
#include "sprites/fx/VQ_BaseFXCtrl.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"
#include "sprites/fx/VQ_FXObj.h"
#include "sprites/fx/VQ_GlowingObj.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// A positioned FX effect made concrete: PrepareDraw answers what the test says.
class TestFx : public VQ_StatBaseFXCtrl {
 public:
  VQ_ParticleSystemCtrl* Clone() const override { return new TestFx(*this); }
  bool PrepareDraw(VQ_2D_Light*, ParticleGeomArray&) override {
    ++prepared;
    return answer;
  }
  bool answer = true;
  int prepared = 0;
};

Bytes SpriteTail() {
  TestSprites fx;
  return Written(fx);
}

Bytes FxRecord() {
  return Cat({Head("VQ_FXParticleSystemCtrl", 1), W("Ulbrame.dll"), U64(97), SpriteTail()});
}

Bytes DischargeRecord() {
  return Cat({Head("VQ_DischargeFXConstructor", 1), F32(100), F32(100), F32(0), F32(500),
              F32(100), F32(0), U32(30), I32(0), U32(60), U32(80),
              Head("VQ_GlowEffectCtrl", 1), I32(0x00112233), U32(40), FxRecord()});
}

Bytes StatRecord(int version) {
  Bytes b = Cat({Head("VQ_StatBaseFXCtrl", version), F32(10), F32(20), F32(3)});
  if (version >= 2) b = Cat({b, U32(64), U32(128)});
  return Cat({b, Head("VQ_BaseFXCtrl", 1), FxRecord()});
}

std::vector<uint8_t> Effect97Bytes() {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/resources/library/effects/glow97.fx",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FxLine : public SpriteScene {
 protected:
  VQ_DischargeFXConstructor Discharge(unsigned count) {
    VQ_DischargeFXConstructor d;
    d.spriteCount.value = count;
    d.startPoint.value = {100.0f, 100.0f, 0.0f};
    d.endPoint.value = {500.0f, 100.0f, 0.0f};
    return d;
  }
  VQ_Effect Effect97() {
    const std::vector<uint8_t> bytes = Effect97Bytes();
    return gfx::Effect::Create(*device_, bytes, "glow97");
  }
  // The end of a segment along its direction.
  static base::Vec3 End(const VQ_BoltSegment& s) {
    return s.midpoint + s.direction * (0.5f * s.length);
  }
};

}  // namespace

TEST_F(FxLine, DischargeRecordInsideGlowAndFxRoundTrips) {
  SetSceneSize(0, 0);
  const Bytes bytes = DischargeRecord();
  auto d = ReadRecord<VQ_DischargeFXConstructor>(bytes);
  EXPECT_EQ(d->endPoint.value.x, 500.0f);
  EXPECT_FLOAT_EQ(d->jitter.result, 0.3f);
  EXPECT_EQ(d->pictureChoice.value, 0);
  EXPECT_FLOAT_EQ(d->flickerPeriod.result, 0.04f);
  EXPECT_FLOAT_EQ(d->morphRate.result, 8.0f);
  EXPECT_EQ(d->glowColour.value, 0x00112233u);
  EXPECT_FLOAT_EQ(d->glowStrength.result, 0.4f);
  EXPECT_EQ(d->effectLink.ResourceId(), 97);
  EXPECT_EQ(Written(*d), bytes);
  // The registry reaches it by name; the bases are not registered.
  RegisterSpritesClasses();
  EXPECT_NE(SceneObjectRegistry().Find(u"VQ_DischargeFXConstructor"), nullptr);
  EXPECT_EQ(SceneObjectRegistry().Find(u"VQ_GlowEffectCtrl"), nullptr);
}

TEST_F(FxLine, DischargeDefaults) {
  VQ_DischargeFXConstructor d;
  EXPECT_EQ(d.effectLink.ResourceId(), 97);
  EXPECT_EQ(d.effectLink.GetPath(), u"Ulbrame.dll");
  EXPECT_EQ(d.size.value, 50u);
  EXPECT_EQ(d.blendMode.value, 1);
  EXPECT_EQ(d.colour.value, 0x00FFFFCCu);
  EXPECT_EQ(d.glowColour.value, 0x00FF9900u);
  EXPECT_FLOAT_EQ(d.jitter.result, 0.5f);
  EXPECT_FLOAT_EQ(d.flickerPeriod.result, 0.0f);
  EXPECT_FLOAT_EQ(d.morphRate.result, 5.0f);
  EXPECT_FLOAT_EQ(d.glowStrength.result, 1.0f);
}

TEST_F(FxLine, StatBaseRecordVersions) {
  SetSceneSize(0, 0);
  const Bytes v2 = StatRecord(2);
  auto fx = ReadRecord<TestFx>(v2);
  EXPECT_EQ(fx->position.value.y, 20.0f);
  EXPECT_EQ(fx->height.value, 64u);
  EXPECT_EQ(fx->width.value, 128u);
  EXPECT_EQ(fx->effectLink.ResourceId(), 97);
  EXPECT_EQ(Written(*fx), v2);
  auto v1 = ReadRecord<TestFx>(StatRecord(1));
  EXPECT_EQ(v1->position.value.z, 3.0f);
  EXPECT_EQ(v1->height.value, 0u);
  EXPECT_EQ(v1->width.value, 0u);
  // Unlike the others, this reader checks neither head of the two levels below.
  Bytes renamed = StatRecord(2);
  const Bytes odd = W("VQ_Other_Name");
  const Bytes expected = W("VQ_BaseFXCtrl");
  auto at = std::search(renamed.begin(), renamed.end(), expected.begin(), expected.end());
  ASSERT_NE(at, renamed.end());
  renamed.erase(at, at + static_cast<long>(expected.size()));
  renamed.insert(at, odd.begin(), odd.end());
  EXPECT_EQ(ReadRecord<TestFx>(renamed)->width.value, 128u);
  // A new one stands at the scene centre.
  SetSceneSize(800, 600);
  TestFx centred;
  EXPECT_EQ(centred.position.value.x, 400.0f);
  EXPECT_EQ(centred.position.value.y, 300.0f);
}

TEST_F(FxLine, BoltPathsWalkToTheEnd) {
  base::SRand(5);
  VQ_DischargeFXConstructor one = Discharge(1);
  std::vector<VQ_BoltSegment> path(1);
  one.BuildBoltPath(path);
  EXPECT_FLOAT_EQ(path[0].length, 400.0f);
  EXPECT_FLOAT_EQ(path[0].direction.x, 1.0f);
  EXPECT_FLOAT_EQ(path[0].midpoint.x, 300.0f);
  EXPECT_FLOAT_EQ(path[0].side.y, -1.0f);

  VQ_DischargeFXConstructor five = Discharge(5);
  path.assign(5, VQ_BoltSegment{});
  five.BuildBoltPath(path);
  for (const VQ_BoltSegment& s : path) {
    EXPECT_NEAR(s.length, 80.0f, 30.0f);
    EXPECT_NEAR(base::Vec3Length(s.direction), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(End(path[4]).x, 500.0f, 1e-3f);
  EXPECT_NEAR(End(path[4]).y, 100.0f, 1e-3f);
  for (int i = 0; i < 4; ++i) {
    const base::Vec3 gap = End(path[i]) - (path[i + 1].midpoint - path[i + 1].direction *
                                                                        (0.5f * path[i + 1].length));
    EXPECT_NEAR(base::Vec3Length(gap), 0.0f, 1e-3f) << i;  // segments join
  }

  // Start = end: finite, along x, the side by the side rule.
  VQ_DischargeFXConstructor point = Discharge(3);
  point.endPoint.value = point.startPoint.value;
  path.assign(3, VQ_BoltSegment{});
  point.BuildBoltPath(path);
  for (const VQ_BoltSegment& s : path) {
    EXPECT_EQ(s.direction.x, 1.0f);
    EXPECT_EQ(s.side.y, -1.0f);
    EXPECT_EQ(s.length, 0.0f);
    EXPECT_EQ(s.midpoint.x, 100.0f);
  }
}

TEST_F(FxLine, SegmentsMorphAndShowTheirCaps) {
  VQ_DischargeFXConstructor d = Discharge(3);
  d.morphRate.SetValue(50, nullptr);  // 5 per second
  VQ_GlowingObj object(static_cast<VQ_GlowEffectCtrl*>(d.Clone()));
  auto& fx = *static_cast<VQ_DischargeFXConstructor*>(object.Effect());
  ASSERT_EQ(fx.currentPath.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    fx.previousPath[i].midpoint = {0.0f, 0.0f, 0.0f};
    fx.currentPath[i].midpoint = {100.0f, 40.0f, 0.0f};
  }
  // 0.1 s after a new path: f = 0.5, and the next path is not built yet.
  fx.viewTotal = 0.1;
  fx.lastTime = 0.1;
  fx.UpdateGlow();
  for (VQ_Sprite& s : object.sprites) fx.UpdateSprite(s);
  EXPECT_FLOAT_EQ(object.sprites[0].position.x, 50.0f);
  EXPECT_FLOAT_EQ(object.sprites[2].position.y, 20.0f);
  EXPECT_FLOAT_EQ(object.sprites[0].halfHeight, 25.0f);
  const float u[3][2] = {{0.0f, 0.805f}, {0.195f, 0.805f}, {0.195f, 1.0f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(object.sprites[i].u0, u[i][0]) << i;
    EXPECT_FLOAT_EQ(object.sprites[i].u1, u[i][1]) << i;
    const float v0 = object.sprites[i].v0, v1 = object.sprites[i].v1;
    EXPECT_FLOAT_EQ(std::fabs(v1 - v0), 0.5f);  // one half of the picture
    EXPECT_TRUE(v0 == 0.5f || v1 == 0.5f);
  }
  // f is not bounded: a rate above 10 per second passes beyond the new path.
  fx.morphRate.SetValue(200, nullptr);
  fx.UpdateGlow();
  fx.UpdateSprite(object.sprites[0]);
  EXPECT_FLOAT_EQ(object.sprites[0].position.x, 200.0f);
  // Past 0.1 s a new path replaces the current one, which becomes the previous.
  const std::vector<VQ_BoltSegment> before = fx.currentPath;
  fx.viewTotal = 0.25;
  fx.UpdateGlow();
  EXPECT_EQ(fx.regenerationTime, 0.25);
  EXPECT_EQ(fx.previousPath[1].midpoint.x, before[1].midpoint.x);
  EXPECT_NE(fx.currentPath[1].midpoint.x, 100.0f);
  fx.Reset();
  EXPECT_EQ(fx.regenerationTime, 0.0);
  EXPECT_EQ(fx.viewTotal, 0.0);
}

TEST_F(FxLine, PictureChoiceNamesTheLibraryPicture) {
  for (int choice : {0, 1, 7}) {
    VQ_DischargeFXConstructor d = Discharge(2);
    d.pictureChoice.value = choice;
    VQ_GlowingObj object(static_cast<VQ_GlowEffectCtrl*>(d.Clone()));
    EXPECT_EQ(object.Effect()->imageLink.ResourceId(), choice == 0 ? 98 : 95) << choice;
    EXPECT_EQ(object.Effect()->imageLink.GetPath(), u"Ulbrame.dll");
  }
}

TEST_F(FxLine, CountsPastTheIndexRangeBoundThePath) {
  VQ_DischargeFXConstructor d = Discharge(4294967295u);
  VQ_Sprite sprite;
  d.InitSprite(sprite);
  EXPECT_EQ(d.currentPath.size(), VQ_BaseSpriteProp::kMaxSprites);
  EXPECT_EQ(d.previousPath.size(), VQ_BaseSpriteProp::kMaxSprites);
  EXPECT_NEAR(End(d.currentPath.back()).x, 500.0f, 0.05f);
  d.UpdateGlow();
  d.segmentIndex = static_cast<int32_t>(VQ_BaseSpriteProp::kMaxSprites - 1);
  d.UpdateSprite(sprite);
  EXPECT_FLOAT_EQ(sprite.u1, 1.0f);  // the last drawn segment shows the end cap
}

namespace {

// Techniques set, in order, and the blend factors in force at each draw.
struct PassTrace {
  std::vector<std::string> techniques;
  std::vector<std::string> draws;  // "src dest" per draw
  int clears = 0;
};

PassTrace Trace(const std::vector<std::string>& calls) {
  PassTrace t;
  std::string src = "?", dest = "?";
  for (const std::string& c : calls) {
    if (c.rfind("SetRenderState(SrcBlend, ", 0) == 0) src = c.substr(25);
    if (c.rfind("SetRenderState(DestBlend, ", 0) == 0) dest = c.substr(26);
    if (const size_t at = c.find("SetTechnique("); at != std::string::npos)
      t.techniques.push_back(c.substr(at + 13, c.find(')', at) - at - 13));
    t.clears += c.rfind("Clear(0, 0x1, 0x0,", 0) == 0;
    if (c.rfind("DrawIndexedPrimitive", 0) == 0 || c.rfind("DrawPrimitive(", 0) == 0)
      t.draws.push_back(src + " " + dest);
  }
  return t;
}

}  // namespace

TEST_F(FxLine, GlowPassesInOrder) {
  for (int blend : {0, 1}) {
    SCOPED_TRACE(blend);
    VQ_DischargeFXConstructor d = Discharge(3);
    d.blendMode.value = blend;
    VQ_GlowingObj object(static_cast<VQ_GlowEffectCtrl*>(d.Clone()));
    ASSERT_NE(object.GlowTarget(), nullptr);
    object.Effect()->effect = Effect97();
    ASSERT_TRUE(object.Effect()->effect);
    EXPECT_EQ(object.DrawsToLightMap(), 1);
    object.visible = false;
    EXPECT_EQ(object.DrawsToLightMap(), 0);
    object.visible = true;
    GiveTimeline(*object.Effect(), 0.5f);
    object.Update(0.05);
    light_->drawFlags |= 1;  // switched into the light map for this object, replacing
    device_->GetTrace().Clear();
    object.Draw(light_.get());
    const PassTrace t = Trace(Calls());
    EXPECT_EQ(t.techniques, (std::vector<std::string>{"Blend_Max",
                                                       blend == 1 ? "Blend_Screen" : "Blend_Normal",
                                                       "Common"}));
    EXPECT_EQ(t.clears, 1);
    // Max into the glow target, the replacing composite, then the sprites added: the effect's
    // own blending inside the light map, not the composite's One/Zero.
    ASSERT_EQ(t.draws.size(), 3u) << ::testing::PrintToString(Calls());
    EXPECT_EQ(t.draws[0], "2) 2)");
    EXPECT_EQ(t.draws[1], "2) 1)");
    EXPECT_EQ(t.draws[2], "5) 2)");
    float color[4] = {};
    object.Effect()->effect->GetFloatArray("BlendColor", color, 4);
    EXPECT_FLOAT_EQ(color[0], 0.0f);  // glow colour 0xFF9900: red 0
    EXPECT_FLOAT_EQ(color[1], 153.0f / 255.0f);
    EXPECT_FLOAT_EQ(color[2], 1.0f);
    EXPECT_FLOAT_EQ(color[3], 0.5f);  // strength 1 x timeline 0.5
    EXPECT_TRUE(GetViewQuadStack().empty());
  }
}

TEST_F(FxLine, GlowWithoutAnEffectKeepsThePictureAndDrawsPlainSprites) {
  VQ_DischargeFXConstructor d = Discharge(3);
  VQ_GlowingObj object(static_cast<VQ_GlowEffectCtrl*>(d.Clone()));
  object.Effect()->effect.Reset();
  object.Effect()->spriteTexture =
      device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  object.Update(0.05);
  light_->drawFlags |= 1;
  light_->targetTexture =
      device_->CreateTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  device_->GetTrace().Clear();
  object.Draw(light_.get());
  const PassTrace t = Trace(Calls());
  EXPECT_TRUE(t.techniques.empty());
  // The picture so far replaces the clear light map, then the sprites add to it.
  ASSERT_EQ(t.draws.size(), 2u) << ::testing::PrintToString(Calls());
  EXPECT_EQ(t.draws[0], "2) 1)");
  EXPECT_EQ(t.draws[1], "5) 2)");
}

TEST_F(FxLine, FxObjectDrawsWhenItsEffectAgrees) {
  TestFx fx;
  fx.spriteCount.value = 2;
  VQ_FXObj object(static_cast<VQ_BaseFXCtrl*>(fx.Clone()));
  auto& clone = *static_cast<TestFx*>(object.Effect());
  clone.effect = Effect97();
  clone.effect->SetTechnique("Common");
  object.Update(0.1);
  EXPECT_EQ(clone.viewTotal, 0.1f);
  light_->drawFlags |= 1;
  device_->GetTrace().Clear();
  object.Draw(light_.get());
  const PassTrace t = Trace(Calls());
  EXPECT_EQ(clone.prepared, 1);
  ASSERT_EQ(t.draws.size(), 1u);
  EXPECT_EQ(t.draws[0], "5) 2)");  // kept inside a light map
  clone.answer = false;
  device_->GetTrace().Clear();
  object.Draw(light_.get());
  EXPECT_TRUE(Trace(Calls()).draws.empty());
}
