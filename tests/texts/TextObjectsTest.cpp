// The text objects on the single-particle quad: their records (hand-written, written back,
// cut), the passes they draw (shadow, second picture, nothing without a picture or an effect,
// never the light map), the shadow's offset, the scrolling text's extents and its pass through
// the quad per timeline cycle, and the link's hit box.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "gfx/effect/Effect.h"
#include "host/classes/SceneClasses.h"
#include "sprites/text/VQ_StaticText.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;

// ---- records ----

// The static object's record as our writer makes it of a default object: the tail of every
// text record.
Bytes StaticObjectTail() {
  ZQK_StaticObject o;
  return Written(o);
}

Bytes TextFields() {
  const Bytes params = Cat({W("Hello"), W("Arial"), U32(1), I32(-2), I32(3), I32(4), I32(5),
                            I32(6), I32(7), I32(8), U32(9), U32(10), I32(11), I32(12), U32(13)});
  return Cat({params, I32(1), I32(0x00FF0000), U32(50), U32(8), U32(90), I32(0x0000FF00), U32(20),
              I32(0x000000FF), U32(0), U32(14), U32(15)});
}

Bytes StaticTextRecord() { return Cat({Head("VQ_StaticText", 1), TextFields(), StaticObjectTail()}); }
Bytes ScrollingRecord() {
  return Cat({Head("VQ_ScrollingTex", 1), I32(2), StaticTextRecord()});
}
Bytes LinkRecord() { return Cat({Head("VQ_TextLink", 1), U32(7), StaticTextRecord()}); }

void ExpectTextFields(const VQ_StaticText& t) {
  EXPECT_EQ(t.textParams.text.value, u"Hello");
  EXPECT_EQ(t.textParams.s1.value, -2);
  EXPECT_EQ(t.textParams.u12.value, 13u);
  EXPECT_EQ(t.shadowOn.value, 1);
  EXPECT_EQ(t.shadow.color.value, 0x00FF0000u);
  EXPECT_EQ(t.shadow.alpha.result, 127);  // 255 - 2.55 x 50, the byte
  EXPECT_EQ(t.shadowDistance.value, 8u);
  EXPECT_NEAR(t.shadowDirection.direction.x, 0.0f, 1e-6);  // 90 degrees
  EXPECT_NEAR(t.shadowDirection.direction.y, 1.0f, 1e-6);
  EXPECT_EQ(t.secondColor.color.value, 0x0000FF00u);
  EXPECT_EQ(t.thirdColor.alpha.result, 255);
  EXPECT_EQ(t.value2.value, 15u);
}

TEST(TextRecords, EachClassReadsItsFieldsAndWritesTheSameBytes) {
  const auto s = ReadRecord<VQ_StaticText>(StaticTextRecord());
  ExpectTextFields(*s);
  EXPECT_EQ(Written(*s), StaticTextRecord());
  const auto scroll = ReadRecord<VQ_ScrollingTex>(ScrollingRecord());
  ExpectTextFields(*scroll);
  EXPECT_EQ(scroll->direction.value, VQ_ScrollingTex::kLeft);
  EXPECT_EQ(Written(*scroll), ScrollingRecord());
  const auto link = ReadRecord<VQ_TextLink>(LinkRecord());
  ExpectTextFields(*link);
  EXPECT_EQ(link->linkValue.value, 7u);
  EXPECT_EQ(Written(*link), LinkRecord());
}

TEST(TextRecords, ACutInTheOwnFieldsIsAnError) {
  const Bytes record = ScrollingRecord();
  const size_t own = record.size() - StaticObjectTail().size();
  for (size_t keep = Head("VQ_ScrollingTex", 1).size(); keep < own; keep += 5) {
    const Bytes cut(record.begin(), record.begin() + static_cast<long>(keep));
    EXPECT_THROW(ReadRecord<VQ_ScrollingTex>(cut), VQ_Error) << keep;
  }
}

// ---- on the recording device ----

// A light that counts its light-map switches.
class CountingLight : public VQ_2D_Light {
 public:
  void SwitchLightMap(int& remaining, bool) override {
    ++switches;
    --remaining;
  }
  int switches = 0;
};

template <class T>
struct Running {
  explicit Running(const T& source)
      : mech(std::make_unique<ZQK_ParticleSystemMech>(source.Clone())) {}
  T& object() { return *static_cast<T*>(mech->system); }
  std::unique_ptr<ZQK_ParticleSystemMech> mech;
};

class TextNull : public NullScene {
 protected:
  void SetUp() override {
    NullScene::SetUp();
    RegisterAllSceneClasses();
    context_.sceneWidth = 64;
    context_.sceneHeight = 48;
  }
  // Our library's first particle shape (64 x 64) as the text's picture; `pictures` links.
  static void Pictures(VQ_StaticText& t, int pictures = 1) {
    VQ_NamedFileLinkData data;
    for (int i = 0; i < pictures; ++i) data.links.push_back(VQ_ImageFileLink(2022, kLibraryFileName));
    t.appearance.textureLink.Assign(data);
  }
  // The techniques a frame's render begins, in order.
  template <class T>
  std::vector<std::string> Techniques(Running<T>& r) {
    device_->GetTrace().Clear();
    CountingLight light;
    int counter = 1;
    r.mech->Render(&light, &counter);
    EXPECT_EQ(light.switches, 0);
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
      const size_t at = c.find(" Begin(");
      if (at != std::string::npos) out.push_back(c.substr(at + 7, c.find(')', at) - at - 7));
    }
    return out;
  }
};

TEST_F(TextNull, PassesFollowTheShadowAndTheSecondPicture) {
  using List = std::vector<std::string>;
  VQ_StaticText t;
  t.quad.SetFromSize(32, 16, {32, 24, 0});
  Pictures(t);
  t.appearance.glowMode.value = 2;  // a text never takes the light map, glow or not
  {
    Running<VQ_StaticText> r(t);
    EXPECT_EQ(r.object().appearance.effectLink.ResourceId(), 198);  // whatever the record held
    EXPECT_EQ(Techniques(r), (List{"Main"}));
    EXPECT_EQ(r.mech->DrawsToLightMap(), 0);
  }
  t.shadowOn.value = 1;
  {
    Running<VQ_StaticText> r(t);
    EXPECT_EQ(Techniques(r), (List{"Shadow", "Main"}));
    float shift[2] = {1, 1};
    r.object().appearance.effect->GetFloatArray("Shift", shift, 2);
    EXPECT_EQ(shift[0], 0.0f);  // "Main" last, unshifted
    EXPECT_EQ(shift[1], 0.0f);
  }
  Pictures(t, 2);
  {
    Running<VQ_StaticText> r(t);
    EXPECT_EQ(Techniques(r), (List{"Main", "Shadow", "Main"}));
  }
  VQ_StaticText none = t;
  none.appearance.textureLink.Assign(VQ_NamedFileLinkData{});
  {
    Running<VQ_StaticText> r(none);
    EXPECT_TRUE(Techniques(r).empty());  // no picture: nothing, not a shift by 1/0
    EXPECT_EQ(r.object().ShadowShift().x, 0.0f);
  }
}

TEST_F(TextNull, TheShadowMovesByItsDistanceOverTheTextureSize) {
  const struct {
    unsigned angle, distance;
    float x, y;
  } cases[] = {{0, 8, 8.0f / 64, 0}, {90, 8, 0, -8.0f / 64}, {180, 4, -4.0f / 64, 0},
               {45, 0, 0, 0}};
  for (const auto& c : cases) {
    VQ_StaticText t;
    Pictures(t);
    t.shadowOn.value = 1;
    t.shadowDistance.value = c.distance;
    t.shadowDirection.SetValue(c.angle);
    Running<VQ_StaticText> r(t);
    const base::Vec2 s = r.object().ShadowShift();
    EXPECT_NEAR(s.x, c.x, 1e-6) << c.angle;
    EXPECT_NEAR(s.y, c.y, 1e-6) << c.angle;
  }
}

TEST_F(TextNull, ScrollingExtentsKeepThePictureScale) {
  VQ_ScrollingTex t;
  Pictures(t);
  t.quad.SetFromSize(64, 128, {32, 64, 0});  // twice the picture's height
  Running<VQ_ScrollingTex> r(t);
  const DX_V::PCT* v = r.mech->LockQuads(0, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v[0].v, 2.0f);
  EXPECT_FLOAT_EQ(v[2].u, 1.0f);
  r.mech->UnlockLayer(0);
  EXPECT_FLOAT_EQ(r.object().startOffset, 2.0f);
}

TEST_F(TextNull, AScrollingTextPassesThroughOncePerCycle) {
  // The picture fills the quad (extent 1): over a 2 s cycle the offset runs from 1 to -1
  // upwards, from -1 to 1 downwards; without cycles it stays where a pass starts.
  const struct {
    int direction;
    float cycle;
    float at0, at1;
  } cases[] = {{VQ_ScrollingTex::kUp, 2, 1, 0},     {VQ_ScrollingTex::kDown, 2, -1, 0},
               {VQ_ScrollingTex::kLeft, 2, 1, 0},   {VQ_ScrollingTex::kRight, 2, -1, 0},
               {VQ_ScrollingTex::kUp, 0, 1, 1}};
  for (const auto& c : cases) {
    VQ_ScrollingTex t;
    Pictures(t);
    t.quad.SetFromSize(64, 64, {32, 32, 0});
    t.direction.value = c.direction;
    Running<VQ_ScrollingTex> r(t);
    GiveTimeline(r.object(), 1.0f, ZQK_Timing::kOn, 1, c.cycle);
    r.object().Reset();
    EXPECT_FLOAT_EQ(r.object().scrollOffset, c.at0) << c.direction;
    for (double time = 0.0; time <= 1.0 + 1e-9; time += 0.1) r.object().Update(time);
    EXPECT_NEAR(r.object().scrollOffset, c.at1, 1e-4) << c.direction << " " << c.cycle;
  }
}

TEST_F(TextNull, TheLinkHitsItsBoxWhileItsTimelineIsOn) {
  VQ_TextLink t;
  t.quad.SetFromSize(20, 10, {30, 20, 0});  // x 20..40, y 15..25
  Running<VQ_TextLink> r(t);
  context_.SetViewRect({0, 0, 64, 48}, {0, 0, 64, 48}, 1);  // target pixels are scene units
  static int cursors = 0;
  SetHandCursorHook([] { ++cursors; });
  const struct {
    int x, y;
    bool hit;
  } points[] = {{20, 15, true}, {40, 25, true}, {30, 20, true}, {19, 20, false}, {30, 26, false}};
  for (const auto& p : points) {
    EXPECT_EQ(r.object().OnMouseMove(p.x, p.y), p.hit ? 1 : 0) << p.x << "," << p.y;
    EXPECT_EQ(r.object().OnMouseClick(p.x, p.y), p.hit ? 1 : 0) << p.x << "," << p.y;
  }
  EXPECT_EQ(cursors, 3);
  GiveTimeline(r.object(), 0.0f, ZQK_Timing::kOff);
  EXPECT_EQ(r.object().OnMouseMove(30, 20), 0);
  EXPECT_EQ(r.object().OnMouseClick(100, 100), 1);
  SetHandCursorHook(nullptr);
}

}  // namespace
