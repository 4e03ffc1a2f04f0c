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
#include <utility>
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

TEST_F(Conformance, TempRegister) {
  // tssargtemp_test: stage 1 writes TFACTOR to TEMP, stage 2 adds TEMP to CURRENT.
  const ColorVertex quad[4] = {{-1, -1, 0.1f, 0x00ff0000},
                               {-1, 1, 0.1f, 0x00ff0000},
                               {1, -1, 0.1f, 0x00ff0000},
                               {1, 1, 0.1f, 0x00ff0000}};
  ClearAll(0xff000000);
  ColorStage(0, TextureOp::SelectArg1, kTaDiffuse, kTaCurrent);
  ColorStage(1, TextureOp::SelectArg1, kTaTFactor, kTaCurrent);
  Stage(1, TextureStageState::ResultArg, kTaTemp);
  ColorStage(2, TextureOp::Add, kTaCurrent, kTaTemp);
  Stage(3, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
  Rs(RenderState::TextureFactor, 0x0000ff00);
  Rs(RenderState::Lighting, 0);
  Strip(0x42, quad);
  ExpectCentre("tssargtemp_test", 0x00ffff00, 0);
}

TEST_F(Conformance, TexCoordIndex) {
  // test_texcoordindex: two 2x2 textures read through swapped and third coordinate sets, and
  // through stage 1's texture matrix.
  auto tex2x2 = [&](std::array<Color, 4> c) {
    Ptr<Texture> t = Dev().CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
    LockedRect lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, kLockDiscard), Result::Ok);
    for (int i = 0; i < 4; ++i)
      std::memcpy(static_cast<uint8_t*>(lr.bits) + (i / 2) * lr.pitch + (i % 2) * 4, &c[i], 4);
    t->UnlockRect(0);
    return t;
  };
  Ptr<Texture> t1 = tex2x2({0xff000000, 0xff00ff00, 0xff0000ff, 0xff00ffff});
  Ptr<Texture> t2 = tex2x2({0xff000000, 0xff0000ff, 0xffff0000, 0xffff00ff});
  struct Tex3Vertex {  // 0x302
    float x, y, z, u0, v0, u1, v1, u2, v2;
  };
  const Tex3Vertex quad[4] = {{-1, -1, 0, 0, 1, 0, 0, 1, 1},
                              {-1, 1, 0, 0, 0, 0, 1, 1, 0},
                              {1, -1, 0, 1, 1, 1, 0, 0, 1},
                              {1, 1, 0, 1, 0, 1, 1, 0, 0}};
  Dev().SetTexture(0, t1.Get());
  Dev().SetTexture(1, t2.Get());
  Rs(RenderState::Lighting, 0);
  ColorStage(0, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
  ColorStage(1, TextureOp::Add, kTaTexture, kTaCurrent);
  Stage(2, TextureStageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable));
  Stage(0, TextureStageState::TexCoordIndex, 1);
  Stage(1, TextureStageState::TexCoordIndex, 0);
  auto row = [&](const char* name, std::array<Color, 4> rgb) {
    ClearAll(0xffffff00);
    Strip(0x302, quad);
    const Probe p[] = {
        {160, 120, rgb[0]}, {480, 120, rgb[1]}, {160, 360, rgb[2]}, {480, 360, rgb[3]}};
    ExpectProbes(name, p, 2);
  };
  row("test_texcoordindex swapped sets", {0x000000ff, 0x0000ffff, 0x00ff0000, 0x00ffffff});
  Stage(1, TextureStageState::TextureTransformFlags, kTtfCount2);
  base::Matrix m;
  m.m[0][0] = 1;
  Dev().SetTransform(TransformState::Texture1, m);
  row("test_texcoordindex stage 1 matrix", {0x000000ff, 0x0000ffff, 0x00000000, 0x0000ffff});
  Stage(1, TextureStageState::TextureTransformFlags, kTtfDisable);
  Stage(1, TextureStageState::TexCoordIndex, 2);
  row("test_texcoordindex third set", {0x000000ff, 0x0000ffff, 0x00ff00ff, 0x00ffff00});
}

TEST_F(Conformance, PerStageConstant) {
  // test_per_stage_constant: a red quad blended (source alpha) over blue, stage 0 reading its
  // CONSTANT 0x80a1b2c3 plain, complemented, alpha-replicated, and as the alpha argument.
  const ColorVertex quad[4] = {{-1, -1, 0.1f, 0xffff0000},
                               {-1, 1, 0.1f, 0xffff0000},
                               {1, -1, 0.1f, 0xffff0000},
                               {1, 1, 0.1f, 0xffff0000}};
  Rs(RenderState::AlphaBlendEnable, 1);
  Rs(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  Rs(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
  Rs(RenderState::Lighting, 0);
  Stage(0, TextureStageState::Constant, 0x80a1b2c3);
  ColorStage(0, TextureOp::SelectArg1, kTaConstant, kTaCurrent);
  struct Row {
    const char* name;
    uint32_t colorArg;
    bool alphaFromConstant;
    Color rgb;
  };
  const Row rows[] = {
      {"CONSTANT", kTaConstant, false, 0x00a1b2c3},
      {"CONSTANT | COMPLEMENT", kTaConstant | kTaComplement, false, 0x005e4d3c},
      {"CONSTANT | ALPHAREPLICATE", kTaConstant | kTaAlphaReplicate, false, 0x00808080},
      {"alpha from CONSTANT", kTaCurrent, true, 0x0080007f},
  };
  for (const Row& r : rows) {
    Stage(0, TextureStageState::ColorArg1, r.colorArg);
    if (r.alphaFromConstant) {
      Stage(0, TextureStageState::AlphaArg1, kTaConstant);
      Stage(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
    }
    ClearAll(0x000000ff);
    Strip(0x42, quad);
    ExpectCentre(std::string("test_per_stage_constant ") + r.name, r.rgb, 1);
  }
}

// test_texture_blending: stage chains over a diffuse of 0x80ffff02 mixing TEMP, CONSTANT, a bump
// stage (a 1x1 V8U8 map, matrix 1 1 0 0) and a 1x1 texture of 0x00ff0000; the whole ARGB result
// is compared. A bump stage passes CURRENT on (its alpha op and result register do not apply).
TEST_F(Conformance, TextureBlendingChains) {
  using S = TextureStageState;
  enum class Tex { None, Bump, Red };
  struct StageSetup {
    Tex tex;
    std::vector<std::pair<S, uint32_t>> states;
  };
  struct Row {
    int index;
    Color argb;
    std::vector<StageSetup> stages;  // stages not listed keep the defaults (disabled)
  };
  const auto op = [](TextureOp o) { return static_cast<uint32_t>(o); };
  const uint32_t sel = op(TextureOp::SelectArg1), mod = op(TextureOp::Modulate),
                 sub = op(TextureOp::Subtract), bump = op(TextureOp::BumpEnvMap);
  const std::vector<std::pair<S, uint32_t>> bumpMat = {{S::ColorOp, bump},
                                                       {S::BumpEnvMat00, FloatBits(1)},
                                                       {S::BumpEnvMat01, FloatBits(1)},
                                                       {S::BumpEnvMat10, FloatBits(0)},
                                                       {S::BumpEnvMat11, FloatBits(0)}};
  auto bumpStage = [&](std::vector<std::pair<S, uint32_t>> more) {
    std::vector<std::pair<S, uint32_t>> st = bumpMat;
    st.insert(st.end(), more.begin(), more.end());
    return StageSetup{Tex::Bump, st};
  };
  const StageSetup constToTemp{Tex::None,
                               {{S::ColorOp, sel},
                                {S::ColorArg1, kTaConstant},
                                {S::AlphaOp, sel},
                                {S::AlphaArg1, kTaConstant},
                                {S::ResultArg, kTaTemp},
                                {S::Constant, 0x01234567}}};
  const StageSetup redSelect{
      Tex::Red, {{S::ColorOp, sel}, {S::ColorArg1, kTaTexture}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaTexture}}};
  const StageSetup redModulate{Tex::Red,
                               {{S::ColorOp, mod},
                                {S::ColorArg1, kTaTexture},
                                {S::ColorArg2, kTaCurrent},
                                {S::AlphaOp, sel},
                                {S::AlphaArg1, kTaCurrent}}};
  const std::vector<Row> rows = {
      {0, 0x80ffff02, {{Tex::None, {}}}},
      {1, 0x80ffff02, {{Tex::None, {{S::ColorOp, sel}, {S::ColorArg1, kTaCurrent}}}}},
      {2, 0x80ffff02,
       {{Tex::None,
         {{S::ColorOp, sel}, {S::ColorArg1, kTaCurrent}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaCurrent}}}}},
      {3, 0x80ffff02,
       {{Tex::None,
         {{S::ColorOp, sel}, {S::ColorArg1, kTaDiffuse}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaDiffuse}}}}},
      {4, 0x00000000,
       {{Tex::None,
         {{S::ColorOp, sel}, {S::ColorArg1, kTaTemp}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}}}}},
      {5, 0x80f0f000,
       {{Tex::None, {{S::ColorOp, sel}, {S::ColorArg1, kTaCurrent}}},
        {Tex::None,
         {{S::ColorOp, sub}, {S::ColorArg1, kTaCurrent}, {S::ColorArg2, kTaConstant}, {S::Constant, 0x0f0f0f0f}}}}},
      {6, 0x71f0f000,
       {{Tex::None,
         {{S::ColorOp, sel}, {S::ColorArg1, kTaCurrent}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaCurrent}}},
        {Tex::None,
         {{S::ColorOp, sub},
          {S::ColorArg1, kTaCurrent},
          {S::ColorArg2, kTaConstant},
          {S::AlphaOp, sub},
          {S::AlphaArg1, kTaCurrent},
          {S::AlphaArg2, kTaConstant},
          {S::Constant, 0x0f0f0f0f}}}}},
      {7, 0x80ff0000,
       {bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaTexture}}), {Tex::Red, {{S::ColorOp, mod}}}}},
      {8, 0x80ff0000,
       {bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaDiffuse}}), {Tex::Red, {{S::ColorOp, mod}}}}},
      {9, 0x80ff0000,
       {bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}}),
        {Tex::Red, {{S::ColorOp, mod}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaCurrent}}}}},
      {10, 0x00ff0000,
       {bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}}),
        {Tex::Red,
         {{S::ColorOp, mod},
          {S::ColorArg1, kTaTexture},
          {S::ColorArg2, kTaCurrent},
          {S::AlphaOp, sel},
          {S::AlphaArg1, kTaTemp}}}}},
      {11, 0x80ff0000, {bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaCurrent}}), redModulate}},
      {12, 0x80ff0000,
       {bumpStage({{S::AlphaOp, op(TextureOp::Add)},
                   {S::AlphaArg1, kTaDiffuse},
                   {S::AlphaArg2, kTaConstant},
                   {S::Constant, 0x0fffffff}}),
        redModulate}},
      {13, 0x80ff0000,
       {bumpStage({{S::AlphaOp, op(TextureOp::Modulate2x)},
                   {S::AlphaArg1, kTaDiffuse},
                   {S::AlphaArg2, kTaConstant},
                   {S::Constant, 0x01ffffff}}),
        redModulate}},
      {14, 0x80ffff00,
       {bumpStage({{S::AlphaOp, op(TextureOp::Modulate2x)},
                   {S::AlphaArg1, kTaCurrent},
                   {S::AlphaArg2, kTaConstant},
                   {S::Constant, 0x01ffffff}}),
        {Tex::Red,
         {{S::ColorOp, mod},
          {S::ColorArg1, kTaCurrent},
          {S::ColorArg2, kTaCurrent},
          {S::AlphaOp, sel},
          {S::AlphaArg1, kTaCurrent},
          {S::AlphaArg2, kTaConstant},
          {S::AlphaArg0, kTaConstant}}}}},
      {15, 0x01234567,
       {constToTemp, bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}, {S::ResultArg, kTaTemp}}),
        redSelect,
        {Tex::None,
         {{S::ColorOp, sel}, {S::ColorArg1, kTaTemp}, {S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}}}}},
      {16, 0x00234567,
       {constToTemp, bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}}), redSelect,
        {Tex::None, {{S::ColorOp, sel}, {S::ColorArg1, kTaTemp}}}}},
      // The suite's next case repeats case 15 exactly; it is not taken twice.
      {18, 0x01234567,
       {{Tex::None,
         {{S::ColorOp, sel},
          {S::ColorArg1, kTaConstant},
          {S::AlphaOp, sel},
          {S::AlphaArg1, kTaConstant},
          {S::ResultArg, kTaCurrent},
          {S::Constant, 0x01234567}}},
        bumpStage({{S::AlphaOp, sel}, {S::AlphaArg1, kTaTemp}, {S::ResultArg, kTaTemp}}),
        {Tex::Red,
         {{S::ColorOp, sel},
          {S::ColorArg1, kTaTexture},
          {S::AlphaOp, sel},
          {S::AlphaArg1, kTaTexture},
          {S::ResultArg, kTaTemp}}},
        {Tex::None,
         {{S::ColorOp, sel},
          {S::ColorArg1, kTaCurrent},
          {S::AlphaOp, sel},
          {S::AlphaArg1, kTaCurrent},
          {S::ResultArg, kTaCurrent}}}}},
  };
  Ptr<Texture> bumpTex = Dev().CreateTexture(1, 1, 1, 0, Format::V8U8, Pool::Managed);
  LockedRect lr;
  ASSERT_EQ(bumpTex->LockRect(0, &lr, nullptr, 0), Result::Ok);
  *static_cast<uint16_t*>(lr.bits) = 0xff00;
  bumpTex->UnlockRect(0);
  Ptr<Texture> red = Solid(0x00ff0000);
  const std::vector<std::pair<S, uint32_t>> defaults = {
      {S::ColorOp, op(TextureOp::Disable)}, {S::ColorArg1, kTaTexture}, {S::ColorArg2, kTaCurrent},
      {S::AlphaOp, op(TextureOp::Disable)}, {S::AlphaArg1, kTaTexture}, {S::AlphaArg2, kTaCurrent},
      {S::BumpEnvMat00, 0}, {S::BumpEnvMat01, 0}, {S::BumpEnvMat10, 0}, {S::BumpEnvMat11, 0},
      {S::BumpEnvLScale, 0}, {S::BumpEnvLOffset, 0}, {S::TextureTransformFlags, kTtfDisable},
      {S::ColorArg0, kTaCurrent}, {S::AlphaArg0, kTaCurrent}, {S::ResultArg, kTaCurrent},
      {S::Constant, 0}};
  const Color d = MakeArgb(0x80, 0xff, 0xff, 0x02);
  const ColorVertex quad[4] = {{-1, -1, 0.1f, d}, {-1, 1, 0.1f, d}, {1, -1, 0.1f, d}, {1, 1, 0.1f, d}};
  Rs(RenderState::Lighting, 0);
  for (const Row& r : rows) {
    for (uint32_t i = 0; i < kMaxStages; ++i) {
      for (const auto& [state, value] : defaults) Stage(i, state, value);
      Texture* t = nullptr;
      if (i < r.stages.size()) {
        for (const auto& [state, value] : r.stages[i].states) Stage(i, state, value);
        t = r.stages[i].tex == Tex::Bump ? bumpTex.Get()
            : r.stages[i].tex == Tex::Red ? red.Get()
                                          : nullptr;
      }
      Dev().SetTexture(i, t);
    }
    ClearAll(0xff00ff00);
    Strip(0x42, quad);
    const test::Rgba got = ReadBackBuffer().At(320, 240);
    EXPECT_TRUE(test::Near(got, RgbOf(r.argb, uint8_t(r.argb >> 24)), 1))
        << "test_texture_blending " << r.index << ": got " << test::ToString(got) << ", want "
        << test::ToString(RgbOf(r.argb, uint8_t(r.argb >> 24)));
  }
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

TEST_F(Conformance, ColorFill) {
  // color_fill_test: fills of the back buffer, a render-target surface and a default-pool
  // plain surface (colour read at the origin, alpha not compared), and the value an A8R8G8B8
  // plain surface holds after a fill (within 2 per channel, alpha included).
  struct Row {
    const char* name;
    Ptr<Surface> surface;
    Color fill;
  };
  const Row rows[] = {
      {"back buffer", Dev().GetBackBuffer(), 0x112233},
      {"render-target surface", Dev().CreateRenderTarget(32, 32, Format::A8R8G8B8), 0x445566},
      {"plain surface", Dev().CreateOffscreenPlainSurface(32, 32, Format::A8R8G8B8, Pool::Default),
       0x778899},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(r.surface) << r.name;
    ASSERT_EQ(Dev().ColorFill(r.surface.Get(), nullptr, r.fill), Result::Ok) << r.name;
    const test::Rgba got = test::ReadSurface(*r.surface).At(0, 0);
    EXPECT_TRUE(test::Near(got, RgbOf(r.fill, got.a), 0))
        << "color_fill_test " << r.name << ": got " << test::ToString(got);
  }
  Ptr<Surface> plain = Dev().CreateOffscreenPlainSurface(32, 32, Format::A8R8G8B8, Pool::Default);
  ASSERT_EQ(Dev().ColorFill(plain.Get(), nullptr, 0xdeadbeef), Result::Ok);
  const Rect inner{4, 4, 8, 8};
  ASSERT_EQ(Dev().ColorFill(plain.Get(), &inner, 0xdeadbeef), Result::Ok);
  LockedRect lr;
  ASSERT_EQ(plain->LockRect(&lr, nullptr, kLockReadOnly), Result::Ok);
  Color value;
  std::memcpy(&value, lr.bits, 4);
  plain->UnlockRect();
  EXPECT_TRUE(test::Near(RgbOf(value, uint8_t(value >> 24)), RgbOf(0xdeadbeef, 0xde), 2))
      << "color_fill_test A8R8G8B8 fill value " << std::hex << value;
}

// ---- pre-transformed vertices ----

TEST_F(Conformance, DepthOutsideRange) {
  // depth_clamp_test: pre-transformed quads at z 5 and 10 are either clipped (the device
  // clips transformed vertices) or clamped to the far plane, the suite takes both; transformed
  // vertices at z 10 are always clipped. The viewport keeps MaxZ 1 (the suite's fallback).
  struct RhwColor {
    float x, y, z, rhw;
    Color c;
  };
  auto rect = [](float x0, float y0, float x1, float y1, float z, Color c) {
    return std::array<RhwColor, 4>{RhwColor{x0, y0, z, 1, c}, RhwColor{x1, y0, z, 1, c},
                                   RhwColor{x0, y1, z, 1, c}, RhwColor{x1, y1, z, 1, c}};
  };
  auto drawRhw = [&](const std::array<RhwColor, 4>& q) {
    Dev().SetFVF(0x44);
    ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q.data(), sizeof q[0]),
              Result::Ok);
  };
  Viewport vp{0, 0, 640, 480, 0, 1};
  Dev().SetViewport(vp);
  ClearAll(0xff00ff00);
  Rs(RenderState::Clipping, 0);
  Rs(RenderState::Lighting, 0);
  Rs(RenderState::ZWriteEnable, 1);
  Rs(RenderState::ZFunc, static_cast<uint32_t>(Cmp::LessEqual));
  drawRhw(rect(0, 0, 640, 480, 5, 0xff002b7f));
  drawRhw(rect(0, 300, 640, 360, 10, 0xfff9e814));
  Rs(RenderState::Clipping, 1);
  drawRhw(rect(112, 108, 208, 204, 5, 0xffffffff));
  drawRhw(rect(42, 41, 112, 108, 10, 0xffffffff));
  Rs(RenderState::Clipping, 0);
  const ColorVertex centre[4] = {{-0.5f, 0.5f, 10, 0xff14f914},
                                 {0.5f, 0.5f, 10, 0xff14f914},
                                 {-0.5f, -0.5f, 10, 0xff14f914},
                                 {0.5f, -0.5f, 10, 0xff14f914}};
  Strip(0x42, centre);
  Rs(RenderState::Clipping, 1);
  const ColorVertex band[4] = {{-1, 0.5f, 10, 0xfff91414},
                               {1, 0.5f, 10, 0xfff91414},
                               {-1, 0.25f, 10, 0xfff91414},
                               {1, 0.25f, 10, 0xfff91414}};
  Strip(0x42, band);
  const Probe p[] = {{75, 75, 0x0000ff00, 0x00ffffff},
                     {150, 150, 0x0000ff00, 0x00ffffff},
                     {320, 240, 0x0000ff00, 0x00002b7f},
                     {320, 330, 0x0000ff00, 0x00f9e814}};
  ExpectProbes("depth_clamp_test", p, 1);
}

// ---- shading ----

TEST_F(Conformance, ShadeModes) {
  // test_shademode (fixed function): a red, green, blue, white quad as a strip and as a list,
  // probed inside each triangle; flat shading takes each triangle's first vertex.
  const ColorVertex strip[4] = {{-1, -1, 0, 0xffff0000},
                                {-1, 1, 0, 0xff00ff00},
                                {1, -1, 0, 0xff0000ff},
                                {1, 1, 0, 0xffffffff}};
  const ColorVertex list[6] = {{-1, -1, 0, 0xffff0000}, {-1, 1, 0, 0xff00ff00},
                               {1, -1, 0, 0xff0000ff},  {1, -1, 0, 0xff0000ff},
                               {-1, 1, 0, 0xff00ff00},  {1, 1, 0, 0xffffffff}};
  struct Row {
    const char* name;
    bool isStrip;
    ShadeMode mode;
    Color first, second;
  };
  const Row rows[] = {
      {"strip FLAT", true, ShadeMode::Flat, 0x00ff0000, 0x0000ff00},
      {"strip PHONG", true, ShadeMode::Phong, 0x000dca28, 0x000d45c7},
      {"strip GOURAUD", true, ShadeMode::Gouraud, 0x000dca28, 0x000d45c7},
      {"list FLAT", false, ShadeMode::Flat, 0x00ff0000, 0x000000ff},
      {"list GOURAUD", false, ShadeMode::Gouraud, 0x000dca28, 0x000d45c7},
  };
  Rs(RenderState::Lighting, 0);
  Dev().SetFVF(0x42);
  for (const Row& r : rows) {
    ClearAll(0xffffffff);
    Rs(RenderState::ShadeMode, static_cast<uint32_t>(r.mode));
    ASSERT_EQ(r.isStrip ? Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof strip[0])
                        : Dev().DrawPrimitiveUP(PrimitiveType::TriangleList, 2, list, sizeof list[0]),
              Result::Ok);
    const Probe p[] = {{100, 100, r.first}, {500, 350, r.second}};
    ExpectProbes(std::string("test_shademode ") + r.name, p, 1);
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

TEST_F(Conformance, SignedFormatsSample) {
  // test_signed_formats (managed pool): 4x4 (and 1x4) V8U8 and V16U16 textures sampled with
  // point filtering and mapped from [-1, 1] to [0, 1] (x * 0.5 + 0.5) in the fragment stage;
  // the suite's second pass spreads alpha over red and green and flags alpha below -1 in blue.
  static const uint16_t kV8U8[4][4] = {{0x0000, 0x7f7f, 0x8880, 0x0000},
                                      {0x0080, 0x8000, 0x7f00, 0x007f},
                                      {0x193b, 0xe8c8, 0x0808, 0xf8f8},
                                      {0x4444, 0xc0c0, 0xa066, 0x22e0}};
  static const uint32_t kV16U16[4][4] = {{0x00000000, 0x7fff7fff, 0x88008000, 0x00000000},
                                        {0x00008000, 0x80000000, 0x7fff0000, 0x00007fff},
                                        {0x19993bbb, 0xe800c800, 0x08880888, 0xf800f800},
                                        {0x44444444, 0xc000c000, 0xa0006666, 0x2222e000}};
  // Red and green per texel; these formats have no blue, which reads as 1 (0xff after mapping).
  static const Color kExpected[4][4] = {{0x008080ff, 0x00fefeff, 0x000107ff, 0x008080ff},
                                        {0x000180ff, 0x008001ff, 0x0080feff, 0x00fe80ff},
                                        {0x00ba98ff, 0x004767ff, 0x008888ff, 0x007878ff},
                                        {0x00c3c3ff, 0x003f3fff, 0x00e51fff, 0x005fa2ff}};
  Ptr<Shader> mapped = Dev().CreateShader(
      {"", "uniform sampler2D tex;\nvoid main() { gv_FragColor = texture(tex, gv_Tex[0].xy) * 0.5 + 0.5; }\n",
       "signed map"});
  Ptr<Shader> alpha = Dev().CreateShader(
      {"",
       "uniform sampler2D tex;\nvoid main() {\n  float a = texture(tex, gv_Tex[0].xy).a;\n"
       "  gv_FragColor = vec4(vec2(a * 0.5 + 0.5), a < -1.0 ? 1.0 : 0.0, 1.0);\n}\n",
       "signed alpha"});
  ASSERT_TRUE(mapped && alpha);
  ASSERT_TRUE(mapped->Error().empty()) << mapped->Error();
  ASSERT_TRUE(alpha->Error().empty()) << alpha->Error();
  const TexVertex quad[4] = {
      {-1, -1, 0, 0, 1}, {-1, 1, 0, 0, 0}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}};
  Rs(RenderState::ZEnable, 0);
  struct Fmt {
    const char* name;
    Format format;
    uint32_t bytes;
    const void* content;
  };
  const Fmt formats[] = {{"V8U8", Format::V8U8, 2, kV8U8}, {"V16U16", Format::V16U16, 4, kV16U16}};
  for (const Fmt& f : formats) {
    for (uint32_t width : {4u, 1u}) {
      Ptr<Texture> t = Dev().CreateTexture(width, 4, 1, 0, f.format, Pool::Managed);
      LockedRect lr;
      ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), Result::Ok);
      for (uint32_t y = 0; y < 4; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch,
                    static_cast<const uint8_t*>(f.content) + y * 4 * f.bytes, width * f.bytes);
      t->UnlockRect(0);
      Dev().SetTexture(0, t.Get());
      const std::string row = std::string("test_signed_formats ") + f.name + " width " +
                              std::to_string(width);
      for (Shader* sh : {alpha.Get(), mapped.Get()}) {
        Dev().SetShader(sh);
        Dev().SetShaderSampler("tex", 0);
        Dev().Clear(0, nullptr, kClearTarget, 0x00330033, 0, 0);
        Strip(0x102, quad);
        std::vector<Probe> probes;
        for (uint32_t y = 0; y < 4; ++y)
          for (uint32_t x = 0; x < width; ++x)
            probes.push_back({80 + 160 * x, 60 + 120 * y, sh == alpha.Get() ? 0x00ffff00 : kExpected[y][x]});
        ExpectProbes(row + (sh == alpha.Get() ? " alpha" : ""), probes, 1);
      }
      Dev().SetShader(nullptr);
    }
  }
}

TEST_F(Conformance, StretchRectBetweenSurfaceKinds) {
  // stretchrect_test: filter NONE copies from a plain texture, a render-target texture and a
  // render-target surface onto render-target textures and surfaces, same size (64) and scaled
  // (32 to 64); the suite reads ARGB at (32, 32) and (48, 48).
  enum class Kind { Texture, RtTexture, RtSurface };
  auto make = [&](Kind k, uint32_t size, Ptr<Texture>* keep) -> Ptr<Surface> {
    if (k == Kind::RtSurface) return Dev().CreateRenderTarget(size, size, Format::A8R8G8B8);
    *keep = Dev().CreateTexture(size, size, 1, k == Kind::RtTexture ? kUsageRenderTarget : 0,
                                Format::A8R8G8B8, Pool::Default);
    return *keep ? (*keep)->GetSurfaceLevel(0) : nullptr;
  };
  struct Row {
    const char* name;
    Kind from;
    uint32_t fromSize;
    Color fill;
    Kind to;
    uint32_t probe;
  };
  const Row rows[] = {
      {"texture to render-target texture, scaling", Kind::Texture, 32, 0xffff0000, Kind::RtTexture, 48},
      {"texture to render-target surface, scaling", Kind::Texture, 32, 0xffff0000, Kind::RtSurface, 48},
      {"render-target texture to render-target texture", Kind::RtTexture, 64, 0xffffffff, Kind::RtTexture, 32},
      {"render-target texture to render-target surface", Kind::RtTexture, 64, 0xffffffff, Kind::RtSurface, 32},
      {"render-target texture to render-target texture, scaling", Kind::RtTexture, 32, 0xffff0000, Kind::RtTexture, 48},
      {"render-target texture to render-target surface, scaling", Kind::RtTexture, 32, 0xffff0000, Kind::RtSurface, 48},
      {"render-target surface to render-target texture", Kind::RtSurface, 64, 0xff000000, Kind::RtTexture, 32},
      {"render-target surface to render-target surface", Kind::RtSurface, 64, 0xff000000, Kind::RtSurface, 32},
      {"render-target surface to render-target texture, scaling", Kind::RtSurface, 32, 0xffff0000, Kind::RtTexture, 48},
      {"render-target surface to render-target surface, scaling", Kind::RtSurface, 32, 0xffff0000, Kind::RtSurface, 48},
  };
  for (const Row& r : rows) {
    Ptr<Texture> srcTex, dstTex;
    Ptr<Surface> src = make(r.from, r.fromSize, &srcTex), dst = make(r.to, 64, &dstTex);
    ASSERT_TRUE(src && dst) << r.name;
    ASSERT_EQ(Dev().ColorFill(dst.Get(), nullptr, 0xff123456), Result::Ok);
    ASSERT_EQ(Dev().ColorFill(src.Get(), nullptr, r.fill), Result::Ok) << r.name;
    ASSERT_EQ(Dev().StretchRect(src.Get(), nullptr, dst.Get(), nullptr, TextureFilter::None),
              Result::Ok)
        << r.name;
    const test::Rgba got = test::ReadSurface(*dst).At(r.probe, r.probe);
    EXPECT_EQ(got, RgbOf(r.fill, uint8_t(r.fill >> 24)))
        << "stretchrect_test " << r.name << ": got " << test::ToString(got);
  }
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
