// Drawing through the GL backend, read back pixel by pixel: every vertex format, the mapping
// of pre-transformed vertices, blend factors, the stage combiner, bump offsets, clip planes,
// the orientation of render targets and the colour mask against clears.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Math.h"
#include "tests/gfx/DrawHelpers.h"
#include "tests/gfx/GlFixture.h"
#include "tests/support/GlTest.h"

namespace {

using namespace gfx;
using test::Rgba;

TEST_F(GlDraw, ClearAndPreTransformedQuad) {
  Dev().Clear(0, nullptr, kClearTarget, 0xFF0000FF, 1.0f, 0);
  const RhwColorVertex v[4] = {{0, 0, 0, 1, 0xFFFF0000},
                               {16, 0, 0, 1, 0xFFFF0000},
                               {0, 32, 0, 1, 0xFFFF0000},
                               {16, 32, 0, 1, 0xFFFF0000}};
  Unlit();
  Dev().SetFVF(0x44);
  ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
  const test::Image img = ReadBackBuffer();
  EXPECT_EQ(img.At(2, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(15, 31), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(16, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(img.At(30, 30), (Rgba{0, 0, 255, 255}));
}

// No half-pixel offset: a target-sized quad maps a same-sized texture texel for texel, with
// point and with linear filtering.
TEST_F(GlDraw, PreTransformedQuadMapsTexelsOneToOne) {
  std::vector<Color> texels(8 * 4);
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000 | (i * 8) << 16 | (255 - i * 8);
  Ptr<Texture> tex = MakeTexture(8, 4, texels);
  for (auto filter : {TextureFilter::Point, TextureFilter::Linear}) {
    Ptr<Texture> rt = Target(8, 4);
    Unlit();
    Dev().SetTexture(0, tex.Get());
    Dev().SetSamplerState(0, SamplerState::MinFilter, static_cast<uint32_t>(filter));
    Dev().SetSamplerState(0, SamplerState::MagFilter, static_cast<uint32_t>(filter));
    ScreenQuad(8, 4);
    const test::Image img = Read(*rt);
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 8; ++x)
        ASSERT_TRUE(test::Near(img.At(x, y), FromArgb(texels[y * 8 + x]), 1))
            << "filter " << static_cast<int>(filter) << " at " << x << "," << y << ": "
            << test::ToString(img.At(x, y));
  }
}

// Each vertex format draws a full-target quad: MODULATE(texture, diffuse) with a solid
// texture; formats without DIFFUSE give opaque white, so the texture shows as it is.
TEST_F(GlDraw, EveryVertexFormatDraws) {
  const Color tex = 0xFF80FF40, diffuse = 0x80FF8000;
  Ptr<Texture> t = MakeTexture(2, 2, {tex, tex, tex, tex});
  const Rgba modulated{128, 128, 0, 255};  // alpha: SELECTARG1(TEXTURE)
  const Rgba plain = FromArgb(tex);
  struct Case {
    const char* name;
    uint32_t fvf;
    std::function<void(GlDraw&)> draw;
    Rgba expected;
  };
  const float a = -1, b = 1;  // clip-space corners under identity transforms
  const Case cases[] = {
      {"XYZ", 0x002,
       [&](GlDraw& f) {
         const PositionVertex v[4] = {{a, b, 0.5f}, {b, b, 0.5f}, {a, a, 0.5f}, {b, a, 0.5f}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       plain},
      {"XYZ|DIFFUSE", 0x042,
       [&](GlDraw& f) {
         const ColorVertex v[4] = {{a, b, 0.5f, diffuse}, {b, b, 0.5f, diffuse},
                                   {a, a, 0.5f, diffuse}, {b, a, 0.5f, diffuse}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       modulated},
      {"XYZRHW|DIFFUSE", 0x044,
       [&](GlDraw& f) {
         const RhwColorVertex v[4] = {{0, 0, 0, 1, diffuse}, {16, 0, 0, 1, diffuse},
                                      {0, 16, 0, 1, diffuse}, {16, 16, 0, 1, diffuse}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       modulated},
      {"XYZ|TEX1", 0x102,
       [&](GlDraw& f) {
         const TexVertex v[4] = {{a, b, 0.5f, 0, 0}, {b, b, 0.5f, 1, 0}, {a, a, 0.5f, 0, 1},
                                 {b, a, 0.5f, 1, 1}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       plain},
      {"XYZ|NORMAL|TEX1", 0x112,
       [&](GlDraw& f) {
         const NormalTexVertex v[4] = {{a, b, 0.5f, 0, 0, -1, 0, 0}, {b, b, 0.5f, 0, 0, -1, 1, 0},
                                       {a, a, 0.5f, 0, 0, -1, 0, 1}, {b, a, 0.5f, 0, 0, -1, 1, 1}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       plain},
      {"XYZ|DIFFUSE|TEX1", 0x142,
       [&](GlDraw& f) {
         const ColorTexVertex v[4] = {{a, b, 0.5f, diffuse, 0, 0}, {b, b, 0.5f, diffuse, 1, 0},
                                      {a, a, 0.5f, diffuse, 0, 1}, {b, a, 0.5f, diffuse, 1, 1}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       modulated},
      {"XYZRHW|DIFFUSE|TEX1", 0x144,
       [&](GlDraw& f) {
         const RhwColorTexVertex v[4] = {{0, 0, 0, 1, diffuse, 0, 0}, {16, 0, 0, 1, diffuse, 1, 0},
                                         {0, 16, 0, 1, diffuse, 0, 1},
                                         {16, 16, 0, 1, diffuse, 1, 1}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       modulated},
      {"XYZ|NORMAL|DIFFUSE|TEX1", 0x152,
       [&](GlDraw& f) {
         const NormalColorTexVertex v[4] = {{a, b, 0.5f, 0, 0, -1, diffuse, 0, 0},
                                            {b, b, 0.5f, 0, 0, -1, diffuse, 1, 0},
                                            {a, a, 0.5f, 0, 0, -1, diffuse, 0, 1},
                                            {b, a, 0.5f, 0, 0, -1, diffuse, 1, 1}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       modulated},
      {"XYZ|TEX2", 0x202,
       [&](GlDraw& f) {
         const Tex2Vertex v[4] = {{a, b, 0.5f, 0, 0, 5, 5}, {b, b, 0.5f, 1, 0, 5, 5},
                                  {a, a, 0.5f, 0, 1, 5, 5}, {b, a, 0.5f, 1, 1, 5, 5}};
         f.Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
       },
       plain},
  };
  for (const Case& c : cases) {
    Ptr<Texture> rt = Target(16, 16, 0xFF0000FF);
    Unlit();
    Dev().SetTexture(0, t.Get());
    Dev().SetFVF(c.fvf);
    c.draw(*this);
    const test::Image img = Read(*rt);
    for (auto [x, y] : {std::pair{0u, 0u}, {15u, 0u}, {0u, 15u}, {15u, 15u}, {8u, 8u}})
      EXPECT_TRUE(test::Near(img.At(x, y), c.expected, 1))
          << c.name << " at " << x << "," << y << ": " << test::ToString(img.At(x, y));
  }
}

// The same quads from vertex and index buffers, indexed lists with a base vertex.
TEST_F(GlDraw, BuffersAndIndexedLists) {
  Ptr<Texture> rt = Target(16, 16, 0xFF000000);
  Unlit();
  Ptr<VertexBuffer> vb = Dev().CreateVertexBuffer(8 * sizeof(ColorVertex), kUsageWriteOnly,
                                                  0x42, Pool::Managed);
  Ptr<IndexBuffer> ib = Dev().CreateIndexBuffer(6 * 2, kUsageWriteOnly, Format::Index16,
                                                Pool::Managed);
  void* p;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), Result::Ok);
  auto* v = static_cast<ColorVertex*>(p);
  // Quad 0: left half red; quad 1: right half green. Order Q0..Q3: (0,1) (0,0) (1,1) (1,0).
  const float xs[2][2] = {{-1, 0}, {0, 1}};
  const Color cs[2] = {0xFFFF0000, 0xFF00FF00};
  for (int q = 0; q < 2; ++q) {
    v[q * 4 + 0] = {xs[q][0], -1, 0.5f, cs[q]};
    v[q * 4 + 1] = {xs[q][0], 1, 0.5f, cs[q]};
    v[q * 4 + 2] = {xs[q][1], -1, 0.5f, cs[q]};
    v[q * 4 + 3] = {xs[q][1], 1, 0.5f, cs[q]};
  }
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), Result::Ok);
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  Dev().SetFVF(0x42);
  Dev().SetStreamSource(0, vb.Get(), 0, sizeof(ColorVertex));
  Dev().SetIndices(ib.Get());
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  ASSERT_EQ(Dev().DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::Ok);
  ASSERT_EQ(Dev().DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), Result::Ok);
  test::Image img = Read(*rt);
  EXPECT_EQ(img.At(3, 8), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(12, 8), (Rgba{0, 255, 0, 255}));
  // Non-indexed strip from the second quad, through a stream offset.
  Ptr<Texture> rt2 = Target(16, 16, 0xFF000000);
  Dev().SetStreamSource(0, vb.Get(), 4 * sizeof(ColorVertex), sizeof(ColorVertex));
  ASSERT_EQ(Dev().DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
  img = Read(*rt2);
  EXPECT_EQ(img.At(3, 8), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(img.At(12, 8), (Rgba{0, 255, 0, 255}));
}

struct BlendCase {
  const char* name;
  Blend src, dst;
  BlendOp op;
};

TEST_F(GlDraw, BlendFactorTable) {
  const Color dest = 0x80408040, source = 0x40C02080;  // ARGB
  const float d[4] = {0x40 / 255.f, 0x80 / 255.f, 0x40 / 255.f, 0x80 / 255.f};  // r g b a
  const float s[4] = {0xC0 / 255.f, 0x20 / 255.f, 0x80 / 255.f, 0x40 / 255.f};
  auto factor = [&](Blend f, int ch) -> float {
    switch (f) {
      case Blend::Zero: return 0;
      case Blend::One: return 1;
      case Blend::SrcColor: return s[ch];
      case Blend::InvSrcColor: return 1 - s[ch];
      case Blend::SrcAlpha: return s[3];
      case Blend::InvSrcAlpha: return 1 - s[3];
      case Blend::DestAlpha: return d[3];
      case Blend::InvDestAlpha: return 1 - d[3];
      case Blend::DestColor: return d[ch];
      case Blend::InvDestColor: return 1 - d[ch];
      default: return -1;
    }
  };
  const BlendCase cases[] = {
      {"one/zero", Blend::One, Blend::Zero, BlendOp::Add},
      {"zero/one", Blend::Zero, Blend::One, BlendOp::Add},
      {"srcalpha/invsrcalpha", Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add},
      {"one/one", Blend::One, Blend::One, BlendOp::Add},
      {"destcolor/zero", Blend::DestColor, Blend::Zero, BlendOp::Add},
      {"zero/srccolor", Blend::Zero, Blend::SrcColor, BlendOp::Add},
      {"invdestcolor/one", Blend::InvDestColor, Blend::One, BlendOp::Add},
      {"destalpha/invdestalpha", Blend::DestAlpha, Blend::InvDestAlpha, BlendOp::Add},
      {"invsrccolor/srcalpha", Blend::InvSrcColor, Blend::SrcAlpha, BlendOp::Add},
      {"one/one subtract", Blend::One, Blend::One, BlendOp::Subtract},
      {"one/one revsubtract", Blend::One, Blend::One, BlendOp::RevSubtract},
      {"min", Blend::One, Blend::One, BlendOp::Min},
      {"max", Blend::One, Blend::One, BlendOp::Max},
  };
  for (const BlendCase& c : cases) {
    Ptr<Texture> rt = Target(4, 4, dest);
    Unlit();
    Dev().SetRenderState(RenderState::AlphaBlendEnable, 1);
    Dev().SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(c.src));
    Dev().SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(c.dst));
    Dev().SetRenderState(RenderState::BlendOp, static_cast<uint32_t>(c.op));
    Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::SelectArg1));
    Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
    Dev().SetTextureStageState(0, TextureStageState::AlphaArg1, kTaDiffuse);
    ScreenQuad(4, 4, source);
    float e[4];
    for (int ch = 0; ch < 4; ++ch) {
      const float a = s[ch] * factor(c.src, ch), b = d[ch] * factor(c.dst, ch);
      switch (c.op) {
        case BlendOp::Subtract: e[ch] = a - b; break;
        case BlendOp::RevSubtract: e[ch] = b - a; break;
        case BlendOp::Min: e[ch] = std::min(s[ch], d[ch]); break;
        case BlendOp::Max: e[ch] = std::max(s[ch], d[ch]); break;
        default: e[ch] = a + b;
      }
      e[ch] = std::clamp(e[ch], 0.f, 1.f);
    }
    const Rgba expected{uint8_t(std::lround(e[0] * 255)), uint8_t(std::lround(e[1] * 255)),
                        uint8_t(std::lround(e[2] * 255)), uint8_t(std::lround(e[3] * 255))};
    const Rgba got = Read(*rt).At(1, 1);
    EXPECT_TRUE(test::Near(got, expected, 2))
        << c.name << ": got " << test::ToString(got) << " expected " << test::ToString(expected);
  }
}

struct StageCase {
  const char* name;
  std::function<void(Device&)> setup;
  Rgba expected;
};

// The texture-stage combiner: diffuse D = (255, 128, 0, 128), texture T = (64, 128, 255, 192),
// texture 1 = (255, 255, 255, 64); results per the classic formulas.
TEST_F(GlDraw, CombinerTable) {
  const Color diffuse = 0x80FF8000;
  auto op = [](Device& d, uint32_t stage, TextureOp c, uint32_t a1, uint32_t a2) {
    d.SetTextureStageState(stage, TextureStageState::ColorOp, static_cast<uint32_t>(c));
    d.SetTextureStageState(stage, TextureStageState::ColorArg1, a1);
    d.SetTextureStageState(stage, TextureStageState::ColorArg2, a2);
  };
  auto aop = [](Device& d, uint32_t stage, TextureOp c, uint32_t a1, uint32_t a2) {
    d.SetTextureStageState(stage, TextureStageState::AlphaOp, static_cast<uint32_t>(c));
    d.SetTextureStageState(stage, TextureStageState::AlphaArg1, a1);
    d.SetTextureStageState(stage, TextureStageState::AlphaArg2, a2);
  };
  const StageCase cases[] = {
      {"defaults: modulate, alpha from texture", [](Device&) {}, {64, 64, 0, 192}},
      {"selectarg1 texture",
       [&](Device& d) { op(d, 0, TextureOp::SelectArg1, kTaTexture, kTaCurrent); },
       {64, 128, 255, 192}},
      {"selectarg2 current (diffuse at stage 0)",
       [&](Device& d) { op(d, 0, TextureOp::SelectArg2, kTaTexture, kTaCurrent); },
       {255, 128, 0, 192}},
      {"selectarg1 diffuse both",
       [&](Device& d) {
         op(d, 0, TextureOp::SelectArg1, kTaDiffuse, kTaCurrent);
         aop(d, 0, TextureOp::SelectArg1, kTaDiffuse, kTaCurrent);
       },
       {255, 128, 0, 128}},
      {"modulate alpha",
       [&](Device& d) { aop(d, 0, TextureOp::Modulate, kTaTexture, kTaDiffuse); },
       {64, 64, 0, 96}},
      {"modulate2x", [&](Device& d) { op(d, 0, TextureOp::Modulate2x, kTaTexture, kTaDiffuse); },
       {128, 128, 0, 192}},
      {"add", [&](Device& d) { op(d, 0, TextureOp::Add, kTaTexture, kTaDiffuse); },
       {255, 255, 255, 192}},
      {"addsigned", [&](Device& d) { op(d, 0, TextureOp::AddSigned, kTaTexture, kTaDiffuse); },
       {191, 128, 127, 192}},
      {"subtract", [&](Device& d) { op(d, 0, TextureOp::Subtract, kTaDiffuse, kTaTexture); },
       {191, 0, 0, 192}},
      {"complement and alpha replicate",
       [&](Device& d) {
         op(d, 0, TextureOp::SelectArg1, kTaTexture | kTaComplement, kTaCurrent);
         aop(d, 0, TextureOp::SelectArg1, kTaDiffuse | kTaComplement, kTaCurrent);
       },
       {191, 127, 0, 127}},
      {"alpha replicate",
       [&](Device& d) { op(d, 0, TextureOp::SelectArg1, kTaTexture | kTaAlphaReplicate, 0); },
       {192, 192, 192, 192}},
      {"blend texture alpha",
       [&](Device& d) { op(d, 0, TextureOp::BlendTextureAlpha, kTaTexture, kTaDiffuse); },
       {112, 128, 191, 192}},
      {"texture factor",
       [&](Device& d) {
         d.SetRenderState(RenderState::TextureFactor, 0xFF102030);
         op(d, 0, TextureOp::SelectArg1, kTaTFactor, kTaCurrent);
       },
       {16, 32, 48, 192}},
      {"stage 0 disabled: diffuse",
       [&](Device& d) {
         op(d, 0, TextureOp::Disable, kTaTexture, kTaCurrent);
       },
       {255, 128, 0, 128}},
      {"two stages: stage 1 modulates with its texture's alpha",
       [&](Device& d) {
         op(d, 0, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
         op(d, 1, TextureOp::Modulate, kTaTexture | kTaAlphaReplicate, kTaCurrent);
         aop(d, 1, TextureOp::SelectArg2, kTaTexture, kTaCurrent);
       },
       {16, 32, 64, 192}},
      {"stage 1 without a texture passes current through",
       [&](Device& d) {
         d.SetTexture(1, nullptr);
         op(d, 0, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
         op(d, 1, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
         aop(d, 1, TextureOp::SelectArg1, kTaTexture, kTaCurrent);
       },
       {64, 128, 255, 192}},
      {"stage 0 without a texture: modulate gives the diffuse",
       [&](Device& d) { d.SetTexture(0, nullptr); },
       {255, 128, 0, 128}},
      {"lerp",
       [&](Device& d) {
         d.SetTextureStageState(0, TextureStageState::ColorArg0, kTaDiffuse | kTaAlphaReplicate);
         op(d, 0, TextureOp::Lerp, kTaDiffuse, kTaTexture);
       },
       {160, 128, 127, 192}},
  };
  for (const StageCase& c : cases) {
    MakeDevice(8, 8);  // every case from the default states
    Ptr<Texture> t0 = MakeTexture(1, 1, {0xC04080FF});
    Ptr<Texture> t1 = MakeTexture(1, 1, {0x40FFFFFF});
    Ptr<Texture> rt = Target(2, 2, 0);
    Unlit();
    Dev().SetTexture(0, t0.Get());
    Dev().SetTexture(1, t1.Get());
    c.setup(Dev());
    ScreenQuad(2, 2, diffuse);
    const Rgba got = Read(*rt).At(0, 0);
    EXPECT_TRUE(test::Near(got, c.expected, 2))
        << c.name << ": got " << test::ToString(got) << " expected " << test::ToString(c.expected);
  }
}

}  // namespace
