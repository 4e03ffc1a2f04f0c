// The underwater light on the recording device: its record versions (hand-written fixtures,
// written back), and the frame it always routes through the light map and effect 88.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "platform/resources/ResourceModule.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/OffscreenSizeHint.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/sound/SoundBytes.h"

namespace {

using ::testing::HasSubstr;

// The nested "VQ_UnderwaterFX" record: amplitude, period, then its effect base at version 4.
RecordBytes Effect(uint32_t amplitude, uint32_t period, uint32_t speed, int32_t mode) {
  RecordBytes b;
  b.Head(u"VQ_UnderwaterFX", 1).U32(amplitude).U32(period);
  b.Head(u"VQ_FX_Constructor", 4).U32(speed).I32(mode);
  b.WS(u"{11111111-2222-3333-4444-555555555555}").WS(u"mask").Byte(1);
  b.WS(u"Ulbrame.dll").U32(88).U32(0).U32(60);
  for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(i * 10));
  b.I32(-3).U32(7);
  return b.Append(soundbytes::BaseV4(u"Under"));
}

RecordBytes Base() { return RecordBytes().Head(u"VQ_2D_Light", 1); }

std::unique_ptr<FakeUndervater> ReadUnder(const RecordBytes& bytes) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> light(VQ_2D_Light::ReadByName(in.Ar()));
  return std::unique_ptr<FakeUndervater>(dynamic_cast<FakeUndervater*>(light.release()));
}

std::vector<uint8_t> Written(VQ_2D_Light& light) {
  VQ_Archive out(new VQ_IOF_W());
  light.Write(out);
  return static_cast<VQ_IOF_W*>(out.Get())->Bytes();
}

class Counter : public MediaControl {
 public:
  void OnChange(MediaControl*) override { ++changes; }
  void Detach() override {}
  int changes = 0;
};

class Underwater : public test::NullSlideTest {
 protected:
  void SetUp() override {
    platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
    NullSlideTest::SetUp();
  }
  // A layer over a 64 x 48 picture, prepared in a slide without objects.
  FakeUndervater* Layer() {
    auto* layer = new FakeUndervater();
    layer->imageLink.value.path = u"layer.png";
    Picture(layer->imageLink, 64, 48);
    return Show(layer);
  }
  static int Has(const std::vector<std::string>& calls, const std::string& part) {
    int n = 0;
    for (const std::string& c : calls) n += c.find(part) != std::string::npos;
    return n;
  }
};

// ---- the record ----

TEST_F(Underwater, VersionOneHoldsTheHalvedSpeedOnly) {
  const float constructed = VQ_UnderwaterFX().speed.result;
  const struct {
    uint32_t stored;
    uint32_t value;
    int changes;
  } cases[] = {{25, 12, 1}, {1, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    auto layer = ReadUnder(RecordBytes().Head(u"FakeUndervater", 1).U32(c.stored).Append(Base()));
    ASSERT_NE(layer, nullptr) << c.stored;
    EXPECT_EQ(layer->effect.speed.value, c.value) << c.stored;
    VQ_UnderwaterFX expected;
    if (c.changes != 0) expected.speed.SetValue(c.value);
    EXPECT_FLOAT_EQ(layer->effect.speed.result, c.stored == 0 ? constructed : expected.speed.result)
        << c.stored;
    // Nothing else of the effect is stored: its defaults stay.
    EXPECT_EQ(layer->effect.amplitude.value, 50u);
    EXPECT_EQ(layer->effect.period.value, 50u);
    EXPECT_EQ(layer->effect.effectLink.value.key, VQ_UnderwaterFX::kEffectId);
  }
  // The notification itself: the speed's observers hear of 25 -> 12 but not of 0 -> 0.
  for (const auto& c : cases) {
    FakeUndervater layer;
    Counter counter;
    layer.effect.speed.AppendControl(&counter);
    MemoryArchive in(RecordBytes().U32(c.stored).Append(Base()));
    layer.Read(in.Ar(), 1);
    EXPECT_EQ(counter.changes, c.changes) << c.stored;
    layer.effect.speed.Detach(&counter);
  }
  EXPECT_FLOAT_EQ(constructed, VQ_UnderwaterFX().speed.result);
}

TEST_F(Underwater, OtherVersionsHoldTheEffectRecordAndTheCurrentOneIsWrittenBack) {
  for (int32_t version : {0, 2, 3}) {
    const RecordBytes bytes =
        RecordBytes().Head(u"FakeUndervater", version).Append(Effect(80, 40, 30, 1)).Append(Base());
    auto layer = ReadUnder(bytes);
    ASSERT_NE(layer, nullptr) << version;
    EXPECT_EQ(layer->effect.amplitude.value, 80u) << version;
    EXPECT_EQ(layer->effect.period.value, 40u) << version;
    EXPECT_EQ(layer->effect.speed.value, 30u) << version;
    EXPECT_EQ(layer->effect.mode.value, 1) << version;
    EXPECT_EQ(layer->effect.phase.value, 7u) << version;
    EXPECT_EQ(layer->effect.maskKey.name, u"mask") << version;
    // The scaled values were recomputed as they were assigned.
    VQ_UnderwaterFX expected;
    expected.amplitude.SetValue(80u);
    expected.period.SetValue(40u);
    EXPECT_FLOAT_EQ(layer->effect.amplitude.result, expected.amplitude.result);
    EXPECT_FLOAT_EQ(layer->effect.period.result, expected.period.result);
  }
  auto layer = ReadUnder(
      RecordBytes().Head(u"FakeUndervater", 2).Append(Effect(80, 40, 30, 1)).Append(Base()));
  const std::vector<uint8_t> once = Written(*layer);
  MemoryArchive in(once);
  std::unique_ptr<VQ_2D_Light> read(VQ_2D_Light::ReadByName(in.Ar()));
  ASSERT_NE(dynamic_cast<FakeUndervater*>(read.get()), nullptr);
  EXPECT_EQ(Written(*read), once);
  EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST_F(Underwater, CutRecordsAreErrorsNamingTheClassAndOffset) {
  for (const RecordBytes& whole :
       {RecordBytes().Head(u"FakeUndervater", 1).U32(25).Append(Base()),
        RecordBytes().Head(u"FakeUndervater", 2).Append(Effect(80, 40, 30, 1)).Append(Base())}) {
    const size_t head = RecordBytes().Head(u"FakeUndervater", 1).Size();
    for (size_t cut = 1; cut + head <= whole.Size(); ++cut) {
      RecordBytes bytes = whole;
      bytes.Cut(cut);
      try {
        ReadUnder(bytes);
        ADD_FAILURE() << "cut " << cut << " read";
      } catch (const VQ_Error& e) {
        EXPECT_THAT(e.Describe(), HasSubstr("offset")) << cut;
      }
    }
  }
  // A cut in the layer's own field names the layer.
  try {
    ReadUnder(RecordBytes().Head(u"FakeUndervater", 1).Byte(25).Byte(0));
    ADD_FAILURE() << "a cut speed read";
  } catch (const VQ_Error& e) {
    EXPECT_THAT(e.Describe(), HasSubstr("FakeUndervater"));
  }
}

// ---- the frame ----

TEST_F(Underwater, ASlideWithoutObjectsGoesThroughTheLightMapAndTheEffect) {
  auto* layer = Layer();
  ASSERT_NE(layer->effect.GetEffect(), nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    const auto calls = Render();
    EXPECT_EQ(Count(calls, "SetRenderTarget"), 2) << ::testing::PrintToString(calls);
    EXPECT_FALSE(layer->InsideLightMap());
    EXPECT_TRUE(GetViewQuadStack().empty());
    // The picture into the light map, then the frame once through effect 88's one pass.
    EXPECT_EQ(Count(calls, "DrawPrimitive"), 2) << ::testing::PrintToString(calls);
    EXPECT_EQ(Has(calls, "BeginPass("), 1) << ::testing::PrintToString(calls);
    EXPECT_TRUE(layer->targetTexture);  // the frame the effect read
    // The frame replaces what the target held: One/Zero inside the effect's pass.
    const auto pass = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
      return c.find("BeginPass(") != std::string::npos;
    });
    ASSERT_NE(pass, calls.end());
    EXPECT_NE(std::find(pass, calls.end(), "SetRenderState(SrcBlend, 2)"), calls.end());
  }
  EXPECT_EQ(Count(Render(false), "DrawPrimitive"), 2 + 4);  // with the four border bands
}

TEST_F(Underwater, WithoutTheEffectTheFrameIsDrawnUnchanged) {
  auto* layer = Layer();
  layer->effect.effect = VQ_Effect();  // as when the library lacks effect 88
  const auto calls = Render();
  EXPECT_EQ(Count(calls, "SetRenderTarget"), 2);
  EXPECT_EQ(Has(calls, "BeginPass("), 0);
  EXPECT_EQ(Count(calls, "DrawPrimitive"), 2);  // into the light map, then to the target
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(Underwater, WithoutALightMapTheFrameIsLeftAsDrawn) {
  auto* layer = Layer();
  layer->lightMap.ReleaseTextures();
  const auto calls = Render();
  EXPECT_EQ(Count(calls, "SetRenderTarget"), 0);
  EXPECT_EQ(Has(calls, "BeginPass("), 0);
  EXPECT_EQ(Count(calls, "DrawPrimitive"), 1);  // the picture, straight to the target
  EXPECT_TRUE(GetViewQuadStack().empty());
}

}  // namespace
