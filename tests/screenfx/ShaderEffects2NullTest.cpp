// The direction-, centre- and line-based effects, fire, day-to-night, heat distortion, move,
// waterfall and the flame light on the recording device: their records (hand-written fixtures
// of every version, written back), the values they bind (read back from the shared effect),
// the flame's light-map pass and the clip planes of the fire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "platform/resources/ResourceModule.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_DayToNight.h"
#include "screenfx/VQ_EffectBases.h"
#include "screenfx/VQ_FireFX.h"
#include "screenfx/VQ_FlameLight.h"
#include "screenfx/VQ_MoveFX.h"
#include "tests/screenfx/EffectNullFixture.h"
#include "tests/sound/SoundBytes.h"

namespace {

using ::testing::HasSubstr;

using effect_null::Direction;
using effect_null::ExpectNear;
using effect_null::Fx;
using effect_null::kMaskId;
using effect_null::Link;
using effect_null::ReadAs;
using effect_null::Written;

RecordBytes Fire(int32_t version, const RecordBytes& fx = Fx()) {
  // Version 1 is the base record alone. Version 2 adds the fire's own quad, 100 to 111, and an
  // extra int, 77; version 3 has neither. These numbers differ from those in the base record, so a
  // test can tell which of the two was kept.
  RecordBytes b = RecordBytes().Head(u"VQ_FireFX", version);
  if (version < 2) return b.Append(fx);
  if (version == 2)
    for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(100 + i));
  // The tip colour comes first of these three, and the 4 is read back as extraValue.
  b.I32(0x00FF00).I32(0x0000FF).I32(4);
  b.Append(Link(u"Ulbrame.dll", 93)).Append(Link(u"Ulbrame.dll", 8));
  if (version == 2) b.I32(77);
  // The last of the three numbers is the texture width, 50.
  return b.U32(80).U32(20).U32(50).Append(fx);
}

// Turns already written bytes into a RecordBytes, so that they can be appended to a hand-written
// record.
RecordBytes Bytes(const std::vector<uint8_t>& bytes) {
  RecordBytes b;
  for (uint8_t c : bytes) b.Byte(c);
  return b;
}

// A flame-light record; the base record is a default light's.
RecordBytes Flame(int32_t version, int32_t distortion = 1, uint32_t speed = 50) {
  // Version 1 stores the fire's speed, 99, among the first fields and two picture links near the
  // end. Version 2 has a complete fire record in place of both.
  RecordBytes b = RecordBytes().Head(u"VQ_FlameLight", version).I32(1).I32(distortion).U32(10);
  if (version == 1) b.U32(99);
  b.Append(Link(u"Ulbrame.dll", 62)).Append(Link(u"Ulbrame.dll", 63));
  b.U32(speed).U32(25).U32(88);
  if (version >= 2) {
    b.Append(Fire(3));
  } else {
    b.Append(Link(u"a.png", 1)).Append(Link(u"b.png", 2));
  }
  // Writing a default light supplies the tail, so this fixture does not repeat the layout of the
  // light's own record.
  VQ_2D_Light plain;
  return b.Append(Bytes(Written(plain)));
}

// The class comes from the name in the head. The result is null when that class is not a flame
// light, which callers have to check before use.
std::unique_ptr<VQ_FlameLight> ReadFlame(const RecordBytes& bytes, uint64_t* left = nullptr) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> light(VQ_2D_Light::ReadByName(in.Ar()));
  if (left != nullptr) *left = in.BytesLeft();
  return std::unique_ptr<VQ_FlameLight>(dynamic_cast<VQ_FlameLight*>(light.release()));
}

// Concrete test subclasses of the abstract bases.
class TestCentral : public VQ_CentralBased {
 public:
  void BindAndDraw(VQ_2D_Light&) override {}
  VQ_FX_Constructor* Clone() const override { return new TestCentral(*this); }
  // The subclass writes its own head, and the helper then writes the base as a nested record with
  // its own name and version. The tests compare exactly that nesting.
  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(u"TestCentral", 1);
    return WriteCentralBased(ar, *this);
  }
};

class TestLine : public VQ_LineBased {
 public:
  // Binds the line values without drawing, which is enough for reading them back from the effect.
  void BindAndDraw(VQ_2D_Light& light) override { BindLine(light); }
  VQ_FX_Constructor* Clone() const override { return new TestLine(*this); }
  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(u"TestLine", 1);
    return WriteLineBased(ar, *this);
  }
};

class Effects2 : public effect_null::EffectSlideTest {};

// ---- records ----

TEST_F(Effects2, CurrentRecordsAreWrittenBackIdentically) {
  // These are the newest versions, the ones that are written, so reading and writing must give the
  // same bytes. Older versions come back in a newer form and are tested apart.
  const std::vector<RecordBytes> records = {
      RecordBytes().Head(u"VQ_MoveFX", 3).I32(3).U32(20).Append(Direction(50, 45)),
      Fire(3),
      RecordBytes().Head(u"VQ_DayToNight", 1).I32(0x102030).U32(200).U32(50).U32(40)
          .F32(0.1f).F32(0.2f).F32(0.3f).F32(1.0f).U32(30).Append(Fx()),
      RecordBytes().Head(u"VQ_HeatDistortion", 1).U32(1000).U32(100).U32(100).Append(Fx()),
      RecordBytes().Head(u"VQ_WaterfallFX", 1).U32(10).U32(4).U32(30).U32(7).U32(500)
          .Append(Link(u"Ulbrame.dll", 62)).I32(0x00406080).I32(0).Append(Direction(25, 270)),
  };
  for (const RecordBytes& record : records) {
    uint64_t left = 1;
    auto object = ReadAs<VQ_FX_Constructor>(record, &left);
    ASSERT_TRUE(object);
    EXPECT_EQ(left, 0u);
    // The mode sits in the base record at the end, so a wrong field length in the derived part
    // would show here.
    EXPECT_EQ(object->mode.value, 1);
    EXPECT_EQ(Written(*object), record.Bytes());
  }
  uint64_t left = 1;
  // The flame is a light and not an effect, so it goes through the other reader. Its record
  // contains a whole fire record, from which the tip colour checked below comes.
  auto flame = ReadFlame(Flame(2), &left);
  ASSERT_TRUE(flame);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(flame->fireOffset.value, 10u);
  EXPECT_EQ(flame->Fire().tipColor.value, 0x00FF00u);
  EXPECT_EQ(Written(*flame), Flame(2).Bytes());
}

TEST_F(Effects2, OlderVersionsReadAsStored) {
  // Move v1: B takes A with its scale; v1 and v2 add 3 to the mode.
  auto v1 = ReadAs<VQ_MoveFX>(RecordBytes().Head(u"VQ_MoveFX", 1).I32(0).Append(Direction(50, 0)));
  ASSERT_TRUE(v1);
  // Version 1 stores no second amplitude, so the 50 is the one from the nested record, and its
  // scaled result is copied as well.
  EXPECT_EQ(v1->backward.value, 50u);
  EXPECT_FLOAT_EQ(v1->backward.result, v1->amplitude.result);
  EXPECT_EQ(v1->moveMode.value, 3);
  auto v2 = ReadAs<VQ_MoveFX>(
      RecordBytes().Head(u"VQ_MoveFX", 2).I32(0).U32(20).Append(Direction(50, 0)));
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->moveMode.value, 3);
  EXPECT_EQ(v2->backward.value, 20u);

  // Fire v1: only the base; v2: the quad and extra int from its own fields, then the base's.
  uint64_t left = 1;
  auto f1 = ReadAs<VQ_FireFX>(Fire(1), &left);
  ASSERT_TRUE(f1);
  EXPECT_EQ(left, 0u);
  // A version-1 fire has no colours, links or density, so these three checks see the constructed
  // values.
  EXPECT_EQ(f1->tipColor.value, 0x0000FFFFu);
  EXPECT_EQ(f1->pattern.value, (VQ_LinkKey{u"Ulbrame.dll", 93}));
  EXPECT_EQ(f1->density.value, 100u);
  auto f2 = ReadAs<VQ_FireFX>(Fire(2), &left);
  ASSERT_TRUE(f2);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(f2->tipColor.value, 0x00FF00u);
  EXPECT_EQ(f2->extraValue.value, 4);
  EXPECT_EQ(f2->extraInt.value, -3);            // the base record's, read after
  EXPECT_FLOAT_EQ(f2->quad.c0.value.x, 0.0f);   // likewise
  EXPECT_EQ(f2->textureWidth.value, 50u);
  // The fire's own quad and extra int reach the base when the base record is older.
  RecordBytes oldBase = RecordBytes().Head(u"VQ_FX_Constructor", 2).U32(50).I32(1).WS(kMaskId)
                            .WS(u"mask").Byte(1).WS(u"").U32(0).U32(0).U32(50)
                            .Append(soundbytes::BaseV4(u"Effect"));
  // A version-2 base record has no quad and no extra int, so nothing overwrites what the fire read
  // before it: 77 and the floats 100 to 111. With the newer base used above, the base's values win
  // because they are read later.
  auto f2old = ReadAs<VQ_FireFX>(Fire(2, oldBase), &left);
  ASSERT_TRUE(f2old);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(f2old->extraInt.value, 77);
  EXPECT_FLOAT_EQ(f2old->quad.c0.value.x, 100.0f);
  EXPECT_FLOAT_EQ(f2old->quad.c3.value.z, 111.0f);

  // Flame v1: the fire's speed stored without its factor, two links dropped, the fire's
  // pictures stay 7 and 8.
  auto flame = ReadFlame(Flame(1), &left);
  ASSERT_TRUE(flame);
  EXPECT_EQ(left, 0u);
  // The value is the stored 99 while the result stays at 1.0, so the two do not belong together
  // until something recomputes the factor.
  EXPECT_EQ(flame->Fire().speed.value, 99u);
  EXPECT_FLOAT_EQ(flame->Fire().speed.result, 1.0f);
  EXPECT_EQ(flame->Fire().pattern.value, (VQ_LinkKey{u"Ulbrame.dll", 7}));
  EXPECT_EQ(flame->Fire().noise.value, (VQ_LinkKey{u"Ulbrame.dll", 8}));
  // The stored distortion speed is kept without its factor (scenes always played at 0.05).
  auto fast = ReadFlame(Flame(2, 1, 100));
  ASSERT_TRUE(fast);
  EXPECT_EQ(fast->distortion.speed.value, 100u);
  EXPECT_FLOAT_EQ(fast->distortion.speed.result, 0.05f);
}

TEST_F(Effects2, CentreAndLineBasesKeepTheirRecords) {
  RecordBytes central = RecordBytes().Head(u"VQ_CentralBased", 1).F32(100).F32(200).F32(3)
                            .Append(Fx());
  TestCentral c;
  c.centre.value = {1, 2, 3};
  int notified = 0;
  // Counts the notifications of the centre. It is declared after both c and notified, so it is
  // destroyed before the objects it points to.
  SmartCalbackCtrl<int> counter([](int* n) { ++*n; }, &notified, &c.centre);
  {
    MemoryArchive in(central);
    const int32_t version = in.Ar()->ReadRecordVersion();
    c.Read(in.Ar(), version);
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
  EXPECT_EQ(notified, 0);  // read without notification
  EXPECT_FLOAT_EQ(c.centre.value.y, 200.0f);
  EXPECT_EQ(Written(c), RecordBytes().Head(u"TestCentral", 1).Append(central).Bytes());
  // Centred on Load only when the object does not keep its id.
  GetCurrentSceneFrame().width = 1920;
  GetCurrentSceneFrame().height = 1080;
  // keepId is still set here, so the centre read from the record stays at 100.
  c.Load(VQ_Texture());
  EXPECT_FLOAT_EQ(c.centre.value.x, 100.0f);
  c.keepId = false;
  c.Load(VQ_Texture());
  // Half of the 1920 x 1080 frame. Load sets keepId again, so a further Load would leave the
  // centre alone.
  EXPECT_FLOAT_EQ(c.centre.value.x, 960.0f);
  EXPECT_FLOAT_EQ(c.centre.value.y, 540.0f);
  EXPECT_FLOAT_EQ(c.centre.value.z, 0.0f);
  EXPECT_TRUE(c.keepId);
  // Moving the centre notifies once, not once per coordinate.
  EXPECT_EQ(notified, 1);

  // The line record holds the centre itself, no "VQ_CentralBased" head.
  RecordBytes line = RecordBytes().Head(u"VQ_LineBased", 1).U32(30).F32(480).F32(270).F32(0)
                         .Append(Fx());
  TestLine l;
  {
    MemoryArchive in(line);
    l.ReadLineRecord(in.Ar());
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
  EXPECT_EQ(Written(l), RecordBytes().Head(u"TestLine", 1).Append(line).Bytes());
  // Load computes the line vectors from the direction and the centre. A second object read from
  // the same bytes must arrive at the same vectors.
  l.Load(VQ_Texture());
  TestLine again;
  MemoryArchive in(line);
  again.ReadLineRecord(in.Ar());
  again.Load(VQ_Texture());
  EXPECT_EQ(again.lineDirection.value, 30u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(again.ln[i], l.ln[i]);
    EXPECT_FLOAT_EQ(again.lt[i], l.lt[i]);
  }
  // Keeps the comparison above from passing on two sets of zeros.
  EXPECT_NE(l.ln[0], 0.0f);
}

TEST_F(Effects2, CutRecordsAreErrorsWithClassAndOffset) {
  RecordBytes cutFire = Flame(2);
  // The cut leaves the light's record incomplete. As the record being read at that point may be a
  // nested one, the expected text for this case names no class.
  cutFire.Cut(cutFire.Size() - 300);
  // Eight bytes follow where the link and the remaining fields belong, so the read reaches the end
  // within the waterfall's own record.
  RecordBytes pastEnd = RecordBytes().Head(u"VQ_WaterfallFX", 1).U32(0).U32(0).U32(0).U32(0)
                            .U32(0).I32(5000).I32('a');
  const struct {
    const RecordBytes* bytes;
    bool light;
    const char* where;
  } cases[] = {{&cutFire, true, "record at offset"}, {&pastEnd, false, "VQ_WaterfallFX record at offset"}};
  for (const auto& c : cases) {
    try {
      if (c.light)
        ReadFlame(*c.bytes);
      else
        ReadAs<VQ_WaterfallFX>(*c.bytes);
      // Reached only when the damaged record was read without an error. An exception of another
      // type is not caught here and fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const VQ_Error& e) {
      EXPECT_THAT(e.Describe(), HasSubstr(c.where));
    }
  }
}

// ---- bound values ----

TEST_F(Effects2, DirectionsLinesAndTheAmplitudeMix) {
  // The expected vectors are (cos a, -sin a), so 90 degrees gives (0, -1), and 450 gives the same.
  const struct {
    uint32_t degrees;
    float x, y;
  } directions[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {450, 0, -1}};
  for (const auto& d : directions) {
    VQ_MoveFX move;
    // Another value goes in first, so that the second call is a real change in every row,
    // including the one for 0.
    move.direction.SetValue(d.degrees == 0 ? 1u : 0u);
    move.direction.SetValue(d.degrees);
    EXPECT_NEAR(move.directionVector.x, d.x, 1e-6f) << d.degrees;
    EXPECT_NEAR(move.directionVector.y, d.y, 1e-6f) << d.degrees;
  }
  // 360 - a wraps in 32 bits (no signed overflow under the sanitizer) and stays finite.
  for (uint32_t a : {0x80000000u, 0x80000000u + 359u, 0xFFFFFFFFu}) {
    VQ_MoveFX move;
    // For 0xFFFFFFFF the difference 360 - a wraps to 361.
    move.direction.SetValue(a);
    EXPECT_TRUE(std::isfinite(move.directionVector.x) && std::isfinite(move.directionVector.y));
  }
  // Read at 90: the template keeps its vector, the render object's clone recomputes it.
  auto read = ReadAs<VQ_MoveFX>(RecordBytes().Head(u"VQ_MoveFX", 3).I32(0).U32(0)
                                    .Append(Direction(50, 90)));
  ASSERT_TRUE(read);
  // The stored 90 has not reached the template's vector yet; the clone below has (0, -1).
  EXPECT_FLOAT_EQ(read->directionVector.x, 1.0f);
  auto* clone = static_cast<VQ_MoveFX*>(Play(*read)->Effect());
  EXPECT_NEAR(clone->directionVector.y, -1.0f, 1e-6f);

  // Angle 0 at the scene centre.
  TestLine line;
  // At this centre the bound Center is 960 / 1920 and 540 / 1080, 0.5 each.
  line.centre.value = {960, 540, 0};
  auto* drawn = static_cast<TestLine*>(Play(line)->Effect());
  const std::string text =
      "effect glsl 1;\nfloat4 Scale = {1, 1, 1, 1};\ntexture Mask {};\ntexture Background {};\n"
      "float2 Center = {0, 0};\nfloat3 Ln = {0, 0, 0};\nfloat3 Lt = {0, 0, 0};\n"
      "float2 t = {0, 0};\nfloat2 n = {0, 0};\n"
      "technique Main { pass { PixelShader = \"\"\"void main() { gv_FragColor = vec4(1.0); }\"\"\"; } }\n";
  // The test class has no effect of its own, so a small one is built from text. It declares the
  // parameters that BindLine sets, otherwise there would be nothing to read back.
  drawn->effect = gfx::Effect::Create(*device_, std::vector<uint8_t>(text.begin(), text.end()),
                                      "line.fx");
  gfx::Effect* fx = drawn->GetEffect();
  ASSERT_TRUE(fx);
  drawn->BindAndDraw(light());
  ExpectNear(Bound(fx, "Center", 2), {0.5f, 0.5f}, 1e-6f, "Center");
  // Ln and Lt hold a, b and c of a line a x + b y + c = 0 through the centre: for Ln, 0 * 0.5 + 1
  // * 0.5 - 0.5 = 0, and for Lt, 1 * 0.5 + 0 * 0.5 - 0.5 = 0.
  ExpectNear(Bound(fx, "Ln", 3), {0, 1, -0.5f}, 1e-5f, "Ln");
  ExpectNear(Bound(fx, "Lt", 3), {1, 0, -0.5f}, 1e-5f, "Lt");
  ExpectNear(Bound(fx, "t", 2), {0, -1}, 1e-6f, "t");
  ExpectNear(Bound(fx, "n", 2), {1, 0}, 1e-6f, "n");
  context_.sceneWidth = 0;  // a size of 0 counts as 800 x 600
  // The lines are recomputed with the width at 0, which would otherwise end up as a divisor.
  drawn->UpdateLines();
  EXPECT_TRUE(std::isfinite(drawn->ln[2]));

  // The mix: A 0.5, B 0.2.
  VQ_MoveFX mix;
  // A wave of 1 gives A, a wave of -1 gives -B, and a wave of 0 the middle, (0.5 - 0.2) / 2 =
  // 0.15. Mode 0 returns the first of the two last arguments; modes 1 and -4 return the second.
  const struct {
    int mode;
    double t;
    float want;
  } mixes[] = {{3, M_PI / 2, 0.5f}, {3, 3 * M_PI / 2, -0.2f}, {5, 1.0, 0.15f}, {0, 1.0, 9.0f},
               {1, 1.0, -9.0f}, {-4, 1.0, -9.0f}};
  for (const auto& m : mixes) {
    mix.SetEffectTime(m.t);
    EXPECT_NEAR(MixAmplitudes(mix, m.mode, 0.5f, 0.2f, 9.0f, -9.0f), m.want, 1e-5f) << m.mode;
  }
}

TEST_F(Effects2, MoveAndWaterfallBindTheirValues) {
  const struct {
    int mode;
    float fade;
    float x;
  } moves[] = {{0, 1.0f, -0.01f}, {1, 1.0f, 0.01f}, {0, 0.5f, -0.005f}, {1, 0.5f, 0.005f}};
  for (const auto& m : moves) {
    VQ_MoveFX move;
    move.moveMode.value = m.mode;
    VQ_BrushObj* object = Play(move);
    if (m.fade != 1.0f) {
      // The fade reaches the effect through its timing object, and an effect without one binds the
      // full amplitude. A fade of 0.5 halves it: -0.01 becomes -0.005.
      auto* timeline = new ZQK_Timing();
      object->Effect()->timing.SetTiming(timeline);
      timeline->value = m.fade;
    }
    object->Update(0.0);
    object->Draw(&light());
    ExpectNear(Bound(object, "Direction", 2), {m.x, 0.0f}, 1e-7f, "move");
  }

  VQ_WaterfallFX fall;
  fall.effectLink = VQ_HLSLEffectFile(1511, kLibraryFileName);
  fall.layerCount.value = 4;
  fall.peak.SetValue(20u);  // P = 0.8
  VQ_BrushObj* object = Play(fall);
  auto* clone = static_cast<VQ_WaterfallFX*>(object->Effect());
  // The update computes the layers' translucency, so it has to come before they are read.
  object->Update(0.0);
  ASSERT_EQ(clone->layers.size(), 4u);
  const float p = 0.8f;
  // Four layers lie a quarter of a cycle apart. The value rises from 0 to P in the middle of the
  // cycle and falls again: 0, 0.4, 0.8, 0.4.
  const float want[] = {0, p / 2, p, p / 2};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(clone->layers[i].transluency, want[i], 1e-6f) << i;
  // No noise and four layers: four colour-wave draws; off: Mask and Background only.
  std::vector<std::string> calls;
  // Cleared before a draw, so that the count covers this draw alone.
  device_->GetTrace().Clear();
  object->Draw(&light());
  EXPECT_EQ(Count(device_->GetTrace().Calls(), "DrawIndexedPrimitive"), 4);
  clone->offSwitch.value = 1;
  device_->GetTrace().Clear();
  clone->GetEffect()->SetTexture("Mask", nullptr);
  object->Draw(&light());
  EXPECT_EQ(Count(device_->GetTrace().Calls(), "DrawIndexedPrimitive"), 0);
  clone->offSwitch.value = 0;
  // With no layers left the draw must do nothing rather than reach for a first layer.
  clone->layers.clear();
  device_->GetTrace().Clear();
  object->Draw(&light());
  EXPECT_EQ(Count(device_->GetTrace().Calls(), "DrawIndexedPrimitive"), 0);
  // A stored count past 64 draws 64.
  VQ_WaterfallFX many;
  many.layerCount.value = 0xFFFFFFFFu;
  EXPECT_EQ(static_cast<VQ_WaterfallFX*>(Play(many)->Effect())->layers.size(), 64u);
  // A scale of 0 counts as 0.02 in the noise shift.
  VQ_WaterfallFX flat;
  flat.scale.SetValue(0u);
  flat.noiseAmplitude.SetValue(10u);
  VQ_BrushObj* noisy = Play(flat);
  noisy->Effect()->SetEffectTime(0.001);
  noisy->Update(0.0);
  // The shift is 0.1 t / s with its sign turned: 0.1 * 0.001 / 0.02 = 0.005.
  EXPECT_NEAR(static_cast<VQ_WaterfallFX*>(noisy->Effect())->noiseShift[0], -0.005f, 1e-6f);
}

TEST_F(Effects2, FireDayToNightAndHeatBindTheirValues) {
  VQ_FireFX fire;
  // 50 stands for 0.5 of the width, so the pattern's u runs to 1 / 0.5 = 2.
  fire.textureWidth.SetValue(50u);
  fire.quad.c3.value = {100, 100, 0};
  VQ_BrushObj* burning = Play(fire);
  auto* clone = static_cast<VQ_FireFX*>(burning->Effect());
  ASSERT_TRUE(clone->GetEffect());
  EXPECT_EQ(clone->grid.columns, 8);
  {
    DX_V::PT* v = clone->grid.vertices.Lock();
    ASSERT_NE(v, nullptr);
    float maxU = 0;
    for (int i = 0; i < clone->grid.vertices.vertexCount; ++i) maxU = std::max(maxU, v[i].u);
    clone->grid.vertices.Unlock();
    EXPECT_NEAR(maxU, 2.0f, 1e-6f);  // width 50: the pattern twice across
  }
  auto* timeline = new ZQK_Timing();
  clone->timing.SetTiming(timeline);
  for (float v : {1.0f, 0.5f}) {
    timeline->value = v;
    burning->Draw(&light());
    ExpectNear(Bound(burning, "ColorK1", 3), {1, 0, 0}, 0, "ColorK1");
    ExpectNear(Bound(burning, "ColorK2", 3), {0, 1, 0}, 0, "ColorK2");
    // The brightness falls with the square of the timing value, 0.3 * 0.5 * 0.5 = 0.075, while the
    // density loses 1 - 0.5.
    EXPECT_NEAR(Bound(burning, "Brightness", 1)[0], v == 1.0f ? 0.3f : 0.075f, 1e-6f);
    EXPECT_NEAR(Bound(burning, "Density", 1)[0], v == 1.0f ? 0.0f : -0.5f, 1e-6f);
  }
  VQ_FireFX thin;
  thin.textureWidth.SetValue(0u);  // counts as 0.01: u up to 100
  VQ_BrushObj* narrow = Play(thin);
  // The stored result stays 0. The lower limit of 0.01 applies where the width is used as a
  // divisor, not to the field itself.
  EXPECT_EQ(static_cast<VQ_FireFX*>(narrow->Effect())->textureWidth.result, 0.0f);

  VQ_DayToNight night;
  night.effectLink = VQ_HLSLEffectFile(1361, kLibraryFileName);
  VQ_BrushObj* dusk = Play(night);
  auto* fade = new ZQK_Timing();
  dusk->Effect()->timing.SetTiming(fade);
  for (const auto& [v, want] : {std::pair{0.0f, 0.0f}, {0.5f, 0.70710677f}, {1.0f, 1.0f}}) {
    fade->value = v;
    dusk->Draw(&light());
    // The fade meets the timing value at 0 and 1 but is not linear between them: 0.5 gives 0.7071.
    EXPECT_NEAR(Bound(dusk, "Fade", 1)[0], want, 1e-6f) << v;
  }
  ExpectNear(Bound(dusk, "mul_color", 4), {0, 0, 0, 1}, 0, "mul_color");

  VQ_HeatDistortion heat;
  heat.effectLink = VQ_HLSLEffectFile(1362, kLibraryFileName);
  heat.drift.SetValue(1000u);
  heat.bumpScale.SetValue(100u);
  heat.strength.SetValue(100u);
  VQ_BrushObj* haze = Play(heat);
  // Six updates make five steps of 0.1 s. A drift of 1000 moves by 1.0 per second, so the offset
  // is 0.5, with the opposite sign in y.
  for (int i = 0; i <= 5; ++i) haze->Update(0.1 * i);
  haze->Draw(&light());
  ExpectNear(Bound(haze, "Offset", 2), {0.5f, -0.5f}, 1e-5f, "Offset");
  // 100 stands for 0.1 across, and the height gets 0.1 * 0.5625 = 0.05625.
  ExpectNear(Bound(haze, "bump_scale", 2), {0.1f, 0.05625f}, 1e-6f, "bump_scale");
  EXPECT_NEAR(Bound(haze, "stenght", 1)[0], 0.01f, 1e-7f);
  // The drift speed is stored on read; the render object's clone recomputes its factor.
  auto read = ReadAs<VQ_HeatDistortion>(
      RecordBytes().Head(u"VQ_HeatDistortion", 1).U32(1000).U32(0).U32(0).Append(Fx()));
  ASSERT_TRUE(read);
  EXPECT_FLOAT_EQ(read->drift.result, 0.001f);
  // Computed anew for the clone: 1000 * 0.001 = 1.0.
  EXPECT_FLOAT_EQ(static_cast<VQ_HeatDistortion*>(Play(*read)->Effect())->drift.result, 1.0f);
}

// After 30 days the texture scrolls repeat their values at the same phase near 0.
TEST_F(Effects2, ScrollsAfterThirtyDaysMatchTheSamePhaseNearStart) {
  const double month = 30.0 * 86400.0;
  VQ_FireFX fire;
  VQ_WaterfallFX fall;
  fall.effectLink = VQ_HLSLEffectFile(1511, kLibraryFileName);
  fall.noiseAmplitude.SetValue(10u);
  VQ_BrushObj* burning = Play(fire);
  VQ_BrushObj* water = Play(fall);
  // Direction 0 exactly (the single-precision turn by 360 degrees leaves 1e-7 in y).
  static_cast<VQ_WaterfallFX*>(water->Effect())->directionVector = {1, 0, 0, 0};
  // The fire works out its scrolls while drawing, so setting the time is enough. The waterfall
  // further down needs an update in between, because that is where its noise shift is computed.
  for (const char* name : {"c11", "c12", "c13"}) {
    std::vector<float> late, early;
    for (double t : {month + 0.25, 0.25}) {
      burning->Effect()->SetEffectTime(t);
      burning->Draw(&light());
      (t > month ? late : early) = Bound(burning, name, 2);
    }
    ExpectNear(late, early, 1e-4f, name);
  }
  std::vector<float> late, early;
  for (double t : {month + 0.5, 0.5}) {  // 0.1 t / s with s = 1: a whole number at a month
    water->Effect()->SetEffectTime(t);
    water->Update(0.0);
    water->Draw(&light());
    (t > month ? late : early) = Bound(water, "noise_shift", 2);
  }
  ExpectNear(late, early, 1e-4f, "noise_shift");

  VQ_HeatDistortion heat;
  heat.effectLink = VQ_HLSLEffectFile(1362, kLibraryFileName);
  heat.drift.SetValue(1000u);
  VQ_BrushObj* haze = Play(heat);
  auto* clone = static_cast<VQ_HeatDistortion*>(haze->Effect());
  // This scroll comes from the drift's own running total and not from the effect time, so the
  // total is set directly. The whole seconds drop out and 0.25 remains.
  clone->drift.total = month + 0.25;
  haze->Draw(&light());
  ExpectNear(Bound(haze, "Offset", 2), {0.25f, -0.25f}, 1e-4f, "heat Offset");
}

// ---- the flame light ----

TEST_F(Effects2, FlameBandAndDistortion) {
  auto* flame = new VQ_FlameLight();
  // The light is handed to the slide, and the raw pointer stays usable for as long as the slide
  // holds it.
  Start(flame);
  flame->RebuildGeometry();
  const VQ_SimpleMesh<DX_V::PT>& band = flame->Band();
  auto bandY = [&](int i) {
    // Lock is not const, although the vertices are only read here. A failed lock returns -1, which
    // no expected value matches.
    auto& vertices = const_cast<VQ_VertexBuffer<DX_V::PT>&>(band.vertices);
    DX_V::PT* v = vertices.Lock();
    const float y = v != nullptr ? v[i].y : -1.0f;
    vertices.Unlock();
    return y;
  };
  EXPECT_NEAR(bandY(0), 0.35f * 256, 1e-3f);  // picture 5: 256 x 256
  EXPECT_NEAR(bandY(3), 256.0f, 1e-3f);
  flame->fireOffset.value = 100;
  flame->RebuildGeometry();
  // Both edges move down by half the picture's height, 0.5 * 256 = 128: from 89.6 to 217.6 and
  // from 256 to 384.
  EXPECT_NEAR(bandY(0), 0.85f * 256, 1e-3f);
  EXPECT_NEAR(bandY(3), 1.5f * 256, 1e-3f);
  EXPECT_FLOAT_EQ(flame->distortion.aspect, 1.0f);
  ASSERT_TRUE(flame->distortion.effect);
  EXPECT_EQ(flame->distortionSwitch.value, 1);

  // Distortion values 100 and 50 scroll alike (the factor stays 0.05).
  std::vector<float> offsets[2];
  for (uint32_t speed : {50u, 100u}) {
    auto read = ReadFlame(Flame(2, 1, speed));
    // This flame is not part of a slide, so its device objects have to be made by hand before
    // there is an effect to read from.
    read->CreateDeviceObjects();
    for (int i = 0; i <= 10; ++i) read->Update(0.1 * i);
    // The comparison serves as the index: 0 for speed 50, 1 for speed 100. The values are taken
    // before the other flame binds its own.
    offsets[speed == 100] = Bound(read->distortion.effect.Get(), "Offset", 2);
  }
  ExpectNear(offsets[1], offsets[0], 0, "speed 100 against 50");
  ExpectNear(offsets[0], {0.05f, -0.05f}, 1e-6f, "one second");
}

TEST_F(Effects2, FlameClosesItsLightMapPassInComposeFrame) {
  auto* flame = new VQ_FlameLight();
  Start(flame);
  VQ_MoveFX move;
  move.mode.value = 1;
  Play(move);
  // The count is 2 (the move and the light): the move's switch swaps, the pass stays open
  // after the objects and the flame ends it once, drawing the frame through 63.
  const auto frame = Render();
  EXPECT_FALSE(flame->InsideLightMap());
  EXPECT_TRUE(GetViewQuadStack().empty());
  size_t back = 0;
  for (size_t i = 0; i < frame.size(); ++i)
    if (frame[i].rfind("SetRenderTarget", 0) == 0) back = i;
  const std::vector<std::string> last(frame.begin() + static_cast<std::ptrdiff_t>(back), frame.end());
  EXPECT_EQ(Count(frame, "Effect 'Ulbrame.dll' (63) BeginPass"), 1);
  // Counted once in the whole frame and once after the last change of target, so the distortion
  // runs on the back buffer and not inside the light map.
  EXPECT_EQ(Count(last, "Effect 'Ulbrame.dll' (63) BeginPass"), 1);
  EXPECT_EQ(Count(last, "DrawPrimitive"), 1);
  // A pass open when the frame is composed: ended there, the frame drawn through 63.
  flame->BeginLightMap();
  ASSERT_TRUE(flame->InsideLightMap());
  // Cleared after the pass was opened, so the single SetRenderTarget below is the one that ends
  // it.
  device_->GetTrace().Clear();
  flame->ComposeFrame(true);
  const auto calls = device_->GetTrace().Calls();
  EXPECT_FALSE(flame->InsideLightMap());
  EXPECT_TRUE(GetViewQuadStack().empty());
  EXPECT_EQ(Count(calls, "SetRenderTarget"), 1);
  EXPECT_EQ(Count(calls, "Effect 'Ulbrame.dll' (63) BeginPass"), 1);
  EXPECT_EQ(Count(calls, "DrawPrimitive"), 1);

  // A stored switch other than 0 and 1 opens no pass: nothing to distort, the frame as drawn.
  flame->distortionSwitch.value = 2;
  EXPECT_FALSE(flame->NeedsLightMap());
  // The move asks for the light map on its own account; with it gone, the flame's switch alone
  // decides.
  slide_.runObjects.clear();
  const auto plain = Render();
  EXPECT_EQ(Count(plain, "SetRenderTarget"), 0);
  EXPECT_TRUE(GetViewQuadStack().empty());

  // Without a light map the frame is drawn straight and the distortion is skipped.
  flame->distortionSwitch.value = 1;
  flame->lightMap.ReleaseTextures();
  // The switch is back at 1, but with no texture to draw into, the frame must still complete
  // without changing the target.
  const auto straight = Render();
  EXPECT_EQ(Count(straight, "SetRenderTarget"), 0);
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(Effects2, FlameWithoutItsDistortionEffectTurnsItOff) {
  auto* flame = new VQ_FlameLight();
  // The link has to be changed before Start, where the effect is looked up. When that fails the
  // light sets its own switch to 0, so the frame is drawn without a light map.
  flame->distortion.effectLink = VQ_HLSLEffectFile(63, u"Nowhere.dll");
  Start(flame);
  EXPECT_EQ(flame->distortionSwitch.value, 0);
  EXPECT_FALSE(flame->NeedsLightMap());
  Render();
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(Effects2, FireDrawsKeepTheClipPlanes) {
  auto* flame = new VQ_FlameLight();
  Start(flame);
  VQ_FireFX fire;
  fire.quad.c3.value = {100, 100, 0};
  VQ_BrushObj* burning = Play(fire);
  VQ_FireFX none;
  none.effectLink = VQ_HLSLEffectFile(92, u"Nowhere.dll");
  VQ_BrushObj* dark = Play(none);
  // The state is a bit mask: 0 turns the clip planes off, 3 turns on the first two.
  for (uint32_t planes : {0u, 3u}) {
    device_->SetRenderState(gfx::RenderState::ClipPlaneEnable, planes);
    Render();
    burning->Draw(&light());
    device_->GetTrace().Clear();
    dark->Draw(&light());
    // A fire without an effect draws nothing, and the check below shows that it leaves the clip
    // planes alone as well.
    EXPECT_EQ(Count(device_->GetTrace().Calls(), "Draw"), 0);
    // Neither of the two masks, so a query that fails to fill it in is noticed.
    uint32_t now = 99;
    device_->GetRenderState(gfx::RenderState::ClipPlaneEnable, &now);
    EXPECT_EQ(now, planes);
  }
}

}  // namespace
