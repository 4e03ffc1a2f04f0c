// The lake light on the recording device: its records (hand-written fixtures, written back),
// the water layout, band alphas, reflection sizes, the bump clock, the reset's state sequence
// and the water's draw with the values it binds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <algorithm>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Guid.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/FakeLake2D.h"
#include "screenfx/OffscreenSizeHint.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/timing/RecordBytes.h"

namespace {

using ::testing::HasSubstr;

constexpr char16_t kGuid[] = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// The fields are laid down in the order the reader takes them, so the position of each number is
// what ties it to a field. Version 1 holds just the key (id, name, flag byte) and the base record;
// version 2 puts ten settings in front of the key. The values differ from the layer's defaults
// where they can, so that a setting read into the wrong place shows up.
RecordBytes Lake(int32_t version) {
  RecordBytes b;
  b.Head(u"FakeLake2D", version);
  if (version >= 2)
    b.U32(200).U32(100).U32(40).U32(90).U32(50).U32(20).U32(30).U32(9).I32(2).I32(0x00112233);
  return b.WS(kGuid).WS(u"lake map").Byte(0).Head(u"VQ_2D_Light", 1);
}

// The cast gives null for a record of another class, which is why callers assert on the result
// first. An error thrown by ReadByName passes straight through, and the truncation loop depends on
// that.
std::unique_ptr<FakeLake2D> ReadLake(const RecordBytes& bytes) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> light(VQ_2D_Light::ReadByName(in.Ar()));
  return std::unique_ptr<FakeLake2D>(dynamic_cast<FakeLake2D*>(light.release()));
}

// The downcast holds because the archive was built around a VQ_IOF_W one line earlier. The bytes
// are returned by value, so they outlive the local archive.
std::vector<uint8_t> Written(VQ_2D_Light& light) {
  VQ_Archive out(new VQ_IOF_W());
  light.Write(out);
  return static_cast<VQ_IOF_W*>(out.Get())->Bytes();
}

// Float-valued texture stage states travel through the device as uint32_t bit patterns, so a plain
// conversion would give the wrong number: 0x3F800000 has to come back as 1.0, not as about a
// billion. Copying the bytes also avoids the undefined behaviour of a pointer cast.
float Bits(uint32_t u) {
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

TEST(LakeRecord, VersionsReadAndTheCurrentOneIsWrittenBack) {
  // This is a plain TEST without the slide fixture, so it registers the classes itself before the
  // first record is looked up by name.
  RegisterSlideClasses();
  auto old = ReadLake(Lake(1));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(base::GuidToString(old->key.id), kGuid);
  EXPECT_EQ(old->key.name, u"lake map");
  EXPECT_EQ(old->key.flag, 0);
  // Everything else keeps its default.
  const FakeLake2D fresh;
  // A version 1 record carries none of these settings, so the values below must come from the
  // constructor alone.
  EXPECT_FLOAT_EQ(old->tiling.result, 1.0f);
  EXPECT_FLOAT_EQ(old->horizon.result, 0.375f);
  EXPECT_FLOAT_EQ(old->bandOpacity.result, 0.248f);
  EXPECT_FLOAT_EQ(old->horizonFade.result, 0.58f);
  EXPECT_FLOAT_EQ(old->speed.result, 1.0f);
  EXPECT_EQ(old->stripHeight.value, 7u);
  EXPECT_EQ(old->reflectionDetail.value, 1);
  EXPECT_EQ(old->waterColor.value, 0x00408000u);
  EXPECT_NE(fresh.key.id, old->key.id);  // a new layer's own id

  auto lake = ReadLake(Lake(2));
  ASSERT_NE(lake, nullptr);
  EXPECT_FLOAT_EQ(lake->tiling.result, 2.0f);
  EXPECT_EQ(lake->speed.value, 100u);
  EXPECT_FLOAT_EQ(lake->speed.result, 1.0f);  // stored without notification: the factor stays
  // The horizon factor is 0.5 - value / 200, so the stored 40 gives 0.3 and the default 0.375
  // belongs to a value of 25. This factor, unlike that of the speed, does follow the stored value
  // on reading.
  EXPECT_FLOAT_EQ(lake->horizon.result, 0.3f);
  EXPECT_FLOAT_EQ(lake->depthFade.result, 0.9f);
  // The stored 50 gives 0.4 and not 0.5: this setting is scaled by 0.8 on top of the percentage.
  EXPECT_FLOAT_EQ(lake->bandOpacity.result, 0.4f);
  EXPECT_FLOAT_EQ(lake->horizonFade.result, 0.2f);
  EXPECT_EQ(lake->normalMapHeight.value, 30u);
  EXPECT_EQ(lake->stripHeight.value, 9u);
  EXPECT_EQ(lake->reflectionDetail.value, 2);
  EXPECT_EQ(lake->waterColor.value, 0x00112233u);
  EXPECT_EQ(base::GuidToString(lake->key.id), kGuid);

  // The lake's own fields as read; the base is written at its current version.
  const std::vector<uint8_t> once = Written(*lake);
  // The fixture ends in a bare version 1 base head, while the writer may put a longer, newer base
  // record there. Subtracting that head leaves the length of the prefix that must match byte for
  // byte.
  const size_t own = Lake(2).Size() - RecordBytes().Head(u"VQ_2D_Light", 1).Size();
  ASSERT_GT(once.size(), own);
  // The temporary Lake(2) lives until the end of the full expression, so its iterator stays valid
  // while std::equal runs. The size check above keeps the first range inside the written bytes.
  EXPECT_TRUE(std::equal(once.begin(), once.begin() + static_cast<long>(own),
                         Lake(2).Bytes().begin()));
  MemoryArchive in(once);
  std::unique_ptr<VQ_2D_Light> again(VQ_2D_Light::ReadByName(in.Ar()));
  ASSERT_NE(dynamic_cast<FakeLake2D*>(again.get()), nullptr);
  // Comparing a second writing with the first covers the base part too, which the prefix
  // comparison left out. No bytes left over means the reader consumed exactly what the writer
  // produced.
  EXPECT_EQ(Written(*again), once);
  EXPECT_EQ(in.BytesLeft(), 0u);

  for (int32_t version : {1, 2}) {
    const RecordBytes whole = Lake(version);
    const size_t head = RecordBytes().Head(u"FakeLake2D", version).Size();
    const size_t base = RecordBytes().Head(u"VQ_2D_Light", 1).Size();
    // Cut removes bytes from the end. Starting at base + 1 takes the whole base head and one byte
    // of the lake's own fields; the upper limit leaves the lake's head whole, so the class is
    // still recognised and the error can name it. Each length in between is tried, including cuts
    // in the middle of a number or string.
    for (size_t cut = base + 1; cut + head <= whole.Size(); ++cut) {
      RecordBytes bytes = whole;
      bytes.Cut(cut);
      try {
        ReadLake(bytes);
        ADD_FAILURE() << "cut " << cut << " read";
      } catch (const VQ_Error& e) {
        EXPECT_THAT(e.Describe(), HasSubstr("FakeLake2D")) << cut;
        EXPECT_THAT(e.Describe(), HasSubstr("offset")) << cut;
      }
    }
  }
}

TEST(LakeLayout, HorizonValuesAndAMissingPicture) {
  const struct {
    unsigned value;
    float c;
    bool water;
  } cases[] = {{0, 0.5f, true}, {25, 0.375f, true}, {100, 0.0f, false}, {150, -0.25f, false}};
  for (const auto& k : cases) {
    FakeLake2D lake;
    // SetValue is used instead of assigning the value member because the factor has to be
    // recomputed, and the layout is fed from the factor.
    lake.horizon.SetValue(k.value);
    EXPECT_FLOAT_EQ(lake.horizon.result, k.c) << k.value;
    const LakeLayout l = ComputeLakeLayout(640.0f, 400.0f, lake.horizon.result, 7);
    // Water needs a factor above zero. At 100 the factor is exactly 0 and the area would have no
    // height; at 150 it is negative and the area would be turned over.
    EXPECT_EQ(l.water, k.water) << k.value;
    if (!k.water) continue;
    // With c = 0.375 the horizon lies at y = 250. There v is 0.625, which is picture row 250
    // itself; at the bottom, y = 400, v is 0.25, or row 100. Both rows are 150 away from the
    // horizon, so the water shows the picture mirrored about that line.
    const float y = 400.0f * (1.0f - k.c);
    // (0, H) uv (0, 1 - 2c), (0, y) uv (0, 1 - c), (W, H) uv (1, 1 - 2c), (W, y) uv (1, 1 - c)
    const float expected[4][4] = {{0, 400, 0, 1 - 2 * k.c},
                                  {0, y, 0, 1 - k.c},
                                  {640, 400, 1, 1 - 2 * k.c},
                                  {640, y, 1, 1 - k.c}};
    for (int i = 0; i < 4; ++i) {
      const VQ_TexQuadVertex& v = l.waterQuad.corners[i];
      EXPECT_FLOAT_EQ(v.x, expected[i][0]) << k.value << " " << i;
      EXPECT_FLOAT_EQ(v.y, expected[i][1]) << k.value << " " << i;
      EXPECT_FLOAT_EQ(v.u, expected[i][2]) << k.value << " " << i;
      EXPECT_FLOAT_EQ(v.v, expected[i][3]) << k.value << " " << i;
    }
    // The band runs down from the horizon and ends at the picture's lower edge: 250 + 150 = 400
    // for c = 0.375. The fade strip starts on the same line but has a negative height, so the two
    // meet without overlapping.
    EXPECT_FLOAT_EQ(l.band.y, y);
    EXPECT_FLOAT_EQ(l.band.height, 400.0f * k.c);
    EXPECT_FLOAT_EQ(l.fadeStrip.y, y);
    EXPECT_FLOAT_EQ(l.fadeStrip.width, 640.0f);
    EXPECT_FLOAT_EQ(l.fadeStrip.height, -7.0f);  // g pixels up from the horizon
  }
  // A missing picture lays the water out over 800 x 600.
  const LakeLayout missing = ComputeLakeLayout(0.0f, 0.0f, 0.375f, 7);
  ASSERT_TRUE(missing.water);
  EXPECT_FLOAT_EQ(missing.waterQuad.corners[2].x, 800.0f);
  EXPECT_FLOAT_EQ(missing.waterQuad.corners[2].y, 600.0f);
  EXPECT_FLOAT_EQ(missing.fadeStrip.height, -7.0f);
  // Comparisons with NaN are false, so the condition must be one that has to succeed for water to
  // exist. Rewritten as a rejection of c <= 0, it would let NaN through into the vertices.
  EXPECT_FALSE(ComputeLakeLayout(64.0f, 48.0f, std::nanf(""), 7).water);
}

TEST(LakeClock, TheBumpMatrixTurnsAtFourAndAHalfRadiansASecond) {
  FakeLake2D lake;
  // The first call sets the starting time; later calls advance the clock by the gap since the
  // previous one. At angle 0 the matrix is 0.04 times the identity.
  lake.Update(0.0);
  EXPECT_FLOAT_EQ(lake.bumpMatrix.m[0][0], 0.04f);
  EXPECT_FLOAT_EQ(lake.bumpMatrix.m[0][1], 0.0f);
  lake.Update(0.1);
  EXPECT_NEAR(lake.BumpAngle(), 0.45, 1e-6);
  EXPECT_NEAR(lake.bumpMatrix.m[0][0], 0.04 * std::cos(0.45), 1e-7);
  EXPECT_NEAR(lake.bumpMatrix.m[0][1], -0.04 * std::sin(0.45), 1e-7);
  EXPECT_NEAR(lake.bumpMatrix.m[1][0], 0.04 * std::sin(0.45), 1e-7);
  EXPECT_FLOAT_EQ(lake.bumpMatrix.m[1][1], lake.bumpMatrix.m[0][0]);
  // A gap of 5 s counts as 0.2 s.
  lake.Update(5.1);
  // The capped step adds 0.2 * 4.5 = 0.9 to the angle. Without the cap the angle would be 5.1 *
  // 4.5 = 22.95.
  EXPECT_NEAR(lake.BumpAngle(), 0.45 + 0.9, 1e-6);
  // At 30 days of clock the matrix is that of the same phase near 0.
  constexpr double kPeriod = 2.0 * std::numbers::pi / 4.5;
  // After 2,592,000 seconds the angle is 11,664,000 radians, where neighbouring floats are a whole
  // radian apart. The match below is therefore possible only if the angle stays in double until
  // the sine and cosine are taken or the turns are removed.
  const double late = 30.0 * 86400.0;
  FakeLake2D a, b;
  a.speed.total = late;
  a.Update(0.0);
  // Whole turns, about 1.396 s each, are taken off, which leaves the same phase as a small number.
  // Both layers then get the same first Update, so they differ only in the size of their clocks.
  b.speed.total = late - std::floor(late / kPeriod) * kPeriod;
  b.Update(0.0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(a.bumpMatrix.m[r][c], b.bumpMatrix.m[r][c], 1e-5);
}

// Fixture for the tests that need a device: it builds a prepared lake layer and reads back what
// the device and the vertex buffers hold.
class Lake2D : public test::NullSlideTest {
 protected:
  // A lake over a w x h picture (0: none) prepared in a slide without objects; `set` changes
  // the layer before its device objects are made.
  FakeLake2D* Layer(uint32_t w = 64, uint32_t h = 48,
                    const std::function<void(FakeLake2D&)>& set = {}) {
    auto* lake = new FakeLake2D();
    lake->imageLink.value.path = u"lake.png";
    Picture(lake->imageLink, w, h);
    // Calling an empty std::function throws, and the default argument is empty. The call must come
    // before Show, which makes the textures and vertices from the settings as they are then.
    if (set) set(*lake);
    return Show(lake);
  }
  uint32_t Tss(uint32_t stage, gfx::TextureStageState s) {
    uint32_t v = 0;
    device_->GetTextureStageState(stage, s, &v);
    return v;
  }
  uint32_t Sampler(uint32_t stage, gfx::SamplerState s) {
    uint32_t v = 0;
    device_->GetSamplerState(stage, s, &v);
    return v;
  }
  // The alpha bytes of a band's four vertices, in vertex order.
  static std::vector<uint32_t> Alphas(VQ_DiffuseQuad& quad) {
    std::vector<uint32_t> out;
    // A failed lock yields an empty list, so the comparison with four values fails instead of the
    // test crashing.
    if (const DX_V::PC* v = quad.vertices.Lock()) {
      for (int i = 0; i < 4; ++i) out.push_back(v[i].color >> 24);
      quad.vertices.Unlock();
    }
    return out;
  }
};

TEST_F(Lake2D, BandColoursAndAlphas) {
  auto* lake = Layer();
  // u = 0.248 at the bottom, (1 - 0.58) u = 0.104 at the horizon.
  EXPECT_THAT(Alphas(lake->waterBand), ::testing::ElementsAre(63u, 26u, 63u, 26u));
  // The bytes are truncated: 0.248 * 255 = 63.24 gives 63 and 0.104 * 255 = 26.6 gives 26.
  // Vertices alternate between far edge and horizon. The strip's far edge lies above the horizon,
  // so it fades out upwards from the same 26 that the band has there, and no seam shows.
  EXPECT_THAT(Alphas(lake->fadeStrip), ::testing::ElementsAre(0u, 26u, 0u, 26u));
  // The COLORREF 0x408000 (red 0, green 0x80, blue 0x40) as a device colour.
  if (const DX_V::PC* v = lake->waterBand.vertices.Lock()) {
    EXPECT_EQ(v[0].color & 0xFFFFFFu, 0x008040u);
    lake->waterBand.vertices.Unlock();
  }
}

TEST_F(Lake2D, ReflectionSizeFollowsTheClampedDetail) {
  const struct {
    int detail;
    int side;
  } cases[] = {{-1, 128}, {0, 128}, {2, 512}, {9, 4096}};
  // The side is 128 shifted left by the detail, which is held to 0 through 5: 2 gives 512, 9
  // counts as 5 and gives 4096, and -1 counts as 0.
  for (const auto& c : cases) {
    FakeLake2D lake;
    lake.reflectionDetail.value = c.detail;
    EXPECT_EQ(lake.ReflectionSide(), c.side) << c.detail;
  }
  auto* lake = Layer(64, 48, [](FakeLake2D& l) { l.reflectionDetail.value = 2; });
  ASSERT_TRUE(lake->reflection.secondTexture);
  gfx::SurfaceDesc desc;
  ASSERT_EQ(lake->reflection.secondTexture->GetLevelDesc(0, &desc), gfx::Result::Ok);
  EXPECT_EQ(desc.width, 512u);
  EXPECT_EQ(desc.height, 512u);
  EXPECT_EQ(lake->reflectionDetail.value, 2);
}

TEST_F(Lake2D, TheResetSetsItsStatesInOrder) {
  auto* lake = Layer();
  // Preparing the layer has already issued device calls; without clearing them the list would not
  // begin with this reset.
  device_->GetTrace().Clear();
  lake->OnResetDevice();
  std::vector<std::string> states;
  // Only state-setting calls are kept, so draws or locks in between don't disturb the order.
  // "SetTexture(" includes the bracket to keep it apart from SetTextureStageState. Text from ", ["
  // on is dropped; a call without it stays whole, since find then returns npos.
  for (const std::string& c : device_->GetTrace().Calls())
    if (c.rfind("SetRenderState", 0) == 0 || c.rfind("SetSamplerState", 0) == 0 ||
        c.rfind("SetTextureStageState", 0) == 0 || c.rfind("SetTransform", 0) == 0 ||
        c.rfind("SetTexture(", 0) == 0)
      states.push_back(c.substr(0, c.find(", [")));
  const std::vector<std::string> modulate = {
      "SetRenderState(Ambient, 4294967295)",       "SetRenderState(DitherEnable, 1)",
      "SetRenderState(SpecularEnable, 0)",         "SetTextureStageState(0, ColorArg1, 0x2)",
      "SetTextureStageState(0, ColorArg2, 0x0)",   "SetTextureStageState(0, ColorOp, 0x4)"};
  std::vector<std::string> expected = {"SetRenderState(ZEnable, 0)",
                                       "SetRenderState(ZWriteEnable, 0)",
                                       "SetRenderState(CullMode, 1)",
                                       "SetTransform(World",
                                       "SetRenderState(Lighting, 0)"};
  expected.insert(expected.end(), modulate.begin(), modulate.end());
  // Order matters here: stage 0's addressing is set to 2 with the general states and then to 3
  // with the water's stages, and the later write is the one that stays. The bump matrix entries
  // are zero because no Update has run yet in this test.
  const std::vector<std::string> rest = {
      "SetSamplerState(0, MinFilter, 2)",         "SetSamplerState(0, MagFilter, 2)",
      "SetSamplerState(1, MinFilter, 2)",         "SetSamplerState(1, MagFilter, 2)",
      "SetSamplerState(0, AddressU, 2)",          "SetSamplerState(0, AddressV, 2)",
      "SetSamplerState(1, AddressU, 2)",          "SetSamplerState(1, AddressV, 2)",
      "SetTextureStageState(1, TexCoordIndex, 0x1)", "SetTextureStageState(0, TexCoordIndex, 0x0)",
      "SetTextureStageState(0, ColorArg1, 0x2)",  "SetTextureStageState(0, ColorArg2, 0x1)",
      "SetTextureStageState(1, ColorArg1, 0x2)",  "SetRenderState(SrcBlend, 5)",
      "SetRenderState(DestBlend, 6)",
      // the water's stages
      "SetTexture(0, null)",                      "SetSamplerState(0, AddressU, 3)",
      "SetSamplerState(0, AddressV, 3)",          "SetTextureStageState(0, BumpEnvMat00, 0x0)",
      "SetTextureStageState(0, BumpEnvMat01, 0x0)", "SetTextureStageState(0, BumpEnvMat10, 0x0)",
      "SetTextureStageState(0, BumpEnvMat11, 0x0)", "SetTextureStageState(0, ColorOp, 0x16)",
      "SetTextureStageState(0, ColorArg1, 0x2)",  "SetTextureStageState(0, ColorArg2, 0x1)"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  ASSERT_GE(states.size(), expected.size()) << ::testing::PrintToString(states);
  // Entries are compared as prefixes, which lets "SetTransform(World" stand for a call whose
  // matrix is not spelled out.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(states[i].rfind(expected[i], 0), 0u) << i << ": " << states[i];
  // Then the reflection stage, the stage-1 texture matrix and the modulating stage again.
  const std::vector<std::string> tail = {"SetTextureStageState(1, ColorArg1, 0x2)",
                                         "SetTextureStageState(1, ColorOp, 0x2)",
                                         "SetTransform(Texture1"};
  // One call is skipped because the texture bound to stage 1 is printed with a value the test
  // can't know beforehand.
  std::vector<std::string> after(states.begin() + static_cast<long>(expected.size()) + 1,
                                 states.end());  // past SetTexture(1, ...)
  ASSERT_GE(after.size(), tail.size() + modulate.size() + 2) << ::testing::PrintToString(states);
  for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(after[i].rfind(tail[i], 0), 0u) << after[i];
  for (size_t i = 0; i < modulate.size(); ++i)
    EXPECT_EQ(after[tail.size() + i], modulate[i]) << i;
  // Stage 1 is switched off last, after the water's set-up turned it on, so that later draws with
  // a single texture are not mixed with the reflection.
  EXPECT_EQ(after[tail.size() + modulate.size()], "SetTextureStageState(1, TextureTransformFlags, 0x0)");
  EXPECT_EQ(after[tail.size() + modulate.size() + 1], "SetTextureStageState(1, ColorOp, 0x1)");
}

TEST_F(Lake2D, TheWaterDrawsWithTheBumpAndReflectionStages) {
  VQ_Texture map =
      device_->CreateTexture(16, 16, 1, 0, gfx::Format::V8U8, gfx::Pool::Managed);
  ASSERT_TRUE(map);
  // The map is entered under the layer's own key before Show, because the layer looks for its
  // normal map while its device objects are made.
  auto* lake = Layer(64, 48, [&](FakeLake2D& l) { manager_.GetTables().targetTextures[l.key] = map; });
  EXPECT_EQ(lake->normalMap, map);
  EXPECT_EQ(lake->firstCreation, 0);
  lake->Update(0.0);
  lake->Update(0.1);  // a = 0.45
  const auto calls = Render();
  // The picture, the water (XYZ|TEX2, two triangles), the two bands (XYZ|DIFFUSE).
  std::vector<std::string> draws;
  for (const std::string& c : calls)
    if (c.rfind("DrawPrimitive", 0) == 0) draws.push_back(c);
  // The count is asserted, not just expected, since the next lines index into the list. Its order
  // is also the painting order: the bands have to come after the water to tint it.
  ASSERT_EQ(draws.size(), 4u) << ::testing::PrintToString(calls);
  EXPECT_THAT(draws[1], HasSubstr("TriangleList, 2, fvf 0x202"));
  EXPECT_THAT(draws[2], HasSubstr("fvf 0x42"));
  EXPECT_THAT(draws[3], HasSubstr("fvf 0x42"));
  EXPECT_EQ(Count(calls, "Clear(0, 0x2"), 1);  // the depth buffer only
  // What the water was drawn with, as the device holds it after the frame.
  const struct {
    gfx::TextureStageState state;
    float value;
  } bump[] = {{gfx::TextureStageState::BumpEnvMat00, 0.04f * std::cos(0.45f)},
              {gfx::TextureStageState::BumpEnvMat01, -0.04f * std::sin(0.45f)},
              {gfx::TextureStageState::BumpEnvMat10, 0.04f * std::sin(0.45f)},
              {gfx::TextureStageState::BumpEnvMat11, 0.04f * std::cos(0.45f)}};
  // Read after the frame, these values also show that the two bands drawn later left the bump
  // matrix alone. The 0.1 s step is below the 0.2 s cap, so it counts in full: 0.04 * cos 0.45 is
  // about 0.0360 and 0.04 * sin 0.45 about 0.0174.
  for (const auto& b : bump) EXPECT_NEAR(Bits(Tss(0, b.state)), b.value, 1e-6f);
  EXPECT_EQ(Sampler(0, gfx::SamplerState::AddressU),
            static_cast<uint32_t>(gfx::TextureAddress::Clamp));
  EXPECT_EQ(Sampler(1, gfx::SamplerState::AddressU),
            static_cast<uint32_t>(gfx::TextureAddress::Mirror));
  EXPECT_EQ(Tss(1, gfx::TextureStageState::TexCoordIndex), 1u);
  EXPECT_EQ(Tss(1, gfx::TextureStageState::ColorOp),
            static_cast<uint32_t>(gfx::TextureOp::Disable));
  // The water draw itself: the map on stage 0, the reflection on stage 1.
  const auto water = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c.find("fvf 0x202") != std::string::npos;
  });
  // The search stops at the water draw and returns that position when nothing is found, hence the
  // comparison with water instead of calls.end().
  const auto bumpOp = std::find(calls.begin(), water, "SetTextureStageState(0, ColorOp, 0x16)");
  EXPECT_NE(bumpOp, water);
  EXPECT_EQ(device_->GetTexture(0).Get(), lake->normalMap.Get());
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(Lake2D, NoWaterAtTheHorizonLimit) {
  auto* lake = Layer(64, 48, [](FakeLake2D& l) { l.horizon.SetValue(100u); });
  EXPECT_FALSE(lake->layout.water);
  // One draw instead of the four of a full frame: without water both bands are left out as well.
  EXPECT_EQ(Count(Render(), "DrawPrimitive"), 1);  // the picture only
}

TEST_F(Lake2D, AMissingPictureGivesAFiniteLayout) {
  auto* missing = Layer(0, 0);
  ASSERT_TRUE(missing->layout.water);
  EXPECT_FLOAT_EQ(missing->layout.band.width, 800.0f);
  // The default horizon applies to the substitute size, giving 600 * 0.375 = 225. Dividing by the
  // zero picture size instead would put infinities or NaN into the corners checked below.
  EXPECT_FLOAT_EQ(missing->layout.band.height, 600.0f * 0.375f);
  for (const auto& c : missing->layout.waterQuad.corners) {
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.v));
  }
}

}  // namespace
