// The device against colours measured on the classic device: each row sets states, draws, and
// compares probe pixels of a 640x480 back buffer with the values the public visual test suite
// of the classic API expects (docs/gfx.md names the suite and the rows left out). Rows carry
// the suite's case names, so a failure points at the case it mirrors. Alpha is not compared
// (the suite masks it off when reading back).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/Math.h"
#include "tests/gfx/DrawHelpers.h"
#include "tests/support/GlTest.h"

namespace {

using namespace gfx;

// A pixel to read and the colour expected there (0x00RRGGBB); where the suite accepts two
// results (drivers differ), alt is the second.
constexpr Color kNoAlt = 0xffffffff;
struct Probe {
  uint32_t x, y;
  Color rgb;
  Color alt = kNoAlt;
};

test::Rgba RgbOf(Color c, uint8_t a) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), a}; }

class Conformance : public test::GlTest {
 public:
  void SetUp() override {
    width_ = 640;
    height_ = 480;
    GlTest::SetUp();
  }

  void ClearAll(Color c) { Dev().Clear(0, nullptr, kClearTarget | kClearZBuffer, c, 1.0f, 0); }

  // Every probe of a row against the back buffer, channel by channel within tol.
  void ExpectProbes(const std::string& row, std::span<const Probe> probes, int tol) {
    const test::Image img = ReadBackBuffer();
    for (const Probe& p : probes) {
      const test::Rgba got = img.At(p.x, p.y);
      const test::Rgba want = RgbOf(p.rgb, got.a);
      const bool alt = p.alt != kNoAlt && test::Near(got, RgbOf(p.alt, got.a), tol);
      EXPECT_TRUE(test::Near(got, want, tol) || alt)
          << row << " at (" << p.x << "," << p.y << "): got " << test::ToString(got)
          << ", want " << test::ToString(want) << " +-" << tol
          << (p.alt != kNoAlt ? " (or " + test::ToString(RgbOf(p.alt, got.a)) + ")" : "");
    }
  }
  void ExpectCentre(const std::string& row, Color rgb, int tol) {
    const Probe p[] = {{320, 240, rgb}};
    ExpectProbes(row, p, tol);
  }

  template <class V>
  void Strip(uint32_t fvf, const V (&v)[4]) {
    Dev().SetFVF(fvf);
    ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
  }
  // A quad given as a fan order (0 1 2, 2 3 0) through an index list, as the lighting rows draw.
  template <class V>
  void IndexedQuad(uint32_t fvf, const V (&v)[4]) {
    static const uint16_t kIndices[] = {0, 1, 2, 2, 3, 0};
    Dev().SetFVF(fvf);
    ASSERT_EQ(Dev().DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, kIndices, v,
                                           sizeof v[0]),
              Result::Ok);
  }

  Ptr<Texture> Solid(Color argb, Format f = Format::A8R8G8B8) {
    Ptr<Texture> t = Dev().CreateTexture(1, 1, 1, 0, f, Pool::Managed);
    LockedRect lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), Result::Ok);
    std::memcpy(lr.bits, &argb, 4);
    t->UnlockRect(0);
    return t;
  }

  void Stage(uint32_t stage, TextureStageState s, uint32_t v) {
    Dev().SetTextureStageState(stage, s, v);
  }
  void ColorStage(uint32_t stage, TextureOp op, uint32_t arg1, uint32_t arg2) {
    Stage(stage, TextureStageState::ColorOp, static_cast<uint32_t>(op));
    Stage(stage, TextureStageState::ColorArg1, arg1);
    Stage(stage, TextureStageState::ColorArg2, arg2);
  }
  void Rs(RenderState s, uint32_t v) { Dev().SetRenderState(s, v); }
};

// ---- texture stage operations and arguments ----

TEST_F(Conformance, TextureStageOperations) {
  // texop_test: arg0 DIFFUSE, arg1 TEXTURE, arg2 TFACTOR on stage 0 alone.
  struct Row {
    const char* name;
    TextureOp op;
    Color rgb;
  };
  const Row rows[] = {
      {"texop_test SELECTARG1", TextureOp::SelectArg1, 0x0000ff00},
      {"texop_test SELECTARG2", TextureOp::SelectArg2, 0x00333333},
      {"texop_test MODULATE", TextureOp::Modulate, 0x00003300},
      {"texop_test MODULATE2X", TextureOp::Modulate2x, 0x00006600},
      {"texop_test MODULATE4X", TextureOp::Modulate4x, 0x0000cc00},
      {"texop_test ADD", TextureOp::Add, 0x0033ff33},
      {"texop_test ADDSIGNED", TextureOp::AddSigned, 0x0000b200},
      {"texop_test ADDSIGNED2X", TextureOp::AddSigned2x, 0x0000ff00},
      {"texop_test SUBTRACT", TextureOp::Subtract, 0x0000cc00},
      {"texop_test ADDSMOOTH", TextureOp::AddSmooth, 0x0033ff33},
      {"texop_test BLENDDIFFUSEALPHA", TextureOp::BlendDiffuseAlpha, 0x00227722},
      {"texop_test BLENDTEXTUREALPHA", TextureOp::BlendTextureAlpha, 0x0014ad14},
      {"texop_test BLENDFACTORALPHA", TextureOp::BlendFactorAlpha, 0x0007e407},
      {"texop_test BLENDTEXTUREALPHAPM", TextureOp::BlendTextureAlphaPm, 0x0014ff14},
      {"texop_test BLENDCURRENTALPHA", TextureOp::BlendCurrentAlpha, 0x00227722},
      {"texop_test MODULATEALPHA_ADDCOLOR", TextureOp::ModulateAlphaAddColor, 0x001fff1f},
      {"texop_test MODULATECOLOR_ADDALPHA", TextureOp::ModulateColorAddAlpha, 0x0099cc99},
      {"texop_test MODULATEINVALPHA_ADDCOLOR", TextureOp::ModulateInvAlphaAddColor, 0x0014ff14},
      {"texop_test MODULATEINVCOLOR_ADDALPHA", TextureOp::ModulateInvColorAddAlpha, 0x00cc99cc},
      {"texop_test DOTPRODUCT3", TextureOp::DotProduct3, 0x00999999},
      {"texop_test MULTIPLYADD", TextureOp::MultiplyAdd, 0x00ff3300},
      {"texop_test LERP", TextureOp::Lerp, 0x00003333},
  };
  const Color diffuse = MakeArgb(0x55, 0xff, 0x00, 0x00);
  const ColorTexVertex quad[4] = {{-1, -1, 0.1f, diffuse, -1, -1},
                                  {-1, 1, 0.1f, diffuse, -1, 1},
                                  {1, -1, 0.1f, diffuse, 1, -1},
                                  {1, 1, 0.1f, diffuse, 1, 1}};
  Ptr<Texture> tex = Solid(MakeArgb(0x99, 0x00, 0xff, 0x00));
  Dev().SetTexture(0, tex.Get());
  Stage(0, TextureStageState::ColorArg0, kTaDiffuse);
  Stage(0, TextureStageState::ColorArg1, kTaTexture);
  Stage(0, TextureStageState::ColorArg2, kTaTFactor);
  Stage(1, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
  Rs(RenderState::Lighting, 0);
  Rs(RenderState::TextureFactor, 0xdd333333);
  for (const Row& r : rows) {
    ClearAll(0);
    Stage(0, TextureStageState::ColorOp, static_cast<uint32_t>(r.op));
    Strip(0x142, quad);
    ExpectCentre(r.name, r.rgb, 3);
  }
}

// Stage results are clamped to [0, 1] between stages, both ways.
TEST_F(Conformance, StageResultRange) {
  Rs(RenderState::Lighting, 0);
  Rs(RenderState::TextureFactor, 0x80808080);
  const ColorVertex white[4] = {{-1, -1, 0.1f, 0xffffffff},
                                {-1, 1, 0.1f, 0xffffffff},
                                {1, -1, 0.1f, 0xffffffff},
                                {1, 1, 0.1f, 0xffffffff}};
  // texop_range_test, above 1: diffuse + diffuse, then - tfactor.
  ColorStage(0, TextureOp::Add, kTaDiffuse, kTaDiffuse);
  ColorStage(1, TextureOp::Subtract, kTaCurrent, kTaTFactor);
  ClearAll(0);
  Strip(0x42, white);
  ExpectCentre("texop_range_test > 1.0", 0x00808080, 1);

  // texop_range_test, below 0: texture (0) - tfactor, then + diffuse. The quad has no
  // coordinates; a 1x1 texture gives its texel anyway.
  Ptr<Texture> black = Solid(0x00000000);
  Dev().SetTexture(0, black.Get());
  ColorStage(0, TextureOp::Subtract, kTaTexture, kTaTFactor);
  ColorStage(1, TextureOp::Add, kTaCurrent, kTaDiffuse);
  ClearAll(0);
  Strip(0x42, white);
  ExpectCentre("texop_range_test < 0.0", 0x00ffffff, 1);
}

TEST_F(Conformance, ArgumentModifiers) {
  // alphareplicate_test: lighting stays on (no normals, no lights): the lit diffuse keeps the
  // vertex alpha, which ALPHAREPLICATE spreads over the colour.
  const Color c = 0x80ff00ff;
  const ColorVertex quad[4] = {
      {-1, -1, 0.1f, c}, {-1, 1, 0.1f, c}, {1, -1, 0.1f, c}, {1, 1, 0.1f, c}};
  ClearAll(0);
  ColorStage(0, TextureOp::SelectArg1, kTaDiffuse | kTaAlphaReplicate, kTaCurrent);
  Strip(0x42, quad);
  ExpectCentre("alphareplicate_test", 0x00808080, 1);

  // dp3_alpha_test: DOTPRODUCT3 writes its result to alpha too, whatever the alpha op says.
  const Color d = 0x408080c0;
  const ColorVertex dquad[4] = {
      {-1, -1, 0.1f, d}, {-1, 1, 0.1f, d}, {1, -1, 0.1f, d}, {1, 1, 0.1f, d}};
  ClearAll(0);
  ColorStage(0, TextureOp::DotProduct3, kTaDiffuse, kTaTFactor);
  Stage(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
  Stage(0, TextureStageState::AlphaArg1, kTaDiffuse);
  ColorStage(1, TextureOp::SelectArg1, kTaCurrent | kTaAlphaReplicate, kTaCurrent);
  Stage(1, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Disable));
  Rs(RenderState::TextureFactor, 0xffffffff);
  Rs(RenderState::Lighting, 0);
  Strip(0x42, dquad);
  ExpectCentre("dp3_alpha_test", 0x00808080, 4);
}

// ---- alpha test ----

TEST_F(Conformance, AlphaTest) {
  // alphatest_test: a green quad of alpha 0x80 over red, against references 0x90, 0x80, 0x70.
  constexpr Color kPassed = 0x0000ff00, kFailed = 0x00ff0000;
  struct Row {
    const char* name;
    Cmp func;
    Color less, equal, greater;
  };
  const Row rows[] = {
      {"NEVER", Cmp::Never, kFailed, kFailed, kFailed},
      {"LESS", Cmp::Less, kPassed, kFailed, kFailed},
      {"EQUAL", Cmp::Equal, kFailed, kPassed, kFailed},
      {"LESSEQUAL", Cmp::LessEqual, kPassed, kPassed, kFailed},
      {"GREATER", Cmp::Greater, kFailed, kFailed, kPassed},
      {"NOTEQUAL", Cmp::NotEqual, kPassed, kFailed, kPassed},
      {"GREATEREQUAL", Cmp::GreaterEqual, kFailed, kPassed, kPassed},
      {"ALWAYS", Cmp::Always, kPassed, kPassed, kPassed},
  };
  const Color c = kPassed | 0x80000000;
  const ColorVertex quad[4] = {
      {-1, -1, 0.1f, c}, {-1, 1, 0.1f, c}, {1, -1, 0.1f, c}, {1, 1, 0.1f, c}};
  Rs(RenderState::Lighting, 0);
  Rs(RenderState::AlphaTestEnable, 1);
  for (const Row& r : rows) {
    Rs(RenderState::AlphaFunc, static_cast<uint32_t>(r.func));
    const std::pair<uint32_t, Color> refs[] = {{0x90, r.less}, {0x80, r.equal}, {0x70, r.greater}};
    for (const auto& [ref, rgb] : refs) {
      ClearAll(0xffff0000);
      Rs(RenderState::AlphaRef, ref);
      Strip(0x42, quad);
      ExpectCentre(std::string("alphatest_test ") + r.name + " ref " + std::to_string(ref), rgb,
                   1);
    }
  }
}

// ---- bump mapping ----

// The suite's bump pair: a 128x128 V8U8 map pointing away from the centre along the nearer
// axis, and a 128x128 gradient (red = 2x, green = 2y) to look up through it.
void FillBumpPair(Device& dev, Ptr<Texture>* bump, Ptr<Texture>* gradient) {
  *bump = dev.CreateTexture(128, 128, 1, 0, Format::V8U8, Pool::Managed);
  *gradient = dev.CreateTexture(128, 128, 1, 0, Format::A8R8G8B8, Pool::Managed);
  LockedRect b, g;
  ASSERT_EQ((*bump)->LockRect(0, &b, nullptr, 0), Result::Ok);
  ASSERT_EQ((*gradient)->LockRect(0, &g, nullptr, 0), Result::Ok);
  for (int y = 0; y < 128; ++y) {
    auto* du_dv = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(b.bits) + y * b.pitch);
    auto* argb = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(g.bits) + y * g.pitch);
    for (int x = 0; x < 128; ++x) {
      // u in the low byte, v in the high byte; 0x40 = +0.5, 0xc0 = -0.5.
      if (std::abs(x - 64) > std::abs(y - 64))
        du_dv[x] = x < 64 ? 0xc000 : 0x4000;
      else
        du_dv[x] = y < 64 ? 0x0040 : 0x00c0;
      argb[x] = MakeArgb(0xff, x * 2, y * 2, 0);
    }
  }
  (*bump)->UnlockRect(0);
  (*gradient)->UnlockRect(0);
}

TEST_F(Conformance, BumpEnvironmentMapping) {
  // fixed_function_bumpmap_test: BUMPENVMAP with an asymmetric matrix, point sampling, clamp.
  Ptr<Texture> bump, gradient;
  FillBumpPair(Dev(), &bump, &gradient);
  for (uint32_t s = 0; s < 2; ++s) {
    Dev().SetTexture(s, s == 0 ? bump.Get() : gradient.Get());
    Dev().SetSamplerState(s, SamplerState::MinFilter, 1);
    Dev().SetSamplerState(s, SamplerState::MagFilter, 1);
    Dev().SetSamplerState(s, SamplerState::AddressU, 3);
    Dev().SetSamplerState(s, SamplerState::AddressV, 3);
  }
  Stage(0, TextureStageState::BumpEnvMat00, FloatBits(0.0f));
  Stage(0, TextureStageState::BumpEnvMat01, FloatBits(0.5f));
  Stage(0, TextureStageState::BumpEnvMat10, FloatBits(-0.5f));
  Stage(0, TextureStageState::BumpEnvMat11, FloatBits(0.0f));
  ColorStage(0, TextureOp::BumpEnvMap, kTaTexture, kTaCurrent);
  ColorStage(1, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
  Stage(2, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
  const Tex2Vertex quad[4] = {{-1, -1, 0.1f, 0, 0, 0, 0},
                              {-1, 1, 0.1f, 0, 1, 0, 1},
                              {1, -1, 0.1f, 1, 0, 1, 0},
                              {1, 1, 0.1f, 1, 1, 1, 1}};
  ClearAll(0xffff00ff);
  Strip(0x202, quad);
  const Probe probes[] = {{240, 60, 0x005ea000},  {400, 60, 0x009ea000},  {80, 180, 0x005ea000},
                          {560, 180, 0x009ea000}, {80, 300, 0x005e6000},  {560, 300, 0x009e6000},
                          {240, 420, 0x005e6000}, {400, 420, 0x009e6000}};
  ExpectProbes("fixed_function_bumpmap_test BUMPENVMAP V8U8", probes, 4);
}

// ---- texture coordinate transforms ----

TEST_F(Conformance, TextureTransformFlags) {
  // texture_transform_flags_test: a 1024x1024 gradient (red follows v, green follows u) read
  // through the texture matrix with point sampling and clamping.
  constexpr uint32_t kSize = 1024;
  Ptr<Texture> t = Dev().CreateTexture(kSize, kSize, 1, 0, Format::X8R8G8B8, Pool::Managed);
  LockedRect lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), Result::Ok);
  for (uint32_t y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
    for (uint32_t x = 0; x < kSize; ++x)
      row[x] = MakeArgb(0xff, uint32_t(double(y) / kSize * 255.0),
                        uint32_t(double(x) / kSize * 255.0), 0);
  }
  t->UnlockRect(0);
  Dev().SetTexture(0, t.Get());
  Dev().SetSamplerState(0, SamplerState::MagFilter, 1);
  Dev().SetSamplerState(0, SamplerState::MinFilter, 1);
  Dev().SetSamplerState(0, SamplerState::MipFilter, 0);
  Dev().SetSamplerState(0, SamplerState::AddressU, 3);
  Dev().SetSamplerState(0, SamplerState::AddressV, 3);
  ColorStage(0, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
  Rs(RenderState::Lighting, 0);

  // Quarters of the screen: 0 bottom left, 1 top left, 2 top right, 3 bottom right.
  auto quarter = [](int q, float u, float v) {
    const float x0 = (q == 0 || q == 1) ? -1.0f : 0.0f, y0 = (q == 0 || q == 3) ? -1.0f : 0.0f;
    return std::array<TexVertex, 4>{TexVertex{x0, y0, 0.1f, u, v}, TexVertex{x0, y0 + 1, 0.1f, u, v},
                                    TexVertex{x0 + 1, y0, 0.1f, u, v},
                                    TexVertex{x0 + 1, y0 + 1, 0.1f, u, v}};
  };
  auto draw = [&](const std::array<TexVertex, 4>& q) {
    Dev().SetFVF(0x102);
    ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.data(), sizeof q[0]),
              Result::Ok);
  };
  auto ttf = [&](uint32_t flags) { Stage(0, TextureStageState::TextureTransformFlags, flags); };
  base::Matrix m;  // all zero

  ClearAll(0xff0000ff);
  Dev().SetTransform(TransformState::Texture0, m);
  draw(quarter(0, 1, 1));  // transform disabled: the matrix does not apply
  ttf(kTtfCount2);
  draw(quarter(1, 1, 1));  // the zero matrix maps everything to (0, 0)
  m.m[2][0] = 1;           // u' = the third input, 1 for two given coordinates
  m.m[3][1] = 1;           // v' = the fourth input, 0
  Dev().SetTransform(TransformState::Texture0, m);
  ttf(kTtfCount4);
  draw(quarter(2, 0.5f, 0.5f));
  m = base::Matrix{};
  Dev().SetTransform(TransformState::Texture0, m);
  ttf(kTtfCount2);
  const RhwTexVertex rhw[4] = {{320, 480, 0.1f, 1, 0, 1},
                               {320, 240, 0.1f, 1, 0, 1},
                               {640, 480, 0.1f, 1, 0, 1},
                               {640, 240, 0.1f, 1, 0, 1}};
  Strip(0x104, rhw);  // pre-transformed coordinates bypass the texture matrix
  const Probe first[] = {{160, 360, 0x00ffff00},
                         {160, 120, 0x00000000},
                         {480, 120, 0x0000ff00},
                         {480, 360, 0x00ff0000}};
  ExpectProbes("texture_transform_flags_test 2D, matrix and counts", first, 1);

  ClearAll(0xff0000ff);
  m.m[2][1] = 1;  // v' = the third input
  Dev().SetTransform(TransformState::Texture0, m);
  ttf(kTtfCount2);
  draw(quarter(0, 0.8f, 0.2f));
  ttf(kTtfCount1);
  draw(quarter(3, 0.8f, 0.2f));
  m = base::Matrix{};
  Dev().SetTransform(TransformState::Texture0, m);
  ttf(kTtfCount2);
  draw(quarter(1, 0.5f, 1.0f));
  ttf(kTtfCount1);
  draw(quarter(2, 0.5f, 1.0f));
  // COUNT1 acts as disabled on some drivers and as COUNT2 on others; the suite takes both.
  const Probe second[] = {{160, 360, 0x00ff0000},
                          {160, 120, 0x00000000},
                          {480, 120, 0x00ff8000, 0x00000000},
                          {480, 360, 0x0033cc00, 0x00ff0000}};
  ExpectProbes("texture_transform_flags_test 2D, default third coordinate", second, 1);
}

// ---- blending ----

TEST_F(Conformance, BlendFactors) {
  // test_blend: source-alpha and destination-alpha blending on the A8R8G8B8 back buffer and on
  // an X8R8G8B8 target (no alpha: DESTALPHA reads 1), which is then drawn onto the right half.
  const ColorVertex bottom[4] = {{-1, -1, 0.1f, 0x4000ff00},
                                 {-1, 0, 0.1f, 0x4000ff00},
                                 {1, -1, 0.1f, 0x4000ff00},
                                 {1, 0, 0.1f, 0x4000ff00}};
  const ColorVertex top[4] = {{-1, 0, 0.1f, 0xc00000ff},
                              {-1, 1, 0.1f, 0xc00000ff},
                              {1, 0, 0.1f, 0xc00000ff},
                              {1, 1, 0.1f, 0xc00000ff}};
  const TexVertex composite[4] = {
      {0, -1, 0.1f, 0, 1}, {0, 1, 0.1f, 0, 0}, {1, -1, 0.1f, 1, 1}, {1, 1, 0.1f, 1, 0}};
  Ptr<Texture> offscreen =
      Dev().CreateTexture(128, 128, 1, kUsageRenderTarget, Format::X8R8G8B8, Pool::Default);
  ASSERT_TRUE(offscreen);
  Ptr<Surface> back = Dev().GetBackBuffer();
  ColorStage(0, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
  Dev().SetSamplerState(0, SamplerState::MinFilter, 1);
  Dev().SetSamplerState(0, SamplerState::MagFilter, 1);
  Rs(RenderState::Lighting, 0);
  Rs(RenderState::AlphaBlendEnable, 1);
  auto drawPair = [&] {
    Rs(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    Rs(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    Strip(0x42, bottom);
    Rs(RenderState::SrcBlend, static_cast<uint32_t>(Blend::DestAlpha));
    Rs(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvDestAlpha));
    Strip(0x42, top);
  };
  ClearAll(0x80ff0000);
  drawPair();
  Dev().SetRenderTarget(0, offscreen->GetSurfaceLevel(0).Get());
  ClearAll(0x80ff0000);
  drawPair();
  Dev().SetRenderTarget(0, back.Get());
  Rs(RenderState::AlphaBlendEnable, 0);
  Dev().SetTexture(0, offscreen.Get());
  Strip(0x102, composite);
  const Probe p[] = {{160, 360, 0x00bf4000}, {480, 360, 0x00bf4000}, {480, 120, 0x000000ff}};
  ExpectProbes("test_blend", p, 1);
  const Probe destAlpha[] = {{160, 120, 0x007f0080}};
  ExpectProbes("test_blend DSTALPHA on frame buffer", destAlpha, 2);
}

// ---- surface copies ----

TEST_F(Conformance, StretchRect) {
  // np2_stretch_rect_test: a 100x100 target of four cleared quadrants shrunk onto a 25x25
  // render-target texture with point filtering, then drawn over the screen.
  Ptr<Surface> back = Dev().GetBackBuffer();
  Ptr<Surface> src = Dev().CreateRenderTarget(100, 100, Format::A8R8G8B8);
  Ptr<Texture> dstTex =
      Dev().CreateTexture(25, 25, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default);
  ASSERT_TRUE(src && dstTex);
  Ptr<Surface> dst = dstTex->GetSurfaceLevel(0);
  ClearAll(0xff00ffff);
  Dev().SetRenderTarget(0, dst.Get());
  Dev().Clear(0, nullptr, kClearTarget, 0xffff00ff, 0, 0);
  Dev().SetRenderTarget(0, src.Get());
  const Rect r1{0, 0, 50, 50}, r2{50, 0, 100, 50}, r3{50, 50, 100, 100}, r4{0, 50, 50, 100};
  Dev().Clear(1, &r1, kClearTarget, 0xffff0000, 0, 0);
  Dev().Clear(1, &r2, kClearTarget, 0xff00ff00, 0, 0);
  Dev().Clear(1, &r3, kClearTarget, 0xff0000ff, 0, 0);
  Dev().Clear(1, &r4, kClearTarget, 0xff000000, 0, 0);
  ASSERT_EQ(Dev().StretchRect(src.Get(), nullptr, dst.Get(), nullptr, TextureFilter::Point),
            Result::Ok);
  Dev().SetRenderTarget(0, back.Get());
  Dev().SetTexture(0, dstTex.Get());
  ColorStage(0, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
  const TexVertex quad[4] = {
      {-1, -1, 0.1f, 0, 0}, {-1, 1, 0.1f, 0, 1}, {1, -1, 0.1f, 1, 0}, {1, 1, 0.1f, 1, 1}};
  Strip(0x102, quad);
  const Probe p[] = {{160, 360, 0x00ff0000},
                     {480, 360, 0x0000ff00},
                     {480, 120, 0x000000ff},
                     {160, 120, 0x00000000}};
  ExpectProbes("np2_stretch_rect_test", p, 0);
}

// ---- vertex lighting ----

class ConformanceLighting : public Conformance {
 public:
  void SetUp() override {
    Conformance::SetUp();
    if (IsSkipped()) return;
    const base::Matrix id = base::Matrix::Identity();
    Dev().SetTransform(TransformState::World, id);
    Dev().SetTransform(TransformState::View, id);
    Dev().SetTransform(TransformState::Projection, id);
    Rs(RenderState::Clipping, 0);
    Rs(RenderState::ZEnable, 0);
    Rs(RenderState::FogEnable, 0);
    Rs(RenderState::StencilEnable, 0);
    Rs(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  }
};

TEST_F(ConformanceLighting, LightsAndNormals) {
  // lighting_test: four quarters, lit and unlit, with and without normals; no lights on.
  const ColorVertex unlit[4] = {{-1, -1, 0.1f, 0xffff0000},
                                {-1, 0, 0.1f, 0xffff0000},
                                {0, 0, 0.1f, 0xffff0000},
                                {0, -1, 0.1f, 0xffff0000}};
  const ColorVertex lit[4] = {{-1, 0, 0.1f, 0xff00ff00},
                              {-1, 1, 0.1f, 0xff00ff00},
                              {0, 1, 0.1f, 0xff00ff00},
                              {0, 0, 0.1f, 0xff00ff00}};
  const NormalColorVertex unlitN[4] = {{0, -1, 0.1f, 1, 1, 1, 0xff0000ff},
                                       {0, 0, 0.1f, 1, 1, 1, 0xff0000ff},
                                       {1, 0, 0.1f, 1, 1, 1, 0xff0000ff},
                                       {1, -1, 0.1f, 1, 1, 1, 0xff0000ff}};
  const NormalColorVertex litN[4] = {{0, 0, 0.1f, 1, 1, 1, 0xffffff00},
                                     {0, 1, 0.1f, 1, 1, 1, 0xffffff00},
                                     {1, 1, 0.1f, 1, 1, 1, 0xffffff00},
                                     {1, 0, 0.1f, 1, 1, 1, 0xffffff00}};
  ClearAll(0xffffffff);
  Rs(RenderState::Lighting, 0);
  IndexedQuad(0x42, unlit);
  Rs(RenderState::Lighting, 1);
  IndexedQuad(0x42, lit);
  Rs(RenderState::Lighting, 0);
  IndexedQuad(0x52, unlitN);
  Rs(RenderState::Lighting, 1);
  IndexedQuad(0x52, litN);
  const Probe quarters[] = {{160, 360, 0x00ff0000},
                            {160, 120, 0x00000000},
                            {480, 360, 0x000000ff},
                            {480, 120, 0x00000000}};
  ExpectProbes("lighting_test quarters", quarters, 0);

  // The default light (white, directional along +z) with four world matrices.
  Dev().LightEnable(0, true);
  auto rows = [](float a, float b, float c, float d, float e, float f, float g, float h, float i,
                 float j, float k, float l, float m, float n, float o, float p) {
    base::Matrix r;
    const float v[16] = {a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p};
    std::memcpy(r.m, v, sizeof v);
    return r;
  };
  const base::Matrix identity = base::Matrix::Identity();
  const base::Matrix singular = rows(1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0.5f, 1);
  const base::Matrix transformed = rows(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 10, 10, 1);
  const base::Matrix nonAffine = rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 10, 10, 10, 0);
  const NormalColorVertex facing[4] = {{-1, -1, 0, 0, 0, -1, 0xff0000ff},
                                       {-1, 1, 0, 0, 0, -1, 0xff0000ff},
                                       {1, 1, 0, 0, 0, -1, 0xff0000ff},
                                       {1, -1, 0, 0, 0, -1, 0xff0000ff}};
  const NormalColorVertex rotated[4] = {{-10, -11, 11, -1, 0, 0, 0xff0000ff},
                                        {-10, -9, 11, -1, 0, 0, 0xff0000ff},
                                        {-10, -9, 9, -1, 0, 0, 0xff0000ff},
                                        {-10, -11, 9, -1, 0, 0, 0xff0000ff}};
  const NormalColorVertex translated[4] = {{-11, -11, -10, 0, 0, -1, 0xff0000ff},
                                           {-11, -9, -10, 0, 0, -1, 0xff0000ff},
                                           {-9, -9, -10, 0, 0, -1, 0xff0000ff},
                                           {-9, -11, -10, 0, 0, -1, 0xff0000ff}};
  struct Row {
    const char* name;
    const base::Matrix* world;
    const NormalColorVertex (*quad)[4];
    Color rgb;
  };
  const Row worldRows[] = {
      {"lighting_test Lit quad with light", &identity, &facing, 0x000000ff},
      {"lighting_test Lit quad with singular world matrix", &singular, &facing, 0x000000ff},
      {"lighting_test Lit quad with transformation matrix", &transformed, &rotated, 0x000000ff},
      {"lighting_test Lit quad with non-affine matrix", &nonAffine, &translated, 0x00000000},
  };
  for (const Row& r : worldRows) {
    Dev().SetTransform(TransformState::World, *r.world);
    ClearAll(0xffffffff);
    IndexedQuad(0x52, *r.quad);
    ExpectCentre(r.name, r.rgb, 0);
  }
  Dev().SetTransform(TransformState::World, identity);
  Dev().LightEnable(0, false);

  // Material sources: diffuse from a material whose colour is black but alpha 1; the vertex
  // alpha (0x80) must not come through.
  Material m;
  m.diffuse = {0, 0, 0, 1};
  Dev().SetMaterial(m);
  Rs(RenderState::DiffuseMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
  Rs(RenderState::SpecularMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
  ColorStage(0, TextureOp::SelectArg1, kTaDiffuse | kTaAlphaReplicate, kTaCurrent);
  const ColorVertex half[4] = {{-1, -1, 0.1f, 0x8000ff00},
                               {1, -1, 0.1f, 0x80000000},
                               {-1, 1, 0.1f, 0x8000ff00},
                               {1, 1, 0.1f, 0x80000000}};
  Strip(0x42, half);
  ExpectCentre("lighting_test Lit vertex alpha test", 0x00ffffff, 0);
}

TEST_F(ConformanceLighting, DirectionalSpecular) {
  // test_specular_lighting: a 5x5 grid facing the viewer at z = 1, only specular (power 30)
  // from a white directional light along +z, over green.
  std::vector<NormalVertex> grid;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      grid.push_back({x * 0.5f - 1, y * 0.5f - 1, 1, 0, 0, -1});
  std::vector<uint16_t> indices;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint16_t i = uint16_t(y * 5 + x);
      for (uint16_t k : {uint16_t(i + 1), i, uint16_t(i + 5), uint16_t(i + 1), uint16_t(i + 5),
                         uint16_t(i + 6)})
        indices.push_back(k);
    }
  Light light;
  light.type = LightType::Directional;
  light.diffuse = {0, 0, 0, 0};
  light.specular = {1, 1, 1, 0};
  Dev().SetLight(0, light);
  Dev().LightEnable(0, true);
  Rs(RenderState::SpecularEnable, 1);
  Material m;
  m.specular = {1, 1, 1, 1};
  m.power = 30;
  Dev().SetMaterial(m);
  struct Row {
    const char* name;
    bool localViewer;
    Color grid[9];  // probes at x 160/320/480, y 120/240/360, row by row
  };
  const Row rows[] = {
      {"test_specular_lighting directional",
       false,
       {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff,
        0xffffff}},
      {"test_specular_lighting directional local viewer",
       true,
       {0x3c3c3c, 0x717171, 0x3c3c3c, 0x717171, 0xffffff, 0x717171, 0x3c3c3c, 0x717171,
        0x3c3c3c}},
  };
  for (const Row& r : rows) {
    Rs(RenderState::LocalViewer, r.localViewer);
    ClearAll(0xff00ff00);
    Dev().SetFVF(0x12);
    ASSERT_EQ(Dev().DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 25,
                                           uint32_t(indices.size() / 3), indices.data(),
                                           grid.data(), sizeof grid[0]),
              Result::Ok);
    std::vector<Probe> probes;
    for (uint32_t i = 0; i < 9; ++i) probes.push_back({160 + 160 * (i % 3), 120 + 120 * (i / 3), r.grid[i]});
    ExpectProbes(r.name, probes, 1);
  }
}

}  // namespace
