// The cloud, centre, Kolvane and line effects on the recording device: their records
// (hand-written fixtures of every version, written back), the values they bind (read back from
// the shared effect) and the mended cases.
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
#include "screenfx/VQ_EffectBases.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_CentralFX.h"
#include "screenfx/VQ_CloudFX.h"
#include "screenfx/VQ_KolvaneFX.h"
#include "screenfx/VQ_LineFX.h"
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

// Adds nothing to the shared slide fixture; it only gives these tests a suite name of their own.
class Effects3 : public effect_null::EffectSlideTest {};

// Records nest outwards in: a class writes its head and own fields, then its base's whole record,
// so `fx` closes this one. The z of 7 is not zero, so a reader that dropped it would fail the
// write-back comparison.
RecordBytes Central(float x, float y, const RecordBytes& fx = Fx()) {
  return RecordBytes().Head(u"VQ_CentralBased", 1).F32(x).F32(y).F32(7).Append(fx);
}

// Laid out like Central, except that the line's angle in degrees comes before the centre.
RecordBytes Line(uint32_t degrees, float x, float y, const RecordBytes& fx = Fx()) {
  return RecordBytes().Head(u"VQ_LineBased", 1).U32(degrees).F32(x).F32(y).F32(7).Append(fx);
}

// The two links differ in both name and id (5 and 6), so swapped images would show. The direction
// record has to stay last: CurrentRecords cuts exactly that many bytes off the end to get the
// cloud's own part.
RecordBytes Cloud() {
  return RecordBytes().Head(u"VQ_CloudFX", 1).I32(255).I32(0x00FFFF00).Append(Link(u"c.png", 5))
      .Append(Link(u"d.png", 6)).U32(50).U32(10).U32(50).U32(4).U32(20).I32(1).U32(3).U32(4)
      .Append(Direction(0, 90));
}

// ---- records ----

// The current record of each of the ten classes: its head and own fields, then its bases.
struct CurrentRecord {
  // Compared with the class name in error texts, and used to measure the length of the head.
  std::u16string name;
  // Head included. Its size marks where a cut stops lying in the class's own fields and starts
  // lying in a base's.
  RecordBytes own;
  RecordBytes bases;
  // Starts from an empty record because Append changes the object it is called on; `own` and
  // `bases` must stay as they are.
  RecordBytes Whole() const { return RecordBytes().Append(own).Append(bases); }
};

// The order matters: the write-back test picks the cloud as entry 0 and the linear effect as entry
// 5. Version numbers here are the ones the writer puts out, since the bytes must come back
// unchanged.
std::vector<CurrentRecord> CurrentRecords() {
  const RecordBytes cloud = Cloud();
  const RecordBytes direction = Direction(0, 90);
  // Cloud() yields the complete record, so the direction part is cut off the copy again; otherwise
  // Whole() would hold it twice.
  RecordBytes cloudOwn = cloud;
  cloudOwn.Cut(direction.Size());
  return {
      {u"VQ_CloudFX", cloudOwn, direction},
      {u"VQ_ExpandFX", RecordBytes().Head(u"VQ_ExpandFX", 2).U32(50).U32(20).I32(3), Central(100, 200)},
      {u"VQ_RadialWaveFX", RecordBytes().Head(u"VQ_RadialWaveFX", 3).U32(40).U32(30).U32(20).I32(1),
       Central(10, 20)},
      {u"VQ_RotationFX", RecordBytes().Head(u"VQ_RotationFX", 1).U32(2000).U32(90).I32(1), Central(1, 2)},
      {u"VQ_BendFX", RecordBytes().Head(u"VQ_BendFX", 2).U32(50).U32(20).U32(10).I32(4), Central(5, 6)},
      {u"VQ_KolvaneLinear", RecordBytes().Head(u"VQ_KolvaneLinear", 1), Direction(100, 90)},
      {u"VQ_KolvaneRadial", RecordBytes().Head(u"VQ_KolvaneRadial", 2).U32(50).I32(2), Central(3, 4)},
      {u"VQ_KolvaneVortical", RecordBytes().Head(u"VQ_KolvaneVortical", 1).U32(30).U32(45).I32(1).U32(50),
       Central(3, 4)},
      {u"VQ_PerspectiveFX", RecordBytes().Head(u"VQ_PerspectiveFX", 3).U32(100).U32(2).I32(4).U32(60),
       Line(30, 480, 270)},
      {u"VQ_StretchFX", RecordBytes().Head(u"VQ_StretchFX", 1).I32(1).U32(50).U32(30), Line(0, 960, 540)},
  };
}

// Each record is read through the common base class, so the concrete class has to come from the
// name in the head. Writing the object back then proves that no field was lost, moved or rounded
// on the way in.
TEST_F(Effects3, CurrentRecordsAreWrittenBackIdentically) {
  std::vector<RecordBytes> records;
  for (const CurrentRecord& r : CurrentRecords()) records.push_back(r.Whole());
  for (const RecordBytes& record : records) {
    // Starts at 1, so the check for 0 below also fails if the reader never reports how many bytes
    // remain.
    uint64_t left = 1;
    auto object = ReadAs<VQ_FX_Constructor>(record, &left);
    ASSERT_TRUE(object);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(object->mode.value, 1);
    EXPECT_EQ(Written(*object), record.Bytes());
  }
  // A linear record is its head and the direction record, nothing else.
  auto linear = ReadAs<VQ_KolvaneLinear>(records[5]);
  // Direction(100, 90) supplies both numbers: its first argument is the amplitude, its second the
  // angle.
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->amplitude.value, 100u);
  EXPECT_EQ(linear->direction.value, 90u);
  auto cloud = ReadAs<VQ_CloudFX>(records[0]);
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->secondImage.value, (VQ_LinkKey{u"d.png", 6}));
  EXPECT_EQ(cloud->params.flip.value, 1);
  EXPECT_FLOAT_EQ(cloud->threshold.result, 2.0f);
}

// Older records differ from the current ones by a shifted mode number or by absent fields, which
// then take a default. Each part checks the value after reading, not the stored one: a bend mode
// stored as 1 becomes 1 + 3 = 4.
TEST_F(Effects3, OlderVersionsReadToTheirCurrentValues) {
  // Expand v1: mode + 2; bend v1: mode + 3; radial wave v1 has no own fields.
  auto expand = ReadAs<VQ_ExpandFX>(
      RecordBytes().Head(u"VQ_ExpandFX", 1).U32(50).U32(20).I32(0).Append(Central(1, 2)));
  ASSERT_TRUE(expand);
  EXPECT_EQ(expand->expandMode.value, 2);
  auto bend = ReadAs<VQ_BendFX>(
      RecordBytes().Head(u"VQ_BendFX", 1).U32(50).U32(20).U32(1).I32(1).Append(Central(1, 2)));
  ASSERT_TRUE(bend);
  EXPECT_EQ(bend->bendMode.value, 4);
  // Version 1 goes straight from the head to the centre record, so the amplitude keeps its default
  // of 50. Nothing left over and a centre y of 20 show that the reader did not take base bytes for
  // own fields.
  for (int32_t version : {1, 2}) {
    RecordBytes b = RecordBytes().Head(u"VQ_RadialWaveFX", version);
    if (version == 2) b.U32(40).U32(30).U32(20).I32(1);
    uint64_t left = 1;
    auto wave = ReadAs<VQ_RadialWaveFX>(b.Append(Central(10, 20)), &left);
    ASSERT_TRUE(wave);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(wave->waveAmplitude.value, version == 1 ? 50u : 40u);
    EXPECT_FLOAT_EQ(wave->centre.value.y, 20.0f);
  }
  // Version 1 has no mode field; the mode reads as 0 and the strength is still taken from the
  // record.
  auto radial = ReadAs<VQ_KolvaneRadial>(
      RecordBytes().Head(u"VQ_KolvaneRadial", 1).U32(50).Append(Central(3, 4)));
  ASSERT_TRUE(radial);
  EXPECT_EQ(radial->radialMode.value, 0);
  EXPECT_EQ(radial->amplitude.value, 50u);
  // Perspective v1 kinds: P 40 -> (P, Q, mode).
  const struct {
    int32_t kind;
    uint32_t p, q;
  } kinds[] = {{0, 40, 0}, {1, 0, 40}, {2, 40, 40}};
  for (const auto& k : kinds) {
    auto p = ReadAs<VQ_PerspectiveFX>(
        RecordBytes().Head(u"VQ_PerspectiveFX", 1).U32(40).U32(2).I32(k.kind).Append(Line(0, 1, 2)));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->forward.value, k.p) << k.kind;
    EXPECT_EQ(p->backward.value, k.q) << k.kind;
    EXPECT_EQ(p->perspectiveMode.value, 3) << k.kind;
    // An old record is written back in the current version: the backward strength, which version 1
    // had no field for, follows the mode.
    EXPECT_EQ(Written(*p), RecordBytes().Head(u"VQ_PerspectiveFX", 3).U32(k.p).U32(2).I32(3)
                               .U32(k.q).Append(Line(0, 1, 2)).Bytes());
  }
  // From version 2 the third field is a real mode and is kept as it stands. There is no backward
  // field yet, so that strength is 0.
  auto p2 = ReadAs<VQ_PerspectiveFX>(
      RecordBytes().Head(u"VQ_PerspectiveFX", 2).U32(40).U32(2).I32(1).Append(Line(0, 1, 2)));
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->perspectiveMode.value, 1);
  EXPECT_EQ(p2->backward.value, 0u);
}

// Tries every length from one byte short down to the bare head, so each field boundary and each
// place inside a field is hit once.
TEST_F(Effects3, CutRecordsAreErrorsWithTheClassAndOffset) {
  // Every class, cut anywhere after its head (class name and version): an error with the
  // offset, naming the class while the cut lies in its own fields.
  for (const CurrentRecord& r : CurrentRecords()) {
    const RecordBytes whole = r.Whole();
    const std::string name(r.name.begin(), r.name.end());
    // Only the length of the head is wanted, so the version passed here does not matter.
    const size_t head = RecordBytes().Head(r.name, 1).Size();
    for (size_t cut = 1; cut + head <= whole.Size(); ++cut) {
      RecordBytes b = whole;
      b.Cut(cut);
      try {
        ReadAs<VQ_FX_Constructor>(b);
        // Reached only when the read did not throw. It records a failure and lets the loop go on,
        // so one run lists all accepted cuts.
        ADD_FAILURE() << name << " accepted a cut of " << cut;
      } catch (const VQ_Error& e) {
        EXPECT_THAT(e.Describe(), HasSubstr("record at offset")) << name << " " << cut;
        // When exactly the own part remains, the read fails in the base record, whose name may
        // stand in the text instead. The linear effect's own part is its head alone, so this
        // branch is not entered for it.
        if (whole.Size() - cut < r.own.Size()) {
          EXPECT_THAT(e.Describe(), HasSubstr(name + " record at offset")) << cut;
        }
      }
    }
  }
}

// ---- bound values ----

TEST_F(Effects3, CloudBindsItsQuadTransformAndDrift) {
  light();
  GetCurrentSceneFrame().width = 1000;
  GetCurrentSceneFrame().height = 500;
  VQ_CloudFX cloud;
  cloud.effectLink = VQ_HLSLEffectFile(VQ_CloudFX::kEffectId, kLibraryFileName);
  // A quad of 200 x 200 pixels at (100, 50) in a frame of 1000 x 500. As fractions that is width
  // 0.2, left 0.1, height 0.4, top 0.1, the order in which maskTexShift holds them.
  cloud.quad.c0.value = {100, 50, 0};
  cloud.quad.c1.value = {100, 250, 0};
  cloud.quad.c2.value = {300, 50, 0};
  cloud.quad.c3.value = {300, 250, 0};
  cloud.color1.value = 255;
  cloud.direction.SetValue(90u);
  cloud.params.flip.value = 1;
  cloud.params.transformScale.SetValue(50u);
  cloud.params.transformHeight.SetValue(4u);
  // Play works on a copy of the effect, so later checks and changes go through `clone`, and a
  // change to `cloud` needs another Play.
  VQ_BrushObj* object = Play(cloud);
  auto* clone = static_cast<VQ_CloudFX*>(object->Effect());
  ExpectNear(std::vector<float>(clone->maskTexShift, clone->maskTexShift + 4), {0.2f, 0.1f, 0.4f, 0.1f},
             1e-6f, "mask_tex_shift");
  EXPECT_FALSE(clone->CoversTarget());
  // No frame: nothing drawn.
  device_->GetTrace().Clear();
  // The trace was cleared just before, so draws made while starting the slide are not counted.
  object->Draw(&light());
  EXPECT_EQ(Count(device_->GetTrace().Calls(), "Draw"), 0);
  // A picture of our library as the cloud image.
  cloud.cloudImage.value = VQ_LinkKey{kLibraryFileName, 5};
  object = Play(cloud);
  clone = static_cast<VQ_CloudFX*>(object->Effect());
  // Without a frame Draw draws nothing, and the values read below would not come from this effect.
  ASSERT_NE(clone->cloudFrames.CurrentFrame(), nullptr);
  clone->SetEffectTime(2.0);
  object->Draw(&light());
  // Two seconds at 90 degrees: the drift has length 2 and lies wholly on the second axis.
  ExpectNear(Bound(object, "Velocity", 2), {0, 2}, 1e-6f, "Velocity");
  ExpectNear(Bound(object, "tex_shift", 4), {1, -1, 0, 1}, 0, "tex_shift");
  ExpectNear(Bound(object, "PX_Transform", 1), {0.5f}, 1e-6f, "PX");
  ExpectNear(Bound(object, "PY_TransformH", 1), {1.5f}, 1e-6f, "PYH");
  ExpectNear(Bound(object, "PY_TransformZ", 1), {1.0f}, 1e-6f, "PYZ");
  // Colour 255 has only its low byte set, and that byte is red.
  ExpectNear(Bound(object, "ColorK1", 3), {1, 0, 0}, 0, "ColorK1");
  ExpectNear(Bound(object, "Threshold", 1), {1.0f}, 0, "Threshold");
  // Scale (aspect / s, 1 / s) with s 0.4; a scale of 0 counts as 0.02.
  ExpectNear(Bound(object, "Scale", 2), {1920.0f / 1080.0f / 0.4f, 2.5f}, 1e-4f, "Scale");
  clone->scale.SetValue(0u);
  object->Draw(&light());
  ExpectNear(Bound(object, "Scale", 2), {1920.0f / 1080.0f / 0.02f, 50.0f}, 1e-3f, "Scale 0");
}

TEST_F(Effects3, CentreEffectsBindTheirValues) {
  light();
  GetCurrentSceneFrame().width = 1920;
  GetCurrentSceneFrame().height = 1080;
  // Expand: mode 0 +A, mode 1 -B, half faded.
  const struct {
    int mode;
    float fade;
    float x, y;
  } expands[] = {{0, 1, 0.25f, 0}, {1, 1, 0, 0.1f}, {0, 0.5f, 0.125f, 0}, {1, 0.5f, 0, 0.05f}};
  for (const auto& e : expands) {
    VQ_ExpandFX expand;
    expand.expandMode.value = e.mode;
    expand.backward.SetValue(20u);
    expand.centre.value = {960, 540, 0};
    VQ_BrushObj* object = Play(expand);
    auto* timeline = new ZQK_Timing();
    // The timeline goes on the playing copy, because Play has already run. The zero step of Update
    // below moves no time on.
    object->Effect()->timing.SetTiming(timeline);
    timeline->value = e.fade;
    object->Update(0.0);
    object->Draw(&light());
    ExpectNear(Bound(object, "amplitude", 2), {e.x, e.y}, 1e-6f, "expand");
    ExpectNear(Bound(object, "Center", 2), {0.5f, 0.5f}, 1e-6f, "expand centre");
  }
  // Radial wave with its defaults at 1920 x 1080.
  VQ_RadialWaveFX wave;
  VQ_BrushObj* object = Play(wave);
  object->Effect()->SetEffectTime(10.0);
  object->Draw(&light());
  // The second factor is 1080 / 1920 = 0.5625, which makes up for the picture's aspect.
  ExpectNear(Bound(object, "bg_scale_factor", 2), {1, 0.5625f}, 1e-6f, "bg_scale_factor");
  ExpectNear(Bound(object, "frequency", 1), {166.6667f}, 1e-2f, "frequency");
  ExpectNear(Bound(object, "amplitude", 1), {0.0125f}, 1e-7f, "amplitude");
  // The wave's clock runs backwards at 0.08 per second: 10 s give -0.8.
  ExpectNear(Bound(object, "time", 1), {-0.8f}, 1e-6f, "time");

  // Rotation: k 1 and beta 0, k 2 and beta 90, k 0 binds as a circle.
  const struct {
    uint32_t k;
    uint32_t beta;
    float a, b, c, d;
  } rotations[] = {{1000, 0, 1, 1, 1, 1}, {2000, 90, 1, 0.5f, 2, 1}, {0, 0, 1, 1, 1, 1}};
  const float theta = 0.7f;
  for (const auto& r : rotations) {
    VQ_RotationFX rotation;
    rotation.ellipse.SetValue(r.k);
    rotation.axisAngle.value = r.beta;
    // Setting the angle directly tests the matrix with no clock or device involved. At 0.7 rad
    // sine and cosine differ and neither is 0, so swapped entries would be caught.
    rotation.angle = theta;
    float m[4];
    rotation.CoordTransform(m);
    const float c = std::cos(theta), s = std::sin(theta);
    ExpectNear({m[0], m[1], m[2], m[3]}, {r.a * c, r.b * s, -r.c * s, r.d * c}, 1e-5f,
               "rotation k " + std::to_string(r.k));
  }
  VQ_RotationFX rotation;
  EXPECT_EQ(rotation.timing.timeMode.value, 2);
  rotation.effectLink = VQ_HLSLEffectFile(VQ_RotationFX::kEffectId, kLibraryFileName);
  rotation.centre.value = {480, 270, 0};
  object = Play(rotation);
  object->Update(0.0);
  object->Draw(&light());
  // The offset is the negated centre as a fraction of the picture: -480 / 1920 and -270 / 1080.
  ExpectNear(Bound(object, "offset", 2), {-0.25f, -0.25f}, 1e-6f, "offset");
  ExpectNear(Bound(object, "mix_color", 4), {1, 1, 1, 1}, 0, "mix_color");
  // The matrix itself was checked above; here it only matters that finite numbers reach the
  // shader.
  for (float v : Bound(object, "coord_transf", 4)) EXPECT_TRUE(std::isfinite(v));

  // Bend: mode 0 -A, mode 1 +A.
  for (int mode : {0, 1}) {
    VQ_BendFX bend;
    bend.effectLink = VQ_HLSLEffectFile(VQ_BendFX::kEffectId, kLibraryFileName);
    bend.amplitudeA.SetValue(50u);
    bend.bendMode.value = mode;
    object = Play(bend);
    object->Update(0.0);
    object->Draw(&light());
    // A strength of 50 binds as 0.1, that is 50 / 500; the mode changes the sign alone.
    ExpectNear(Bound(object, "Angle", 1), {mode == 0 ? -0.1f : 0.1f}, 1e-6f, "bend");
  }
}

// The shift is the fraction of a 2 pi period already passed: 7.0 is 0.716815 past one period, and
// 0.716815 / 6.283185 = 0.11408. It lies in [0, 1), so a whole period gives 0 and a moment before
// it stays below 1 even in single precision.
TEST_F(Effects3, KolvaneShiftAndFlows) {
  EXPECT_FLOAT_EQ(KolvaneShift(0.0), 0.0f);
  EXPECT_NEAR(KolvaneShift(7.0), 0.11408f, 1e-5f);
  EXPECT_FLOAT_EQ(KolvaneShift(VQ_FX_Constructor::kTwoPi), 0.0f);
  EXPECT_GT(KolvaneShift(VQ_FX_Constructor::kTwoPi - 1e-4), 0.9999f);
  EXPECT_LT(KolvaneShift(VQ_FX_Constructor::kTwoPi - 1e-4), 1.0f);

  for (uint32_t degrees : {0u, 90u}) {
    VQ_KolvaneLinear linear;
    linear.effectLink = VQ_HLSLEffectFile(VQ_KolvaneLinear::kEffectId, kLibraryFileName);
    linear.amplitude.SetValue(100u);
    linear.direction.SetValue(degrees);
    VQ_BrushObj* object = Play(linear);
    object->Draw(&light());
    // Strength 100 binds as length 0.2. At 90 degrees the second component is negative.
    ExpectNear(Bound(object, "Direction", 2), degrees == 0 ? std::vector<float>{0.2f, 0}
                                                           : std::vector<float>{0, -0.2f},
               1e-6f, "linear");
  }
  for (int mode : {0, 1, 2}) {
    VQ_KolvaneRadial radial;
    radial.effectLink = VQ_HLSLEffectFile(VQ_KolvaneRadial::kEffectId, kLibraryFileName);
    radial.amplitude.SetValue(50u);
    radial.radialMode.value = mode;
    VQ_BrushObj* object = Play(radial);
    object->Draw(&light());
    // The strength 50 / 200 = 0.25 goes into the second component for mode 0 and into the first
    // for modes 1 and 2.
    ExpectNear(Bound(object, "Amplitude", 2),
               mode == 0 ? std::vector<float>{0, 0.25f} : std::vector<float>{0.25f, 0}, 1e-6f,
               "radial");
    VQ_KolvaneVortical vortical;
    vortical.effectLink = VQ_HLSLEffectFile(VQ_KolvaneVortical::kEffectId, kLibraryFileName);
    vortical.amplitude.SetValue(50u);
    vortical.vorticalMode.value = mode;
    object = Play(vortical);
    object->Draw(&light());
    // Mode 1 alone reverses the swirl; modes 0 and 2 bind the same value.
    ExpectNear(Bound(object, "Amplitude", 1), {mode == 1 ? -0.25f : 0.25f}, 1e-6f, "vortical");
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectNear(Bound(object, "r_matrix2", 16), identity, 0, "r_matrix2");
    ExpectNear(Bound(object, "r_matrix3", 16), identity, 0, "r_matrix3");
  }
}

TEST_F(Effects3, LineEffectsBindTheirValues) {
  // With t = strength / 100 x fade in radians, the expected amplitude is 0.2 (cos t - 1) and the
  // factor 2 sin t. At t = 1 these are -0.0919395 and 1.682942. The backward strength turns only
  // the sine's sign, and zero strength gives 0 for both.
  const struct {
    int mode;
    uint32_t p, q;
    float fade;
    float amplitude, pFactor;
  } perspectives[] = {{0, 100, 0, 1, -0.0919395f, 1.682942f},
                      {0, 100, 0, 0.5f, -0.0244835f, 0.958851f},
                      {1, 0, 100, 1, -0.0919395f, -1.682942f},
                      {0, 0, 0, 1, 0, 0}};
  for (const auto& c : perspectives) {
    VQ_PerspectiveFX p;
    p.forward.SetValue(c.p);
    p.backward.SetValue(c.q);
    p.depth.SetValue(3u);  // depth 30
    p.perspectiveMode.value = c.mode;
    auto* timeline = new ZQK_Timing();
    p.timing.SetTiming(timeline);
    timeline->value = c.fade;
    float a = 0, pa = 0;
    // Amplitudes is called on the effect itself, so the timeline was set on `p` and no slide has
    // to play.
    p.Amplitudes(a, pa);
    EXPECT_NEAR(a, c.amplitude, 1e-5f) << c.mode << " " << c.fade;
    EXPECT_NEAR(pa, c.pFactor * 30.0f, 1e-3f) << c.mode << " " << c.fade;
  }
  // Lt of its own at the scene centre: (1 / H, 0, -0.5 / H).
  VQ_PerspectiveFX p;
  p.centre.value = {960, 540, 0};
  // An empty texture will do, since the lines follow from the centre and angle. Ln describes v -
  // 0.5 = 0, the horizontal line through the centre; Lt is the upright line u - 0.5 = 0 divided by
  // the height.
  p.Load(VQ_Texture());
  ExpectNear({p.ln[0], p.ln[1], p.ln[2]}, {0, 1, -0.5f}, 1e-5f, "Ln");
  ExpectNear({p.lt[0], p.lt[1], p.lt[2]}, {1.0f / 1080, 0, -0.5f / 1080}, 1e-7f, "Lt");

  // Mode 0 takes the second strength negated (30 gives -0.3), mode 1 the first as it is (50 gives
  // 0.5). The fade scales either.
  const struct {
    int mode;
    float fade, want;
  } stretches[] = {{0, 1, -0.3f}, {1, 1, 0.5f}, {0, 0.5f, -0.15f}, {1, 0.5f, 0.25f}};
  for (const auto& s : stretches) {
    VQ_StretchFX stretch;
    stretch.effectLink = VQ_HLSLEffectFile(VQ_StretchFX::kEffectId, kLibraryFileName);
    stretch.stretchMode.value = s.mode;
    stretch.amplitudeA.SetValue(50u);
    stretch.amplitudeB.SetValue(30u);
    VQ_BrushObj* object = Play(stretch);
    auto* timeline = new ZQK_Timing();
    object->Effect()->timing.SetTiming(timeline);
    timeline->value = s.fade;
    object->Update(0.0);
    object->Draw(&light());
    ExpectNear(Bound(object, "amplitude", 1), {s.want}, 1e-6f, "stretch");
  }
}

// Each part compares a time near the start with one about thirty days later, a whole number of
// periods on. The clocks must be wrapped in double precision first: at 2.57 million seconds a
// float moves in steps of 0.25, far too coarse for a tolerance of 1e-4.
TEST_F(Effects3, ClocksAfterThirtyDaysMatchTheSamePhaseNearStart) {
  const double days = 30.0 * 86400.0;
  const double period = 2.0 * M_PI * 1024.0 / 0.08;  // the radial wave's "time" period
  VQ_RadialWaveFX wave;
  VQ_BrushObj* object = Play(wave);
  std::vector<float> near, far;
  // The period is about 80424.8 s, so thirty days hold 32 whole ones; `late` is their end plus the
  // same 3 s.
  const double late = std::floor(days / period) * period + 3.0;
  for (double t : {3.0, late}) {
    object->Effect()->SetEffectTime(t);
    object->Draw(&light());
    (t == 3.0 ? near : far) = Bound(object, "time", 1);
  }
  ExpectNear(far, near, 1e-4f, "time");

  VQ_RotationFX rotation;
  const double turn = 2.0 * M_PI * 1024.0;
  // Update turns the effect's time into the angle and CoordTransform reads that angle, so the
  // three calls must keep this order.
  rotation.SetEffectTime(1.0);
  rotation.Update(0.0);
  float a[4], b[4];
  rotation.CoordTransform(a);
  rotation.SetEffectTime(std::floor(days / turn) * turn + 1.0);
  rotation.Update(0.0);
  rotation.CoordTransform(b);
  ExpectNear({b[0], b[1], b[2], b[3]}, {a[0], a[1], a[2], a[3]}, 1e-4f, "coord_transf");

  // The cloud's drift wraps by 1024. Direction 360 (an angle of 360 - 360 = 0) is exact in
  // single precision, so the drift is (-t, 0); other angles carry the float direction's
  // rounding (about 2e-7 of t across the drift).
  GetCurrentSceneFrame().width = 1000;
  GetCurrentSceneFrame().height = 500;
  VQ_CloudFX cloud;
  cloud.effectLink = VQ_HLSLEffectFile(VQ_CloudFX::kEffectId, kLibraryFileName);
  // The cloud needs an image here, as without a frame it draws nothing and binds no drift.
  cloud.cloudImage.value = VQ_LinkKey{kLibraryFileName, 5};
  cloud.direction.SetValue(360u);
  VQ_BrushObj* drift = Play(cloud);
  std::vector<float> start, month;
  for (double t : {2.0, std::floor(days / 1024.0) * 1024.0 + 2.0}) {
    drift->Effect()->SetEffectTime(t);
    drift->Draw(&light());
    (t == 2.0 ? start : month) = Bound(drift, "Velocity", 2);
  }
  // The early value is checked against a known number first; otherwise two equally wrong values
  // would pass the comparison that follows.
  ExpectNear(start, {-2, 0}, 1e-6f, "Velocity at 2");
  ExpectNear(month, start, 1e-4f, "Velocity");
}

}  // namespace
