// The text sprites: their records at every version (hand-written, the newest written back), the
// old records' fixed timing, keys that find or miss their picture, the sprite's place, size,
// colour and tiling, the scroll offsets, the draw (states left set, nothing without a picture)
// and the link's hit box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "host/classes/SceneClasses.h"
#include "scene/timing/TimeLines.h"
#include "sprites/fx/VQ_FXObj.h"
#include "sprites/text/VQ_StaticTextConstructor.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;

const char kKey[] = "{0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9}";

// The "VQ_StatBaseFXCtrl" record our writer makes of a default text: every record's tail.
Bytes FxTail() {
  VQ_StaticTextConstructor t;
  const Bytes all = Written(t);
  const Bytes head = Head("VQ_StatBaseFXCtrl", 2);
  const auto at = std::search(all.begin(), all.end(), head.begin(), head.end());
  return Bytes(at, all.end());
}

Bytes StaticFields(int version) {
  Bytes b = Cat({I32(3), I32(-4), W("Hi"), I32(40), U32(400), I32(1), W("Arial")});
  if (version < 2) b = Cat({b, U32(500), U32(500), U32(3000), U32(2000)});
  if (version >= 3) b = Cat({b, W(kKey), W("text"), Bytes{2}});
  return b;
}

Bytes StaticRecord(int version) {
  return Cat({Head("VQ_StaticTextConstructor", version), StaticFields(version), FxTail()});
}

TEST(TextSpriteRecords, EveryVersionReadsAndTheNewestIsWrittenBack) {
  for (int v : {0, 1, 2, 3}) {
    const auto t = ReadRecord<VQ_StaticTextConstructor>(StaticRecord(v));
    EXPECT_EQ(t->setting2.value, -4) << v;
    EXPECT_EQ(t->text.value, u"Hi") << v;
    EXPECT_EQ(t->font.value.size, 40) << v;
    EXPECT_EQ(t->font.value.italic, 1) << v;
    if (v >= 3) {
      EXPECT_EQ(base::ToUtf8(base::GuidToString(t->key.id)), kKey) << v;
      EXPECT_EQ(t->key.name, u"text") << v;
      EXPECT_EQ(t->key.flag, 2) << v;
    } else {
      EXPECT_FALSE(t->key.id.IsZero()) << v;  // the constructor's fresh key
    }
  }
  const auto t = ReadRecord<VQ_StaticTextConstructor>(StaticRecord(3));
  EXPECT_EQ(Written(*t), StaticRecord(3));

  const Bytes scrolling = Cat({Head("VQ_ScrollingTextConstructor", 2), U32(4), I32(2), F32(25),
                               F32(100), StaticRecord(3)});
  const auto s = ReadRecord<VQ_ScrollingTextConstructor>(scrolling);
  EXPECT_EQ(s->period.value, 4u);
  EXPECT_EQ(s->direction.value, VQ_ScrollingTextConstructor::kUp);
  EXPECT_EQ(s->tileHeight, 25.0f);  // height before width
  EXPECT_EQ(s->tileWidth, 100.0f);
  EXPECT_EQ(Written(*s), scrolling);
  const auto old = ReadRecord<VQ_ScrollingTextConstructor>(
      Cat({Head("VQ_ScrollingTextConstructor", 1), U32(4), I32(2), StaticRecord(3)}));
  EXPECT_EQ(old->tileWidth, 0.0f);

  const Bytes link = Cat({Head("VQ_TextLinkConstructor", 1), U32(9), StaticRecord(3)});
  const auto l = ReadRecord<VQ_TextLinkConstructor>(link);
  EXPECT_EQ(l->linkValue.value, 9u);
  EXPECT_EQ(Written(*l), link);
}

TEST(TextSpriteRecords, OldRecordsGetTheirFixedTimingWhenTheyHaveAnOnTime) {
  const auto t = ReadRecord<VQ_StaticTextConstructor>(StaticRecord(1));
  const auto* random = dynamic_cast<const ZQK_RandomTimeLine*>(t->timing.Current());
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->times.fadeIn.value, 50u);
  EXPECT_EQ(random->times.fadeOut.value, 50u);
  EXPECT_EQ(random->times.onRange.min.value, 300u);
  EXPECT_EQ(random->times.onRange.max.value, 300u);
  EXPECT_EQ(random->times.waitRange.min.value, 200u);
  EXPECT_EQ(random->times.waitRange.max.value, 200u);
  EXPECT_EQ(t->timing.TypeIndex(), 0);  // the type index does not change

  Bytes none = StaticRecord(1);
  const Bytes on = U32(3000), zero = U32(0);
  std::copy(zero.begin(), zero.end(), std::search(none.begin(), none.end(), on.begin(), on.end()));
  const auto plain = ReadRecord<VQ_StaticTextConstructor>(none);
  EXPECT_EQ(dynamic_cast<const ZQK_RandomTimeLine*>(plain->timing.Current()), nullptr);
}

TEST(TextSpriteRecords, BadKeysAndCutsEndAsTheyShould) {
  Bytes bad = Cat({Head("VQ_StaticTextConstructor", 3), I32(0), I32(0), W(""), I32(32),
                   U32(700), I32(0), W("Arial"), W("not a guid"), W(""), Bytes{1}, FxTail()});
  EXPECT_TRUE(ReadRecord<VQ_StaticTextConstructor>(bad)->key.id.IsZero());
  const Bytes record = StaticRecord(3);
  for (size_t keep = Head("VQ_StaticTextConstructor", 3).size(); keep < record.size() - FxTail().size();
       keep += 7) {
    const Bytes cut(record.begin(), record.begin() + static_cast<long>(keep));
    EXPECT_THROW(ReadRecord<VQ_StaticTextConstructor>(cut), VQ_Error) << keep;
  }
}

// ---- on the recording device ----

class TextSpriteNull : public NullScene {
 protected:
  void SetUp() override {
    NullScene::SetUp();
    RegisterAllSceneClasses();
  }
  // A render object around a clone; its picture stored under the key first when `withPicture`.
  std::unique_ptr<VQ_FXObj> Run(VQ_StaticTextConstructor& t, bool withPicture) {
    if (withPicture) manager_.GetTables().targetTextures[t.key] = TextureSet(8, 8).frames[0];
    return std::unique_ptr<VQ_FXObj>(static_cast<VQ_FXObj*>(t.CreateRenderObject()));
  }
  static VQ_StaticTextConstructor& Of(VQ_FXObj& o) {
    return *static_cast<VQ_StaticTextConstructor*>(o.Effect());
  }
  std::vector<std::string> Begins() {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
      if (c.find(" Begin(") != std::string::npos) out.push_back(c.substr(c.find(" Begin(") + 7));
    return out;
  }
};

TEST_F(TextSpriteNull, TheSpriteSitsAtThePositionWithTheObjectsSize) {
  VQ_StaticTextConstructor t;
  t.position.value = {40, 30, 0};
  t.width.value = 400;
  t.height.value = 50;
  auto o = Run(t, true);
  o->Update(0.1);
  ASSERT_EQ(o->sprites.size(), 1u);
  const VQ_Sprite& s = o->sprites[0];
  EXPECT_EQ(s.position.x, 40.0f);
  EXPECT_EQ(s.halfWidth, 200.0f);
  EXPECT_EQ(s.halfHeight, 25.0f);
  EXPECT_EQ(s.color & 0x00FFFFFFu, 0x00FF0000u);  // red, as ARGB
}

TEST_F(TextSpriteNull, ScrollingTilesAndOffsets) {
  const struct {
    float tileWidth, tileHeight, u1, v1;
  } tiles[] = {{100, 25, 4, 2}, {0, 0, 1, 1}};
  for (const auto& c : tiles) {
    VQ_ScrollingTextConstructor t;
    t.width.value = 400;
    t.height.value = 50;
    t.tileWidth = c.tileWidth;
    t.tileHeight = c.tileHeight;
    auto o = Run(t, true);
    o->Update(0.1);
    EXPECT_FLOAT_EQ(o->sprites[0].u1, c.u1) << c.tileWidth;
    EXPECT_FLOAT_EQ(o->sprites[0].v1, c.v1) << c.tileHeight;
  }
  // The offsets move by view step / period and keep only their fraction; period 0 stands still.
  for (unsigned period : {2u, 0u}) {
    VQ_ScrollingTextConstructor t;
    t.period.value = period;
    t.direction.value = VQ_ScrollingTextConstructor::kRight;
    auto o = Run(t, true);
    auto& s = static_cast<VQ_ScrollingTextConstructor&>(Of(*o));
    float view = 0.0f;
    for (double time = 0.0; time < 3.0; time += 0.1) {
      o->Update(time);
      view += s.viewStep;
    }
    const float expected = period == 0 ? 0.0f : -view / period - std::floor(-view / period);
    EXPECT_NEAR(s.offsetX, expected, 1e-4) << period;
    EXPECT_GE(s.offsetX, 0.0f);
    EXPECT_LT(s.offsetX, 1.0f);
    EXPECT_EQ(s.Shift().y, 0.0f);
  }
}

TEST_F(TextSpriteNull, TheDrawLeavesItsStatesAndNeedsAPicture) {
  VQ_StaticTextConstructor t;
  t.width.value = 32;
  t.height.value = 16;
  t.effectLink = VQ_HLSLEffectFile(VQ_StaticTextConstructor::kTextSpriteEffectId, kLibraryFileName);
  auto with = Run(t, true);
  with->Update(0.1);
  device_->GetTrace().Clear();
  with->Draw(light_.get());
  const auto begins = Begins();
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0].rfind("CommonVretexColor", 0), 0u) << begins[0];
  EXPECT_EQ(Dev().State().Tss(0, gfx::TextureStageState::ColorOp),
            static_cast<uint32_t>(gfx::TextureOp::Modulate));
  EXPECT_EQ(Dev().State().Tss(0, gfx::TextureStageState::ColorArg2), gfx::kTaDiffuse);

  VQ_StaticTextConstructor missing = t;
  missing.key.id = base::NewGuid();  // the document holds no picture under it
  auto without = Run(missing, false);
  without->Update(0.1);
  device_->GetTrace().Clear();
  without->Draw(light_.get());
  EXPECT_TRUE(Begins().empty());  // not an opaque box
}

TEST_F(TextSpriteNull, TheLinkHitsItsBoxWhileItsTimelineIsOn) {
  VQ_TextLinkConstructor t;
  t.position.value = {32, 24, 0};
  t.width.value = 21;  // half: 10
  t.height.value = 10;
  auto o = Run(t, true);
  auto& link = static_cast<VQ_TextLinkConstructor&>(Of(*o));
  // A scene frame of 64 x 48 shown one to one: points map onto themselves.
  VQ_SceneFrame& frame = manager_.SceneFrame();
  frame.xScale = frame.yScale = 1.0f;
  frame.width = 64;
  frame.height = 48;
  frame.quad.corners[0] = {0.0f, 48.0f, 1.0f, 0.0f, 1.0f};
  frame.quad.corners[1] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  frame.quad.corners[2] = {64.0f, 48.0f, 1.0f, 1.0f, 1.0f};
  frame.quad.corners[3] = {64.0f, 0.0f, 1.0f, 1.0f, 0.0f};
  const struct {
    float x, y;
    bool hit;
  } points[] = {{22, 19, true}, {42, 29, true}, {21, 24, false}, {32, 30, false}};
  for (const auto& p : points) {
    EXPECT_EQ(link.HitTest(p.x, p.y), p.hit) << p.x << "," << p.y;
  }
  GiveTimeline(link, 0.0f, ZQK_Timing::kOff);
  EXPECT_EQ(link.OnMouseMove(32, 24), 0);
  EXPECT_EQ(link.OnMouseClick(0, 0), 1);
}

}  // namespace
