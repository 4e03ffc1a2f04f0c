// The shader effects on the recording device: their records (hand-written fixtures of every
// version, written back), the values they bind (read back from the shared effect), the
// render object's light-map rules and the chains a slide of effects runs.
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
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_LightFX.h"
#include "screenfx/VQ_PatternBrush.h"
#include "screenfx/VQ_WaterFX.h"
#include "screenfx/VQ_WavesFX.h"
#include "tests/screenfx/EffectNullFixture.h"
#include "tests/sound/SoundBytes.h"

namespace {

using ::testing::HasSubstr;

using effect_null::ExpectNear;
using effect_null::kMaskId;
using effect_null::ReadAs;
using effect_null::Written;

// The "VQ_FX_Constructor" record at a version, with the scene-object base at version 4.
RecordBytes Fx(int32_t version, uint32_t speed = 25, int32_t mode = 1, uint32_t scale = 60,
               uint32_t phase = 7) {
  // The scene-object base comes last at all four versions and the newer fields go in just before
  // it, so a reader that takes one field too many or too few either misreads the base or leaves
  // bytes over.
  RecordBytes b;
  b.Head(u"VQ_FX_Constructor", version).U32(speed).I32(mode).WS(kMaskId).WS(u"mask").Byte(1);
  b.WS(u"Ulbrame.dll").U32(77).U32(0);
  if (version >= 2) b.U32(scale);
  if (version >= 3) {
    // The twelve floats run 0, 10, ... 110 and fill the corners c0 to c3 three at a time, so a
    // single component shows whether the order is right: c1.x is the fourth, 30, and c3.z the
    // twelfth, 110.
    for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(i * 10));
    b.I32(-3);
  }
  if (version >= 4) b.U32(phase);
  return b.Append(soundbytes::BaseV4(u"Waves"));
}

// The class's own fields stand before the base record. The third number is the direction, which
// the tests expect back as 90.
RecordBytes Waves(const RecordBytes& fx) {
  return RecordBytes().Head(u"VQ_WavesFX", 1).U32(80).U32(40).U32(90).I32(0).Append(fx);
}

// The slide's plain layer is made at once, with the render context's scene size left unset.
class ShaderEffects : public effect_null::EffectSlideTest {
 protected:
  // The base fixture has to run first, since the context and the device used here come from it.
  // The content layer must be in place before Prepare, and light() is usable only after that.
  void SetUp() override {
    effect_null::EffectSlideTest::SetUp();
    context_.sceneWidth = 0;
    context_.sceneHeight = 0;
    slide_.content = VQ_SafePtr<VQ_2D_Light>(new VQ_2D_Light());
    slide_.Prepare();
    slide_.content->OnResetDevice();
    // The expected values further down are worked out for this 16:9 size: 1920 / 1080 = 1.7778,
    // 1080 / 1920 = 0.5625 and, for a 64 x 32 pattern, 1920 / 64 = 30 and 1080 / 32 = 33.75.
    light().imageQuad.image.width = 1920;
    light().imageQuad.image.height = 1080;
  }
};

// ---- records ----

TEST_F(ShaderEffects, FxRecordVersionsReadAndTheCurrentOneIsWrittenBackIdentically) {
  // Starts at 1 so that a read that does not report its remaining bytes fails the check for 0.
  uint64_t left = 1;
  auto v4 = ReadAs<VQ_WavesFX>(Waves(Fx(4)), &left);
  ASSERT_TRUE(v4);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(v4->speed.value, 25u);
  EXPECT_EQ(v4->mode.value, 1);
  EXPECT_EQ(v4->maskKey.name, u"mask");
  EXPECT_EQ(v4->effectLink.value, (VQ_LinkKey{u"Ulbrame.dll", 77}));
  // The stored 60 is multiplied by 0.02, giving 1.2; the default 50 therefore stands for 1.0.
  EXPECT_FLOAT_EQ(v4->scale.result, 1.2f);
  EXPECT_FLOAT_EQ(v4->quad.c3.value.z, 110.0f);
  EXPECT_EQ(v4->extraInt.value, -3);
  EXPECT_EQ(v4->phase.value, 7u);
  EXPECT_EQ(v4->direction.value, 90u);
  // Comparing whole byte strings also covers the fields that are not checked one by one above.
  EXPECT_EQ(Written(*v4), Waves(Fx(4)).Bytes());

  auto v3 = ReadAs<VQ_WavesFX>(Waves(Fx(3)), &left);
  ASSERT_TRUE(v3);
  EXPECT_EQ(left, 0u);
  // Version 3 has no phase, so the object must show 0 and not bytes taken from the base that
  // follows.
  EXPECT_EQ(v3->phase.value, 0u);
  EXPECT_FLOAT_EQ(v3->quad.c1.value.x, 30.0f);
  auto v1 = ReadAs<VQ_WavesFX>(Waves(Fx(1)), &left);
  ASSERT_TRUE(v1);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(v1->scale.value, 50u);  // the default scale
  EXPECT_FLOAT_EQ(v1->scale.result, 1.0f);

  // A version-3 record read over an object holding a phase leaves it 0.
  VQ_WavesFX held;
  // A phase other than 0 has to be there beforehand; on a fresh object the final check could not
  // tell a cleared field from an untouched one.
  held.phase.SetValue(9u);
  MemoryArchive in(Fx(3));
  // Read takes the version as an argument, so the head is consumed first. The qualified call then
  // reads the base part alone, because this archive holds none of the waves' own fields.
  const int32_t version = in.Ar()->ReadRecordVersion();
  held.VQ_FX_Constructor::Read(in.Ar(), version);
  EXPECT_EQ(held.phase.value, 0u);
}

TEST_F(ShaderEffects, EachClassReadsAndWritesItsRecord) {
  // Speed 50 and mode 2 differ from the defaults of Fx. Finding mode 2 in the object proves that
  // the derived fields before the base record were consumed to the right length.
  const RecordBytes fx = Fx(4, 50, 2);
  // The VQ_PatternBrushC record has no fields of its own: a whole VQ_PatternBrush record, head
  // included, follows its head. VQ_LightFX_II is given at version 2, because version 1 is changed
  // on reading and would not come back identical.
  const std::vector<RecordBytes> records = {
      RecordBytes().Head(u"VQ_PatternBrush", 1).WS(u"pattern.png").U32(3).U32(0)
          .I32(1).I32(0).U32(90).U32(150).U32(5).U32(6).Append(fx),
      RecordBytes().Head(u"VQ_PatternBrushC", 1).Head(u"VQ_PatternBrush", 1).WS(u"p.png")
          .U32(4).U32(0).I32(0).I32(1).U32(0).U32(100).U32(0).U32(0).Append(fx),
      RecordBytes().Head(u"VQ_BackgroundCopy", 1).I32(1).I32(2).I32(3).I32(4).I32(-192)
          .I32(108).I32(1).I32(0).Append(fx),
      Waves(fx),
      RecordBytes().Head(u"VQ_WaterFX", 1).U32(20).U32(21).U32(22).U32(23).U32(40).U32(5)
          .U32(6).I32(0x0000FF).WS(u"Ulbrame.dll").U32(89).U32(0).Append(fx),
      RecordBytes().Head(u"VQ_LightFX", 1).U32(40).I32(-2).Append(fx),
      RecordBytes().Head(u"VQ_LightFX_II", 2).U32(70).I32(3).I32(3).I32(0x00FF8040).Append(fx),
  };
  for (const RecordBytes& record : records) {
    uint64_t left = 1;
    // Reading through the base type leaves the choice of class to the name in the record's head,
    // as when a scene is loaded.
    auto object = ReadAs<VQ_FX_Constructor>(record, &left);
    ASSERT_TRUE(object);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(object->mode.value, 2);
    EXPECT_EQ(Written(*object), record.Bytes());
  }
  // The twin's clone is a plain pattern brush.
  auto twin = ReadAs<VQ_PatternBrushC>(records[1]);
  ASSERT_TRUE(twin);
  std::unique_ptr<VQ_FX_Constructor> clone(twin->Clone());
  // The static_cast below is unchecked and relies on the clone being a VQ_PatternBrush. The record
  // stores 0 and then 1, so flipHorizontal is the second number of that pair and survives the
  // cloning.
  EXPECT_EQ(dynamic_cast<VQ_PatternBrushC*>(clone.get()), nullptr);
  EXPECT_EQ(static_cast<VQ_PatternBrush*>(clone.get())->flipHorizontal.value, 1);
}

// Both records hold the same fields after the head, so whatever differs between the two objects
// comes from the version number alone.
TEST_F(ShaderEffects, LightBlendsVersionOneTakesOurEffectAndTheOldSum) {
  const RecordBytes v1 =
      RecordBytes().Head(u"VQ_LightFX_II", 1).U32(70).I32(0).I32(3).I32(0).Append(Fx(4));
  auto old = ReadAs<VQ_LightFX_II>(v1);
  ASSERT_TRUE(old);
  // The stored 3 becomes 4 at version 1 and stays 3 at version 2. The link stored in the base
  // record is 77 both times, but version 1 replaces it by 190, so that has to happen after the
  // base is read.
  EXPECT_EQ(old->blendMode.value, 4);
  EXPECT_EQ(old->effectLink.value, (VQ_LinkKey{u"Ulbrame.dll", 190}));
  const RecordBytes v2 =
      RecordBytes().Head(u"VQ_LightFX_II", 2).U32(70).I32(0).I32(3).I32(0).Append(Fx(4));
  auto now = ReadAs<VQ_LightFX_II>(v2);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->blendMode.value, 3);
  EXPECT_EQ(now->effectLink.value, (VQ_LinkKey{u"Ulbrame.dll", 77}));
}

// In both inputs the data ends inside the nested base record. The error must name that record and
// the offset where it begins, not the outer class or the place where the bytes ran out.
TEST_F(ShaderEffects, CutRecordsAreErrorsWithClassAndOffset) {
  RecordBytes longKey = RecordBytes().Head(u"VQ_WavesFX", 1).U32(1).U32(2).U32(3).I32(0)
                            .Head(u"VQ_FX_Constructor", 4).U32(1).I32(0);
  // The string in the place of the mask id announces 200 characters and holds one, so reading it
  // runs past the end.
  longKey.Byte(0xFF).Byte(0xFE).Byte(0xFF).Byte(200).Byte('{').Byte(0);
  const RecordBytes cutQuad = Waves(Fx(4)).Cut(Fx(4).Size() - 60);
  const RecordBytes* bads[] = {&longKey, &cutQuad};
  for (const RecordBytes* bad : bads) {
    try {
      ReadAs<VQ_WavesFX>(*bad);
      ADD_FAILURE() << "accepted";
    } catch (const VQ_Error& e) {
      // Offset 44 is the size of what comes before the nested record: 4 bytes of string prefix, 10
      // two-byte characters, a 4-byte version and four 4-byte fields, 4 + 20 + 4 + 16.
      EXPECT_THAT(e.Describe(), HasSubstr("in the VQ_FX_Constructor record at offset 44"));
    }
  }
}

// ---- bound values ----

TEST_F(ShaderEffects, BoundValuesFollowTheReadRecordAndTheClock) {
  // Waves read at direction 90: the clone recomputes the vectors the template kept.
  auto read = ReadAs<VQ_WavesFX>(Waves(Fx(4, 25, 1, 50, 0)));
  ASSERT_TRUE(read);
  EXPECT_FLOAT_EQ(read->directionVector.x, 1.0f);  // the template's constructed value
  // Play puts a clone into the render object, so the template keeps its constructed vector while
  // the clone's is computed from the stored 90. Changes made to the template after this call do
  // not reach the clone.
  VQ_BrushObj* waves = Play(*read);
  ASSERT_TRUE(waves->Effect()->GetEffect());
  waves->Draw(&light());
  // The values for 0 and 90 in this test fit (-cos a, sin a) for "direction" and (sin a, cos a)
  // for "direction_n".
  ExpectNear(Bound(waves, "direction", 2), {0, 1}, 1e-6f, "direction 90");
  ExpectNear(Bound(waves, "direction_n", 2), {1, 0}, 1e-6f, "direction_n 90");
  ExpectNear(Bound(waves, "Scale", 2), {1.7778f, 1.0f}, 1e-4f, "screen-quad Scale");
  // The common form of Scale carries both ratios, width to height and height to width, each
  // followed by 1.
  waves->Effect()->BindCommon(light());
  ExpectNear(Bound(waves, "Scale", 4), {1.7778f, 1.0f, 0.5625f, 1.0f}, 1e-4f, "common Scale");
  // Speed 25: "time" grows by 2.0 per second, at most 0.4 in one frame; never backwards.
  for (int i = 0; i <= 10; ++i) waves->Update(0.1f * static_cast<float>(i));
  // The first update only sets the starting point; the ten steps of 0.1 s after it add 0.2 each,
  // 2.0 together.
  waves->Draw(&light());
  ExpectNear(Bound(waves, "time", 1), {2.0f}, 1e-4f, "one second");
  // The jump from 1 s to 3 s would add 4.0 and is cut to 0.4, giving 2.4. The step back to 2 s
  // adds nothing.
  waves->Update(3.0f);
  waves->Update(2.0f);
  waves->Draw(&light());
  ExpectNear(Bound(waves, "time", 1), {2.4f}, 1e-4f, "capped step, then a step back");

  VQ_WavesFX level;
  level.direction.SetValue(450u);  // acts as 90
  VQ_BrushObj* turned = Play(level);
  turned->Draw(&light());
  ExpectNear(Bound(turned, "direction", 2), {0, 1}, 1e-6f, "direction 450");
  VQ_WavesFX flat;
  VQ_BrushObj* zero = Play(flat);
  zero->Draw(&light());
  ExpectNear(Bound(zero, "direction", 2), {-1, 0}, 1e-6f, "direction 0");
  ExpectNear(Bound(zero, "direction_n", 2), {0, 1}, 1e-6f, "direction_n 0");

  VQ_UnderwaterFX under;
  VQ_BrushObj* wobble = Play(under);
  wobble->Draw(&light());
  // The two frequencies differ by the aspect of the picture: 9.90 * 1.7778 = 17.60.
  ExpectNear(Bound(wobble, "frequency", 2), {17.60f, 9.90f}, 0.01f, "underwater");

  VQ_WaterFX water;
  VQ_BrushObj* sea = Play(water);
  // BampTrans repeats after 2 pi / 4.5 s, so this is half a period: a cosine of -1 and a sine of 0
  // give -0.02, 0, 0, -0.02. The update by 0 that follows leaves the time where it is.
  sea->Effect()->SetEffectTime(M_PI / 4.5);
  sea->Update(0.0f);
  sea->Draw(&light());
  ExpectNear(Bound(sea, "Direction1", 2), {-34.82f, -29.22f}, 0.01f, "Direction1");
  ExpectNear(Bound(sea, "Direction2", 2), {-0.001915f, -0.001607f}, 1e-5f, "Direction2");
  ExpectNear(Bound(sea, "P1", 3), {-0.998f, -1.0f, -0.998f}, 1e-5f, "P1");
  EXPECT_NEAR(Bound(sea, "P2", 3)[1], 1.0327f, 1e-4f);
  // This is (1, 2, 0) divided by the square root of 5, a vector of length 1.
  ExpectNear(Bound(sea, "Vhalf", 3), {0.4472f, 0.8944f, 0.0f}, 1e-4f, "Vhalf");
  ExpectNear(Bound(sea, "Color", 3), {1, 1, 1}, 0, "Color");
  ExpectNear(Bound(sea, "BampTrans", 4), {-0.02f, 0, 0, -0.02f}, 1e-6f, "pi / 4.5");

  VQ_BackgroundCopy copy;
  copy.area.extra1.value = 192;
  copy.shiftX.value = 1;
  VQ_BrushObj* shifted = Play(copy);
  shifted->Draw(&light());
  // 192 of the 1920 pixels are 0.1, and shiftX adds a whole width: 1.1.
  ExpectNear(Bound(shifted, "offset", 2), {1.1f, 0.0f}, 1e-6f, "offset");

  VQ_PatternBrush brush;
  brush.flipHorizontal.value = 1;
  brush.rotation.value = 90;
  VQ_BrushObj* painted = Play(brush);
  auto* clone = static_cast<VQ_PatternBrush*>(painted->Effect());
  // The texture and the pattern size go into the clone, since it is the clone that draws.
  clone->frames = {device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed)};
  clone->patternWidth = 64;
  clone->patternHeight = 32;
  painted->Draw(&light());
  const float sx = 1920.0f / 64, sy = 1080.0f / 32;
  // At 90 degrees the scale factors 30 and 33.75 move off the diagonal, and the flip shows in
  // their signs. The "scale" value below is the pattern's own aspect, 64 / 32 = 2.
  ExpectNear(Bound(painted, "coord_transf", 4), {0, -sx, -sy, 0}, 1e-4f, "flipped at 90");
  ExpectNear(Bound(painted, "scale", 2), {2.0f, 1.0f}, 0, "pattern aspect");

  VQ_LightFX lamp;
  lamp.flickerKind.value = 1;
  VQ_BrushObj* blink = Play(lamp);
  blink->Draw(&light());
  ExpectNear(Bound(blink, "multiplier", 1), {0.0f}, 0, "blink at t = 0");

  VQ_FX_Constructor* fx = blink->Effect();
  const struct {
    int kind;
    double t;
    float want;
  } waves_[] = {{2, 0.0, -1.0f}, {2, M_PI, 1.0f}, {3, M_PI / 2, 1.0f}, {4, 0.0, -0.4931f}, {7, 1.0, 0}};
  // Kind 2 runs from -1 at 0 to 1 at pi, as -cos t does; kind 3 is 1 at pi / 2, as sin t is; kind
  // 7 gives 0.
  for (const auto& w : waves_) {
    fx->SetEffectTime(w.t);
    EXPECT_NEAR(fx->Waveform(w.kind), w.want, 1e-4f) << "kind " << w.kind << " at " << w.t;
  }
}

// After 30 days of effect time the bound clock values repeat those of the same phase near 0.
TEST_F(ShaderEffects, ClockValuesAfterThirtyDaysMatchTheSamePhaseNearStart) {
  // 2592000 s. A single-precision float of that size moves in steps of 0.25, so a clock kept or
  // multiplied in single precision would lose the phase.
  const double month = 30.0 * 86400.0;
  VQ_WavesFX waves;
  VQ_WaterFX water;
  VQ_LightFX lamp;
  VQ_BrushObj* objects[] = {Play(waves), Play(water), Play(lamp)};
  const struct {
    int object;
    const char* name;
    uint32_t count;
    double period;  // of the bound value in effect time
  } cases[] = {{0, "time", 1, 2 * M_PI / 0.08},
               {1, "Time", 1, 2 * M_PI / 2.0},
               {1, "BampTrans", 4, 2 * M_PI / 4.5},
               {2, "multiplier", 1, 10 * M_PI}};
  // fmod gives the time in the first period with the same phase as the month. It is smaller than
  // the period, so the comparison with month sorts the two samples into the right vector.
  for (const auto& c : cases) {
    VQ_BrushObj* object = objects[c.object];
    std::vector<float> late, early;
    for (double t : {month, std::fmod(month, c.period)}) {
      object->Effect()->SetEffectTime(t);
      object->Update(0.0f);
      object->Draw(&light());
      (t == month ? late : early) = Bound(object, c.name, c.count);
    }
    ExpectNear(late, early, 1e-4f, c.name);
  }
}

// Every unsigned field 0 or 2^32 - 1: every class binds finite values.
TEST_F(ShaderEffects, ExtremeRecordsBindFiniteValues) {
  // 0 exposes divisions by a stored field, and 2^32 - 1 exposes overflow and signed conversions.
  for (uint32_t v : {0u, 0xFFFFFFFFu}) {
    VQ_PatternBrush pattern;
    VQ_BackgroundCopy copy;
    VQ_WavesFX waves;
    VQ_UnderwaterFX under;
    VQ_WaterFX water;
    VQ_LightFX lamp;
    VQ_LightFX_II blend;
    blend.effectLink = VQ_HLSLEffectFile(190, kLibraryFileName);
    std::vector<VQ_FX_Constructor*> all = {&pattern, &copy, &waves, &under, &water, &lamp, &blend};
    for (VQ_FX_Constructor* fx : all) {
      fx->speed.SetValue(v);
      fx->scale.SetValue(v);
      fx->phase.SetValue(v);
    }
    for (auto* p : {&pattern.patternScale, &pattern.offsetX, &pattern.offsetY, &waves.amplitude,
                    &waves.period, &under.amplitude, &under.period, &water.profile,
                    &water.bumpAmount, &water.rippleScale, &water.waveLength, &water.shadow,
                    &water.lightHeight, &lamp.intensity, &blend.intensity})
      p->SetValue(v);
    pattern.rotation.SetValue(v);
    waves.direction.SetValue(v);
    water.direction.SetValue(v);
    for (VQ_FX_Constructor* fx : all) {
      VQ_BrushObj* object = Play(*fx);
      // The brush divides the picture size by the pattern size, so the clone gets a texture and a
      // size of 4 by hand before it draws.
      if (auto* brush = dynamic_cast<VQ_PatternBrush*>(object->Effect())) {
        brush->frames = {device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed)};
        brush->patternWidth = brush->patternHeight = 4;
      }
      object->Update(1.0f);
      object->Draw(&light());
      // Objects of one class share their effect, so the values have to be read before the next
      // object draws and binds its own.
      gfx::Effect* effect = object->Effect()->GetEffect();
      ASSERT_NE(effect, nullptr);
      for (const gfx::EffectParam& p : effect->File().params) {
        if (p.kind != gfx::EffectParam::Kind::Float) continue;
        std::vector<float> values(p.Floats());
        effect->GetFloatArray(p.name, values.data(), p.Floats());
        for (float f : values) EXPECT_TRUE(std::isfinite(f)) << v << " " << p.name;
      }
    }
  }
}

// ---- the base's own operations ----

TEST_F(ShaderEffects, GridResetRectsAndNewIds) {
  // One cell has four vertices and two triangles, which are counted as indexed primitives, so the
  // plain count stays 0.
  VQ_GridMesh grid;
  grid.SetGrid(1, 1);
  ASSERT_EQ(grid.vertices.vertexCount, 4);
  EXPECT_EQ(grid.indexedPrimitiveCount, 2);
  EXPECT_EQ(grid.primitiveCount, 0);
  // The corners run along x = 0 first and then along x = 16, the order in which the grid stores
  // its vertices. SetGrid has to come before the fill, as it makes the vertices.
  const DX_V::PT c[4] = {{0, 0, 0, 0, 0}, {0, 9, 0, 0, 1}, {16, 0, 0, 1, 0}, {16, 9, 1, 1, 1}};
  grid.FillFromCorners(c[0], c[1], c[2], c[3]);
  const DX_V::PT* v = grid.vertices.Lock();
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 4; ++i) {  // a 1 x 1 grid holds the corners in order
    EXPECT_EQ(v[i].x, c[i].x) << i;
    EXPECT_EQ(v[i].y, c[i].y) << i;
    EXPECT_EQ(v[i].v, c[i].v) << i;
  }
  grid.vertices.Unlock();

  VQ_WavesFX waves;
  waves.quad.SetFromSize(100, 50, base::Vec3{60, 40, 0});
  std::vector<VQ_ScreenRect> rects;
  waves.CollectScreenRects(rects);
  // The quad is placed by its centre: 60 - 100 / 2 = 10 and 40 - 50 / 2 = 15, followed by width
  // and height.
  EXPECT_EQ(rects, (std::vector<VQ_ScreenRect>{{10, 15, 100, 50}}));
  // Two updates are needed, because the first one only gives the clock its starting point.
  waves.Update(0.0);
  waves.Update(0.1);
  EXPECT_GT(waves.EffectTime(), 0.0);
  waves.Reset();
  EXPECT_EQ(waves.EffectTime(), 0.0);
  EXPECT_EQ(waves.speed.last, 0.0);
  const base::Guid before = waves.maskKey.id;
  waves.maskKey.name = u"old";
  waves.maskTexture = device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  waves.RenewIds();
  // A new id must not stay tied to the old picture, so the name is emptied and the texture
  // released along with it.
  EXPECT_FALSE(waves.maskKey.id == before);
  EXPECT_TRUE(waves.maskKey.name.empty());
  EXPECT_EQ(waves.maskKey.flag, 1);
  EXPECT_FALSE(waves.maskTexture);
}

// ---- the render object and the chains ----

TEST_F(ShaderEffects, OnePredicateCountsSwitchesAndCopies) {
  // Modes -1 and 0 draw nothing for a waves effect. For a light blend the blend decides first: 0
  // switches the object off even in modes 1 and 2, while blend 2 draws even in mode 0. The scene
  // copy goes with mode 2, provided the object draws at all.
  const struct {
    int mode, blend;  // blend < 0: a waves effect
    int draws;
    bool copies;
  } cases[] = {{-1, -1, 0, false}, {0, -1, 0, false}, {1, -1, 1, false}, {2, -1, 1, true},
               {3, -1, 1, false},  {1, 0, 0, false},  {2, 0, 0, false},  {0, 2, 1, false},
               {2, 5, 1, true}};
  for (const auto& c : cases) {
    std::unique_ptr<VQ_FX_Constructor> fx;
    if (c.blend < 0) {
      fx = std::make_unique<VQ_WavesFX>();
    } else {
      auto blend = std::make_unique<VQ_LightFX_II>();
      blend->blendMode.value = c.blend;
      fx = std::move(blend);
    }
    // Set on the template before Play, which clones it.
    fx->mode.value = c.mode;
    VQ_BrushObj* object = Play(*fx);
    EXPECT_EQ(object->DrawsToLightMap(), c.draws) << c.mode << " " << c.blend;
    EXPECT_EQ(object->NeedsSceneCopy(1), c.copies) << c.mode << " " << c.blend;
    EXPECT_FALSE(object->NeedsSceneCopy(2));
    object->visible = false;
    EXPECT_EQ(object->DrawsToLightMap(), 0);
  }
}

// Every mode with every blend reaches the back buffer with the view stack empty.
TEST_F(ShaderEffects, ChainsOfEveryModeAndBlendStayBalanced) {
  for (int mode = -1; mode <= 3; ++mode) {
    for (int blend = 0; blend <= 5; ++blend) {
      // Without this the objects of earlier combinations would stay in the slide and be drawn
      // again.
      slide_.runObjects.clear();
      VQ_LightFX_II fx;
      fx.effectLink = VQ_HLSLEffectFile(190, kLibraryFileName);
      fx.mode.value = mode;
      fx.blendMode.value = blend;
      VQ_WavesFX waves;
      waves.mode.value = mode;
      Play(fx);
      Play(waves);
      // The second frame starts from whatever state the first one left behind.
      for (int frame = 0; frame < 2; ++frame) {
        Render();
        EXPECT_FALSE(light().InsideLightMap()) << mode << " " << blend;
        EXPECT_TRUE(GetViewQuadStack().empty()) << mode << " " << blend;
        EXPECT_EQ(light().drawFlags, 0);
      }
    }
  }
}

// A render object that notes the replace bit it was drawn with.
class Witness : public ZQK_RenderObj {
 public:
  Witness() : ZQK_RenderObj(nullptr) {}
  void Draw(VQ_2D_Light* target) override { flags.push_back(target->drawFlags); }
  void Update(double) override {}
  std::vector<int> flags;
};

// The replace bit belongs to the object that switched; an object whose draw will not cover the
// quad (no effect) keeps the picture so far instead of leaving the cleared target.
TEST_F(ShaderEffects, TheReplaceBitEndsWithItsObjectAndAMissingEffectKeepsThePicture) {
  auto* witness = new Witness();
  // Pushed before the waves, so it has the lower index and is drawn after them. The slide's
  // pointer keeps it alive for the check after Render.
  slide_.runObjects.push_back(VQ_SafePtr<ZQK_RenderObj>(witness));
  VQ_WavesFX waves;
  waves.mode.value = 1;
  VQ_BrushObj* switching = Play(waves);  // drawn first (the pass runs from the last object)
  ASSERT_TRUE(switching->Effect()->CoversTarget());
  Render();
  // One entry shows that it was drawn once, and the 0 that no flag was left over from the waves.
  EXPECT_EQ(witness->flags, std::vector<int>{0});

  slide_.runObjects.clear();
  VQ_WavesFX missing;
  missing.mode.value = 1;
  missing.effectLink = VQ_HLSLEffectFile(77, u"Nowhere.dll");
  VQ_BrushObj* lost = Play(missing);
  // A library that cannot be found leaves the effect empty. That differs from scene HLSL or an
  // unknown id in our own library, which fall back to the class's effect.
  EXPECT_FALSE(lost->Effect()->GetEffect());
  EXPECT_FALSE(lost->Effect()->CoversTarget());
  const auto calls = Render();
  // Back on the back buffer, the picture so far is drawn once more.
  size_t back = 0;
  // Looks for the last change of render target; what follows it is drawn on the back buffer.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind("SetRenderTarget", 0) == 0) back = i;
  int draws = 0;
  for (size_t i = back; i < calls.size(); ++i) draws += calls[i].rfind("DrawPrimitive", 0) == 0;
  EXPECT_EQ(draws, 1);
}

// Scene HLSL and an id our library does not ship play with the class's own effect.
TEST_F(ShaderEffects, ForeignEffectsPlayWithTheClassEffect) {
  VQ_ResourceItem file(zqk_string(u"waves.fx"));
  const std::string hlsl = "float4 main() : COLOR { return 0; }";
  file.SetBytes(hlsl.data(), hlsl.size());
  // Entered under the same key that the waves link to, so the link does find a file and the
  // fallback is not due to a failed lookup.
  manager_.GetTables().linkItems[VQ_LinkKey{u"waves.fx", 5}] = {file};
  VQ_WavesFX waves;
  waves.effectLink = VQ_HLSLEffectFile(VQ_LinkKey{u"waves.fx", 5});
  VQ_LightFX_II blend;
  blend.effectLink = VQ_HLSLEffectFile(4000, kLibraryFileName);
  gfx::Effect* ours77 = Play(waves)->Effect()->GetEffect();
  gfx::Effect* ours190 = Play(blend)->Effect()->GetEffect();
  ASSERT_TRUE(ours77 && ours190);
  // Equal pointers show that the manager's shared effect is used and not a second copy of it.
  EXPECT_EQ(ours77, manager_.GetEffect(VQ_HLSLEffectFile(77, kLibraryFileName)).Get());
  EXPECT_EQ(ours190, manager_.GetEffect(VQ_HLSLEffectFile(190, kLibraryFileName)).Get());
}

}  // namespace
