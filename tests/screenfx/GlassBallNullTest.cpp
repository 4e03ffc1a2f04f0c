// The glass ball layer on the recording device: its record versions, the generated textures,
// the ball's derived numbers and view, the rotation phase, and the frame it composes from the
// light map (and without one).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_GlassBallLight.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/timing/RecordBytes.h"

namespace {

using ::testing::HasSubstr;

// The glass record's own fields at a version, speed and picture switch; the base record is a
// bare version-1 "VQ_2D_Light".
RecordBytes GlassRecord(int32_t version, uint32_t speed, int32_t pictureSwitch = 1) {
  RecordBytes b;
  b.Head(u"VQ_GlassBallLight", version);
  b.WS(u"over1.png").U32(11).U32(0);
  b.WS(u"over2.png").U32(12).U32(0);
  b.WS(u"band.png").U32(13).U32(0);
  b.WS(u"back.png").U32(14).U32(0);
  b.U32(speed).I32(-20).I32(30).U32(80).U32(40);
  b.I32(0).I32(1).I32(1).I32(pictureSwitch).I32(2);
  b.I32(0x00112233).I32(0x00445566);
  return b.Head(u"VQ_2D_Light", 1);
}

std::unique_ptr<VQ_GlassBallLight> ReadGlass(const RecordBytes& bytes) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> light(VQ_2D_Light::ReadByName(in.Ar()));
  return std::unique_ptr<VQ_GlassBallLight>(dynamic_cast<VQ_GlassBallLight*>(light.release()));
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

class GlassBall : public test::NullSlideTest {
 protected:
  void SetUp() override {
    ResetGlassBallPhase();
    NullSlideTest::SetUp();
  }
  void TearDown() override {
    NullSlideTest::TearDown();
    ResetGlassBallPhase();
  }
  // A ball with the layer picture and backdrop of the given sizes, prepared in a slide.
  VQ_GlassBallLight* Ball(uint32_t pictureW, uint32_t pictureH, uint32_t backW, uint32_t backH,
                          int pictureSwitch = 0) {
    auto* ball = new VQ_GlassBallLight();
    ball->imageLink.value.path = u"layer.png";
    ball->backdropLink.value.path = u"backdrop.png";
    ball->pictureSwitch.value = pictureSwitch;
    Picture(ball->imageLink, pictureW, pictureH);
    Picture(ball->backdropLink, backW, backH);
    return Show(ball);
  }
  std::vector<std::string> Render(bool severalTargets = false) {
    return NullSlideTest::Render(severalTargets);
  }
};

// ---- the record ----

TEST_F(GlassBall, OldRecordsRescaleTheSpeedAndTellTheObservers) {
  struct Case { int32_t version; uint32_t stored; uint32_t read; };
  for (const Case c : {Case{0, 66, 77}, Case{1, 66, 77}, Case{1, 0, 33}, Case{2, 66, 66}}) {
    auto ball = ReadGlass(GlassRecord(c.version, c.stored));
    ASSERT_TRUE(ball) << c.version;
    EXPECT_EQ(ball->speed.value, c.read) << c.version;
    EXPECT_FLOAT_EQ(ball->speed.result, static_cast<float>(c.read) * 0.03f);
    EXPECT_EQ(ball->position.value, (VQ_BallPosition{-20, 30}));
    EXPECT_EQ(ball->size.value, 80u);
    EXPECT_EQ(ball->lensDepth.value, 40u);
    EXPECT_EQ(ball->rotationMode.value, 2);
    EXPECT_EQ(ball->bottomColor.value, 0x00445566u);
    EXPECT_EQ(ball->backdropLink.value.path, zqk_string(u"back.png"));
  }
  // The rescale is a change of the value: observers hear of it.
  VQ_GlassBallLight ball;
  Counter counter;
  ball.speed.AppendControl(&counter);
  MemoryArchive in(GlassRecord(1, 66).Bytes());
  const int32_t version = in.Ar()->ReadRecordVersion();
  ASSERT_TRUE(ball.Read(in.Ar(), version));
  EXPECT_EQ(counter.changes, 2);  // 66 read, then 77
  ball.speed.Detach(&counter);
}

TEST_F(GlassBall, WritesVersionTwoAndReadsItBack) {
  auto ball = ReadGlass(GlassRecord(1, 66));
  ASSERT_TRUE(ball);
  const std::vector<uint8_t> first = Written(*ball);
  MemoryArchive in(first);
  std::unique_ptr<VQ_2D_Light> again(VQ_2D_Light::ReadByName(in.Ar()));
  auto* read = dynamic_cast<VQ_GlassBallLight*>(again.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(read->speed.value, 77u);  // not rescaled again
  EXPECT_EQ(Written(*read), first);
}

TEST_F(GlassBall, CutRecordsAreErrorsNamingTheClassAndOffset) {
  const RecordBytes whole = GlassRecord(2, 50);
  // The ends of the 15 own fields (four links of 20 + 2 * 16 bytes for their paths... measured).
  std::vector<size_t> ends;
  RecordBytes head;
  head.Head(u"VQ_GlassBallLight", 2);
  size_t at = head.Size();
  for (const char16_t* path : {u"over1.png", u"over2.png", u"band.png", u"back.png"}) {
    RecordBytes link;
    link.WS(path).U32(0).U32(0);
    at += link.Size();
    ends.push_back(at);
  }
  for (size_t size : {4, 8, 4, 4, 4, 4, 4, 4, 4, 4, 4}) ends.push_back(at += size);
  ASSERT_EQ(ends.size(), 15u);
  for (size_t i = 0; i + 1 < ends.size(); ++i) {
    const RecordBytes cut = RecordBytes(whole).Cut(whole.Size() - ends[i] - 1);
    try {
      ReadGlass(cut);
      ADD_FAILURE() << "accepted a cut after field " << i + 1;
    } catch (const VQ_Error& e) {
      EXPECT_THAT(e.Describe(), HasSubstr("VQ_GlassBallLight")) << i + 1;
      EXPECT_THAT(e.Describe(), HasSubstr("offset " + std::to_string(ends[i]))) << i + 1;
    }
  }
}

// ---- generated textures ----

TEST(GlassTextures, SlopeOfTheHemisphere) {
  const std::vector<uint32_t> slope = GlassSlopeTexels();
  ASSERT_EQ(slope.size(), 256u * 256u);
  auto at = [&](int row, int col) { return slope[static_cast<size_t>(row) * 256 + col]; };
  auto texel = [](int16_t u, int16_t v) {
    return static_cast<uint32_t>(static_cast<uint16_t>(u)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16);
  };
  EXPECT_EQ(at(128, 128), texel(63, 63));         // the top: a tiny step to each neighbour
  EXPECT_EQ(at(128, 0), texel(-24580, 0));        // on the rim, the hemisphere rises steeply
  EXPECT_EQ(at(128, 1), texel(-23138, 510));
  EXPECT_EQ(at(0, 0), 0u);                        // outside it
  EXPECT_EQ(at(128, 255), 0u);                    // the last column
  EXPECT_EQ(at(0, 255), 0u);
  // Row 60, column 100: z = sqrt(16384 - 68^2 - 28^2); right sqrt(16384 - 68^2 - 27^2), lower
  // sqrt(16384 - 67^2 - 28^2); atan of each difference times 25600 / (pi / 2), truncated.
  EXPECT_EQ(at(60, 100), texel(-4178, -9305));
  EXPECT_EQ(at(100, 60), texel(-9305, -4178));
}

TEST(GlassTextures, MaskIsClearInsideRadius508) {
  const std::vector<uint8_t> mask = GlassMaskBytes();
  ASSERT_EQ(mask.size(), 1024u * 1024u);
  auto at = [&](int a, int c) { return mask[static_cast<size_t>(a + 512) * 1024 + (c + 512)]; };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(508, 0), 0);     // 508^2 = 258064: on the circle
  EXPECT_EQ(at(509, 0), 255);
  EXPECT_EQ(at(0, -508), 0);
  EXPECT_EQ(at(0, -509), 255);
  EXPECT_EQ(at(-512, -512), 255);
  EXPECT_EQ(at(360, 352), 0);   // 129600 + 123904 = 253504
  EXPECT_EQ(at(360, 360), 255);  // 259200
}

TEST_F(GlassBall, GradientRowsOnEveryLevel) {
  // Top red 255, bottom blue 255 (COLORREF: red in the low byte).
  const std::vector<uint32_t> rows = GlassGradientTexels(0x000000FFu, 0x00FF0000u, 256);
  EXPECT_EQ(rows[0], 0x00FF0000u);
  EXPECT_EQ(rows[128 * 256 + 7], 0x007F0080u);  // 255 - 128, 0 + 128
  EXPECT_EQ(rows[255 * 256 + 255], 0x000000FFu);
  // The device texture holds the gradient at every level, alpha 0.
  auto* ball = Ball(64, 48, 64, 48);
  ball->topColor.value = 0x000000FFu;
  ball->bottomColor.value = 0x00FF0000u;
  ball->CreateDeviceObjects();
  ASSERT_TRUE(ball->gradientTexture);
  EXPECT_EQ(ball->gradientTexture->GetLevelCount(), 9u);
  gfx::LockedRect rect;
  ASSERT_EQ(ball->gradientTexture->LockRect(1, &rect, nullptr, 0), gfx::Result::Ok);
  const auto* bits = static_cast<const uint8_t*>(rect.bits);
  auto texel = [&](int row) { return *reinterpret_cast<const uint32_t*>(bits + row * rect.pitch); };
  EXPECT_EQ(texel(0), 0x00FF0000u);
  EXPECT_EQ(texel(127), 0x000000FFu);
  ball->gradientTexture->UnlockRect(1);
}

// ---- numbers ----

TEST(GlassNumbers, DerivedValues) {
  struct Case { unsigned size, lens; float fy, kx, zp, lk, aw; };
  const Case cases[] = {
      {100, 0, 1.0f, 1.0f, -600.0f, 1.5645f, 0.125f},
      {50, 100, 0.5f, 2.0f, -960.0f, 1.4765625f, 0.1875f},
      {200, 20, 1.0f, 1.0f, -342.857143f, (2.21f + 0.385f) * 1.05f * 1.1f, 0.1375f},
      {0, 0, 1.0f, 1.0f, -2400.0f, 0.385f * 1.05f, 0.125f},
  };
  for (const Case& c : cases) {
    const GlassBallDerived d = ComputeGlassBallDerived(c.size, c.lens, c.fy, c.kx);
    EXPECT_NEAR(d.zp, c.zp, 1e-3f) << c.size;
    EXPECT_NEAR(d.lk, c.lk, 1e-5f) << c.size;
    EXPECT_NEAR(d.aw, c.aw, 1e-6f) << c.size;
  }
}

TEST_F(GlassBall, TextureMatrixOfAFullHdView) {
  StartDevice(1920, 1080);
  auto* ball = Ball(1920, 1080, 1920, 1080);
  ball->rotationMode.value = 0;
  ball->Update(0.0);
  ball->SetBallTransforms(true);
  // Fill mode over a picture of the view's own aspect: no zoom, fractions w / (w + 2).
  EXPECT_FLOAT_EQ(ball->kx, 1.0f);
  EXPECT_FLOAT_EQ(ball->fy, 1080.0f / 1082.0f);
  const float zp = -600.0f / ball->fy;
  const float lk = (ball->fy * 1.105f + 0.385f) * 1.05f;
  const float cot = 1.0f / std::tan(static_cast<float>(M_PI) / 8.0f);
  const float l = 3000.0f / 2999.0f * (-zp * lk) + 1.0f;
  const base::Matrix& m = ball->textureTransform;
  EXPECT_NEAR(m.m[0][0], 0.5f * cot / (16.0f / 9.0f) / l, 1e-6f);
  EXPECT_NEAR(m.m[1][1], -0.5f * cot / l, 1e-6f);
  EXPECT_FLOAT_EQ(m.m[3][0], 0.5f);  // centred and still
  EXPECT_FLOAT_EQ(m.m[3][1], 0.5f);
  EXPECT_EQ(m.m[0][1], 0.0f);
  EXPECT_EQ(m.m[2][0], 0.0f);
  uint32_t index = 0;
  device_->GetTextureStageState(1, gfx::TextureStageState::TexCoordIndex, &index);
  EXPECT_EQ(index, gfx::kTciCameraSpacePosition | 1u);
}

TEST_F(GlassBall, BorderQuadsAroundACentredPicture) {
  // A square picture fitted into 801 x 600: margins of 100.5 view pixels left and right.
  StartDevice(801, 600);
  auto* ball = Ball(600, 600, 600, 600, 1);
  ball->SetPicturePosition(1);
  auto corners = [](VQ_ColorQuad& quad) {
    const DX_V::TPC* v = quad.vertices.Lock();
    std::vector<float> xy;
    for (int i = 0; i < 4; ++i) {
      xy.push_back(v[i].x);
      xy.push_back(v[i].y);
    }
    quad.vertices.Unlock();
    return xy;
  };
  // (left, bottom), (left, top), (right, bottom), (right, top)
  EXPECT_EQ(corners(ball->borderQuads[0]),
            (std::vector<float>{0, 600, 0, 0, 101, 600, 101, 0}));
  EXPECT_EQ(corners(ball->borderQuads[1]),
            (std::vector<float>{700.5f, 600, 700.5f, 0, 801.5f, 600, 801.5f, 0}));
  EXPECT_EQ(corners(ball->borderQuads[2]), (std::vector<float>{0, 1, 0, 0, 600, 1, 600, 0}));
  EXPECT_EQ(corners(ball->borderQuads[3]),
            (std::vector<float>{0, 601, 0, 600, 600, 601, 600, 600}));
}

TEST_F(GlassBall, MissingAndPortraitPicturesGiveFiniteTransforms) {
  struct Case { uint32_t pw, ph, bw, bh; int pictureSwitch; };
  const Case cases[] = {{48, 64, 64, 48, 0}, {0, 0, 64, 48, 0}, {64, 48, 0, 0, 0},
                        {64, 48, 0, 0, 1}, {0, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    auto* ball = Ball(c.pw, c.ph, c.bw, c.bh, c.pictureSwitch);
    ball->position.value = {40, -30};
    ball->Update(1.0);
    ball->Update(2.5);
    for (const bool pass : {true, false}) {
      ball->SetBallTransforms(pass);
      for (const auto& row : ball->textureTransform.m)
        for (float v : row) EXPECT_TRUE(std::isfinite(v)) << c.pw << "x" << c.ph << " " << c.bw;
      base::Matrix world;
      device_->GetTransform(gfx::TransformState::World, &world);
      EXPECT_TRUE(std::isfinite(world.m[3][0]) && std::isfinite(world.m[3][1])) << c.bw;
    }
    for (float v : {ball->fx, ball->fy, ball->kx, ball->ox, ball->derived.zp, ball->wobble})
      EXPECT_TRUE(std::isfinite(v)) << c.pw << "x" << c.ph << " " << c.bw;
  }
}

// ---- the rotation phase ----

TEST_F(GlassBall, RotationPhaseByMode) {
  auto* ball = Ball(64, 48, 64, 48);
  ball->speed.SetValue(100u);  // 3 a second; the phase grows by 3 / 16 a second
  const double rate = 3.0 * 0.0625;
  GlassBallPhase& phase = GetGlassBallPhase();

  // Mode 0: frozen, then the whole gap at once.
  ball->rotationMode.value = 3;
  ball->Update(10.0);
  EXPECT_DOUBLE_EQ(phase.phase, 0.0);
  ball->rotationMode.value = 0;
  ball->Update(20.0);
  EXPECT_EQ(ball->wobble, 0.0f);
  EXPECT_DOUBLE_EQ(phase.phase, 0.0);
  EXPECT_DOUBLE_EQ(phase.lastTime, 10.0);
  ball->rotationMode.value = 3;
  ball->Update(30.0);
  EXPECT_NEAR(phase.phase, 20.0 * rate, 1e-6);

  // An earlier time turns the phase backwards (kept as it is).
  ball->Update(26.0);
  EXPECT_NEAR(phase.phase, 16.0 * rate, 1e-6);

  // Mode 3: the triangle wave at e = 0, 0.25 and 0.5, also about 40 days in.
  for (const double base : {0.0, 2.0e5}) {
    for (const auto& [e, w] : {std::pair{0.0, 1.0f}, {0.25, 0.0f}, {0.5, -1.0f}}) {
      phase.phase = 2.0 * (base + e);
      phase.lastTime = 50.0;
      ball->Update(50.0);
      EXPECT_NEAR(ball->wobble, w, 1e-4f) << base << " " << e;
    }
  }

  // Modes 1 and 2: the scroll halves at f = 0.25.
  const float w = static_cast<float>(ball->lightMap.width);
  const float h = static_cast<float>(ball->lightMap.height);
  for (const int mode : {1, 2}) {
    ball->rotationMode.value = mode;
    phase.phase = mode == 1 ? -0.5 : 0.5;  // e = 0.25
    phase.lastTime = 60.0;
    ball->Update(60.0);
    EXPECT_EQ(ball->wobble, 0.0f);
    const DX_V::TPCT* a = ball->scrollA.vertices.Lock();
    EXPECT_FLOAT_EQ(a[0].x, 0.25f * w);
    EXPECT_FLOAT_EQ(a[0].y, h);
    EXPECT_FLOAT_EQ(a[3].x, 1.25f * w);
    EXPECT_FLOAT_EQ(a[3].y, 0.0f);
    ball->scrollA.vertices.Unlock();
    const DX_V::TPCT* b = ball->scrollB.vertices.Lock();
    EXPECT_FLOAT_EQ(b[0].x, -0.75f * w);
    EXPECT_FLOAT_EQ(b[3].x, 0.25f * w);
    EXPECT_FLOAT_EQ(b[3].v, 0.0f);
    ball->scrollB.vertices.Unlock();
  }
}

// ---- the frame ----

TEST_F(GlassBall, ComposesFromTheLightMapItKeptOpen) {
  auto* ball = Ball(64, 48, 64, 48);
  ball->overlay1Link.value.path = u"missing1.png";  // overlays whose pictures are missing
  ball->overlay2Link.value.path = u"missing2.png";
  ball->CreateDeviceObjects();
  for (int frame = 0; frame < 2; ++frame) {
    const auto calls = Render();
    EXPECT_EQ(Count(calls, "SetRenderTarget"), 2);  // into the light map, back to the target
    EXPECT_FALSE(ball->InsideLightMap());
    EXPECT_TRUE(GetViewQuadStack().empty());
    // Background into the light map; then the backdrop, the ball and the mask (the overlays
    // have no pictures here and are skipped, not drawn as white squares).
    EXPECT_EQ(Count(calls, "DrawPrimitive"), 4) << ::testing::PrintToString(calls);
  }
  Picture(ball->overlay1Link, 32, 32);
  ball->CreateDeviceObjects();
  EXPECT_EQ(Count(Render(), "DrawPrimitive"), 5);
}

TEST_F(GlassBall, BallOffComposesLikeThePlainLayer) {
  auto* ball = Ball(64, 48, 64, 48);
  ball->ballOff.value = 1;
  EXPECT_FALSE(ball->NeedsLightMap());
  const auto alone = Render(false);
  EXPECT_EQ(Count(alone, "SetRenderTarget"), 0);
  EXPECT_EQ(Count(alone, "DrawPrimitive"), 1 + 4);  // the picture and the four border bands
  EXPECT_EQ(Count(Render(true), "DrawPrimitive"), 1);  // several targets: no bands
}

TEST_F(GlassBall, WithoutALightMapTheFrameIsLeftAsDrawn) {
  auto* ball = Ball(64, 48, 64, 48);
  ball->lightMap.ReleaseTextures();
  const auto calls = Render();
  EXPECT_EQ(Count(calls, "SetRenderTarget"), 0);
  EXPECT_EQ(Count(calls, "DrawPrimitive"), 1);  // the picture, straight to the target
  EXPECT_TRUE(GetViewQuadStack().empty());
}

}  // namespace
