// States with visible effects on the GL backend: bump-environment offsets, user clip planes,
// the orientation and winding of render targets, the colour write mask against clears, the
// default lighting, directional lights, camera-space texture generation, alpha and z tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/Math.h"
#include "tests/gfx/GlFixture.h"

namespace {

using namespace gfx;
using test::Rgba;

class GlState : public GlDraw {};

// Four vertical stripes, one texel each: red, green, blue, white.
std::vector<Color> Stripes() { return {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}; }

// Stage 0 bumps with a constant (du, dv); stage 1 reads the stripes through the moved
// coordinates. A du of +0.25 through the matrix moves the picture by one stripe.
TEST_F(GlState, BumpEnvMapMovesTheNextStageCoordinates) {
  struct Case {
    const char* name;
    Format format;
    float m00, m10;  // bump matrix: u += m00 * du + m10 * dv
    bool withTexture;
    int shift;       // stripes moved
  };
  const Case cases[] = {
      {"V8U8 du 0.5 * 0.5", Format::V8U8, 0.5f, 0.0f, true, 1},
      {"V16U16 du 0.5 * 0.5", Format::V16U16, 0.5f, 0.0f, true, 1},
      {"dv through M10", Format::V8U8, 0.0f, 1.0f, true, 2},  // dv = -0.5 moves back by two
      {"no bump texture: no offset", Format::V8U8, 0.5f, 0.0f, false, 0},
  };
  for (const Case& c : cases) {
    MakeDevice(8, 8);
    Ptr<Texture> stripes = MakeTexture(4, 1, Stripes());
    Ptr<Texture> bump = Dev().CreateTexture(1, 1, 1, 0, c.format, Pool::Managed);
    ASSERT_TRUE(bump) << c.name;
    LockedRect lr;
    bump->LockRect(0, &lr, nullptr, 0);
    if (c.format == Format::V8U8) {
      const int8_t uv[2] = {64, -64};  // du = 0.504, dv = -0.504
      std::memcpy(lr.bits, uv, 2);
    } else {
      const int16_t uv[2] = {16384, -16384};
      std::memcpy(lr.bits, uv, 4);
    }
    bump->UnlockRect(0);
    Ptr<Texture> rt = Target(4, 1);
    Unlit();
    Dev().SetTexture(0, c.withTexture ? bump.Get() : nullptr);
    Dev().SetTexture(1, stripes.Get());
    Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::BumpEnvMap));
    Dev().SetTextureStageState(0, TextureStageState::BumpEnvMat00, FloatBits(c.m00));
    Dev().SetTextureStageState(0, TextureStageState::BumpEnvMat10, FloatBits(c.m10));
    Dev().SetTextureStageState(1, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::SelectArg1));
    Dev().SetTextureStageState(1, TextureStageState::ColorArg1, kTaTexture);
    Dev().SetTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    Dev().SetSamplerState(1, SamplerState::AddressU, static_cast<uint32_t>(TextureAddress::Wrap));
    ScreenQuad(4, 1);
    const test::Image img = Read(*rt);
    const std::vector<Color> s = Stripes();
    for (int x = 0; x < 4; ++x) {
      const Rgba want = FromArgb(s[((x + c.shift) % 4 + 4) % 4]);
      EXPECT_TRUE(test::Near(img.At(x, 0), {want.r, want.g, want.b, img.At(x, 0).a}, 2))
          << c.name << " x " << x << ": " << test::ToString(img.At(x, 0));
    }
  }
}

// The planes (1,0,0,0) and (-1,0,0,clipX) in world space keep 0 <= x <= clipX, with the world
// moved so that object and world coordinates differ.
TEST_F(GlState, ClipPlanesAtZeroAndClipX) {
  const float w = 32, h = 8, clipX = 20;
  Ptr<Texture> rt = Target(32, 8, 0xFF000000);
  Unlit();
  Dev().SetTransform(TransformState::Projection,
                     base::MatrixOrthoOffCenterLH(-8, w - 8, h, 0, -5000, 5000));
  Dev().SetTransform(TransformState::World, base::MatrixTranslation(-10, 0, 0));
  const float p0[4] = {1, 0, 0, 0}, p1[4] = {-1, 0, 0, clipX};
  Dev().SetClipPlane(0, p0);
  Dev().SetClipPlane(1, p1);
  Dev().SetRenderState(RenderState::ClipPlaneEnable, 3);
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  Dev().SetFVF(0x42);
  // Object x from 0 to 60 is world x from -10 to 50: the planes leave world 0..20, which the
  // projection puts at pixels 8..28.
  const ColorVertex v[4] = {{0, 0, 0, 0xFFFFFFFF}, {60, 0, 0, 0xFFFFFFFF},
                            {0, h, 0, 0xFFFFFFFF}, {60, h, 0, 0xFFFFFFFF}};
  ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
  test::Image img = Read(*rt);
  const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
  EXPECT_EQ(img.At(7, 4), black);
  EXPECT_EQ(img.At(8, 4), white);
  EXPECT_EQ(img.At(27, 4), white);
  EXPECT_EQ(img.At(28, 4), black);
  // Saved, set to 0 and restored, as the engine does around its own drawing.
  EXPECT_EQ(Dev().RenderStateValue(RenderState::ClipPlaneEnable), 3u);
  Dev().SetRenderState(RenderState::ClipPlaneEnable, 0);
  Dev().Clear(0, nullptr, kClearTarget, 0xFF000000, 1, 0);
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
  img = Read(*rt);
  EXPECT_EQ(img.At(2, 4), white);
  EXPECT_EQ(img.At(30, 4), white);
}

// Pre-transformed vertices are not clipped by user planes: full-screen backdrops and the fade
// overlay cover the target whatever planes the scene has enabled.
TEST_F(GlState, ClipPlanesSkipPreTransformedVertices) {
  Ptr<Texture> rt = Target(16, 4, 0xFF000000);
  Unlit();
  const float p0[4] = {1, 0, 0, -1000};  // would clip everything
  Dev().SetClipPlane(0, p0);
  Dev().SetRenderState(RenderState::ClipPlaneEnable, 1);
  Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  ScreenQuad(16, 4, 0xFF00FF00);
  const test::Image img = Read(*rt);
  EXPECT_EQ(img.At(0, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(img.At(15, 3), (Rgba{0, 255, 0, 255}));
}

// Targets keep the top-left origin: what is drawn at the top (small y) is row 0 of the lock,
// and drawing the target back with v = 0 at the top shows it the right way up.
TEST_F(GlState, RenderTargetsAreTopDown) {
  Ptr<Texture> rt = Target(8, 8, 0xFF0000FF);
  Unlit();
  Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  const RhwColorVertex top[4] = {{0, 0, 0, 1, 0xFFFF0000}, {8, 0, 0, 1, 0xFFFF0000},
                                 {0, 2, 0, 1, 0xFFFF0000}, {8, 2, 0, 1, 0xFFFF0000}};
  Dev().SetFVF(0x44);
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, top, sizeof top[0]);
  // A world-space triangle with y up under an ortho projection lands at the top as well.
  Dev().SetTransform(TransformState::Projection, base::MatrixOrthoOffCenterLH(0, 8, 0, 8, 0, 1));
  const ColorVertex tri[3] = {{0, 8, 0, 0xFF00FF00}, {2, 8, 0, 0xFF00FF00}, {0, 6, 0, 0xFF00FF00}};
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  Dev().SetFVF(0x42);
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof tri[0]);
  test::Image img = Read(*rt);
  EXPECT_EQ(img.At(0, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(img.At(6, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(6, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(img.At(6, 7), (Rgba{0, 0, 255, 255}));
  // Drawn onto the back buffer through a screen quad: still red on top.
  Dev().SetRenderTarget(0, Dev().GetBackBuffer().Get());
  Dev().SetTexture(0, rt.Get());
  Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
  ScreenQuad(32, 32);
  img = ReadBackBuffer();
  EXPECT_EQ(img.At(20, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(20, 31), (Rgba{0, 0, 255, 255}));
}

// Culling follows the classic winding in targets and the back buffer alike: clockwise on
// screen is the front face, CCW culling (the default) keeps it.
TEST_F(GlState, CullModesKeepTheClassicWinding) {
  struct Case {
    Cull cull;
    bool clockwiseDrawn, counterDrawn;
  };
  const Case cases[] = {{Cull::CCW, true, false}, {Cull::CW, false, true}, {Cull::None, true, true}};
  for (bool backBuffer : {false, true}) {
    for (const Case& c : cases) {
      MakeDevice(8, 8);
      Ptr<Texture> rt;
      if (backBuffer) {
        Dev().Clear(0, nullptr, kClearTarget, 0xFF000000, 1, 0);
      } else {
        rt = Target(8, 8, 0xFF000000);
      }
      Unlit();
      Dev().SetRenderState(RenderState::ZEnable, 0);
      Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(c.cull));
      Dev().SetFVF(0x44);
      // Left half: clockwise on screen (y down). Right half: counter-clockwise.
      const RhwColorVertex cw[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {4, 0, 0, 1, 0xFFFFFFFF},
                                    {0, 8, 0, 1, 0xFFFFFFFF}};
      const RhwColorVertex ccw[3] = {{4, 0, 0, 1, 0xFFFFFFFF}, {4, 8, 0, 1, 0xFFFFFFFF},
                                     {8, 0, 0, 1, 0xFFFFFFFF}};
      Dev().DrawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof cw[0]);
      Dev().DrawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof ccw[0]);
      const test::Image img = backBuffer ? ReadBackBuffer() : Read(*rt);
      EXPECT_EQ(img.At(1, 1).r == 255, c.clockwiseDrawn)
          << "cull " << static_cast<int>(c.cull) << (backBuffer ? " back buffer" : " target");
      EXPECT_EQ(img.At(5, 1).r == 255, c.counterDrawn)
          << "cull " << static_cast<int>(c.cull) << (backBuffer ? " back buffer" : " target");
    }
  }
}

// Colour write mask 7: draws keep the alpha, clears write it anyway; a z clear without a
// depth surface is harmless.
TEST_F(GlState, ColourMaskAppliesToDrawsNotToClears) {
  Ptr<Texture> rt = Target(4, 4, 0x00000000);
  Unlit();
  Dev().SetRenderState(RenderState::ColorWriteEnable, 7);
  ASSERT_EQ(Dev().Clear(0, nullptr, kClearTarget, 0x80102030, 1, 0), Result::Ok);
  EXPECT_EQ(Read(*rt).At(0, 0), (Rgba{0x10, 0x20, 0x30, 0x80}));
  Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::AlphaArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  ScreenQuad(4, 4, 0x20FF0000);
  EXPECT_EQ(Read(*rt).At(1, 1), (Rgba{0xFF, 0, 0, 0x80}));
  ASSERT_EQ(Dev().Clear(0, nullptr, kClearZBuffer, 0, 1, 0), Result::Ok);
  EXPECT_EQ(Read(*rt).At(1, 1), (Rgba{0xFF, 0, 0, 0x80}));
  // Rectangles are clipped to the viewport.
  Dev().SetViewport(Viewport{0, 0, 2, 2, 0, 1});
  const Rect r{1, 1, 4, 4};
  Dev().Clear(1, &r, kClearTarget, 0xFF00FF00, 1, 0);
  const test::Image img = Read(*rt);
  EXPECT_EQ(img.At(1, 1), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(img.At(2, 2), (Rgba{0xFF, 0, 0, 0x80}));
  EXPECT_EQ(img.At(0, 0), (Rgba{0xFF, 0, 0, 0x80}));
}

// With the default states lighting is on and no light is enabled: a coloured quad without
// normals comes out black with the vertex alpha, and the z test is on.
TEST_F(GlState, DefaultLightingAndDepthTest) {
  Dev().Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FF, 1, 0);
  Dev().SetFVF(0x42);
  const ColorVertex near[4] = {{-1, 1, 0.2f, 0x80FF0000}, {0, 1, 0.2f, 0x80FF0000},
                               {-1, -1, 0.2f, 0x80FF0000}, {0, -1, 0.2f, 0x80FF0000}};
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, near, sizeof near[0]);
  EXPECT_EQ(ReadBackBuffer().At(4, 4), (Rgba{0, 0, 0, 0x80}));
  // Unlit, a farther quad over the whole target stays behind the near one.
  Dev().SetRenderState(RenderState::Lighting, 0);
  const ColorVertex far[4] = {{-1, 1, 0.6f, 0xFF00FF00}, {1, 1, 0.6f, 0xFF00FF00},
                              {-1, -1, 0.6f, 0xFF00FF00}, {1, -1, 0.6f, 0xFF00FF00}};
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, far, sizeof far[0]);
  const test::Image img = ReadBackBuffer();
  EXPECT_EQ(img.At(4, 4), (Rgba{0, 0, 0, 0x80}));
  EXPECT_EQ(img.At(24, 4), (Rgba{0, 255, 0, 255}));
}

// One directional light with material ambient, diffuse and specular.
TEST_F(GlState, DirectionalLightWithMaterial) {
  struct Case {
    const char* name;
    float dir[3];
    bool specular;
    Rgba expected;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {"head on", {0, 0, 1}, false, {255, 32, 0, 255}},
      {"at 45 degrees", {s, 0, s}, false, {180, 32, 0, 255}},
      {"from behind", {0, 0, -1}, false, {0, 32, 0, 255}},
      {"head on with specular, infinite viewer", {0, 0, 1}, true, {255, 32, 255, 255}},
      // Lit per vertex: at the corners the half vector is 27 degrees off, (0.888)^8 = 0.39.
      {"head on with specular, local viewer", {0, 0, 1}, true, {255, 32, 99, 255}},
  };
  for (const Case& c : cases) {
    MakeDevice(8, 8);
    Dev().Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1, 0);
    Dev().SetRenderState(RenderState::Ambient, 0xFF002000);  // green 0x20 from the scene
    Material m;
    m.diffuse = {1, 0, 0, 1};
    m.ambient = {0, 1, 0, 1};
    m.specular = {0, 0, 1, 1};
    m.power = 8;
    Dev().SetMaterial(m);
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1, 1, 1, 1};
    l.specular = {1, 1, 1, 1};
    std::copy(c.dir, c.dir + 3, l.direction);
    Dev().SetLight(0, l);
    Dev().LightEnable(0, true);
    Dev().SetRenderState(RenderState::SpecularEnable, c.specular);
    Dev().SetRenderState(RenderState::LocalViewer, std::string(c.name).find("local") != std::string::npos);
    Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
    Dev().SetTransform(TransformState::Projection,
                       base::MatrixPerspectiveFovLH(base::kPi / 2, 1, 0.1f, 100));
    Dev().SetTexture(0, nullptr);
    Dev().SetFVF(0x112);
    // A quad at z = 1 facing the camera (normal towards -z).
    const NormalTexVertex v[4] = {{-1, 1, 1, 0, 0, -1, 0, 0}, {1, 1, 1, 0, 0, -1, 1, 0},
                                  {-1, -1, 1, 0, 0, -1, 0, 1}, {1, -1, 1, 0, 0, -1, 1, 1}};
    Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
    // Probe the centre, where the eye looks straight at the quad.
    const Rgba got = ReadBackBuffer().At(4, 4);
    EXPECT_TRUE(test::Near(got, c.expected, 3)) << c.name << ": " << test::ToString(got);
  }
}

// Stage 1 of a lake: camera-space position through a texture matrix (COUNT2) picks the texel.
TEST_F(GlState, CameraSpacePositionTexGen) {
  MakeDevice(8, 8);
  Ptr<Texture> quad = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  Ptr<Texture> rt = Target(8, 8);
  Unlit();
  Dev().SetTransform(TransformState::Projection, base::MatrixOrthoOffCenterLH(0, 8, 8, 0, 0, 1));
  Dev().SetTexture(0, quad.Get());
  Dev().SetTextureStageState(0, TextureStageState::TexCoordIndex, kTciCameraSpacePosition | 0);
  Dev().SetTextureStageState(0, TextureStageState::TextureTransformFlags, kTtfCount2);
  // u = x / 8, v = y / 8 (camera space equals world space here).
  Dev().SetTransform(TransformState::Texture0, base::MatrixScaling(1 / 8.f, 1 / 8.f, 1));
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  Dev().SetFVF(0x002);
  const PositionVertex v[4] = {{0, 0, 0.5f}, {8, 0, 0.5f}, {0, 8, 0.5f}, {8, 8, 0.5f}};
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
  const test::Image img = Read(*rt);
  EXPECT_EQ(img.At(1, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(6, 1), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(img.At(1, 6), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(img.At(6, 6), (Rgba{255, 255, 255, 255}));
}

TEST_F(GlState, AlphaTestDiscards) {
  Ptr<Texture> rt = Target(4, 1, 0xFF000000);
  Unlit();
  Dev().SetRenderState(RenderState::AlphaTestEnable, 1);
  Dev().SetRenderState(RenderState::AlphaFunc, static_cast<uint32_t>(Cmp::Greater));
  Dev().SetRenderState(RenderState::AlphaRef, 0x80);
  Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::AlphaArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  Dev().SetFVF(0x44);
  const Color kept = 0x81FFFFFF, dropped = 0x80FFFFFF;
  const RhwColorVertex a[4] = {{0, 0, 0, 1, kept}, {2, 0, 0, 1, kept}, {0, 1, 0, 1, kept},
                               {2, 1, 0, 1, kept}};
  const RhwColorVertex b[4] = {{2, 0, 0, 1, dropped}, {4, 0, 0, 1, dropped},
                               {2, 1, 0, 1, dropped}, {4, 1, 0, 1, dropped}};
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, a, sizeof a[0]);
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, b, sizeof b[0]);
  const test::Image img = Read(*rt);
  EXPECT_EQ(img.At(0, 0).r, 255);
  EXPECT_EQ(img.At(3, 0).r, 0);
}

}  // namespace

namespace {

using namespace gfx;
using test::Rgba;

// Row vectors: World = Scaling * Translation scales first; WORLD, VIEW, PROJECTION apply in
// that order.
TEST_F(GlState, RowVectorMatricesApplyLeftFirst) {
  Ptr<Texture> rt = Target(16, 1, 0xFF000000);
  Unlit();
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  Dev().SetTransform(TransformState::Projection, base::MatrixOrthoOffCenterLH(0, 16, 1, 0, 0, 1));
  Dev().SetTransform(TransformState::World,
                     base::MatrixScaling(2, 1, 1) * base::MatrixTranslation(4, 0, 0));
  Dev().SetTransform(TransformState::View, base::MatrixTranslation(1, 0, 0));
  // Object x 0..2 -> world 4..8 -> view 5..9.
  const ColorVertex v[4] = {{0, 0, 0.5f, 0xFFFFFFFF}, {2, 0, 0.5f, 0xFFFFFFFF},
                            {0, 1, 0.5f, 0xFFFFFFFF}, {2, 1, 0.5f, 0xFFFFFFFF}};
  Dev().SetFVF(0x42);
  Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
  const test::Image img = Read(*rt);
  for (uint32_t x = 0; x < 16; ++x)
    EXPECT_EQ(img.At(x, 0).r, (x >= 5 && x < 9) ? 255 : 0) << "x " << x;
}

// Clip-space z runs from 0 to w: a vertex at z < 0 is in front of the near plane and clipped,
// z = 0 and z just below 1 are drawn, z > 1 is beyond the far plane.
TEST_F(GlState, DepthRangeIsZeroToW) {
  struct Case {
    float z;
    bool drawn;
  };
  const Case cases[] = {{-0.1f, false}, {0.0f, true}, {0.5f, true}, {0.99f, true}, {1.1f, false}};
  for (const Case& c : cases) {
    Ptr<Texture> rt = Target(2, 2, 0xFF000000);
    Unlit();
    Dev().SetFVF(0x42);
    const ColorVertex v[4] = {{-1, 1, c.z, 0xFFFFFFFF}, {1, 1, c.z, 0xFFFFFFFF},
                              {-1, -1, c.z, 0xFFFFFFFF}, {1, -1, c.z, 0xFFFFFFFF}};
    Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
    EXPECT_EQ(Read(*rt).At(0, 0).r == 255, c.drawn) << "z " << c.z;
  }
}

}  // namespace

namespace {

using namespace gfx;

// An X8R8G8B8 back buffer has no alpha: blending with DESTALPHA sees 1 whatever was drawn or
// cleared before.
TEST_F(GlState, X8TargetsBlendWithDestAlphaOne) {
  MakeDevice(4, 4, Format::X8R8G8B8);
  Dev().Clear(0, nullptr, kClearTarget, 0x00000000, 1, 0);  // alpha 0 asked for
  Unlit();
  Dev().SetRenderState(RenderState::ZEnable, 0);
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  Dev().SetTextureStageState(0, TextureStageState::ColorArg1, kTaDiffuse);
  Dev().SetTextureStageState(0, TextureStageState::AlphaArg1, kTaDiffuse);
  ScreenQuad(4, 4, 0x00000000);  // writes alpha 0 where it could
  Dev().SetRenderState(RenderState::AlphaBlendEnable, 1);
  Dev().SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::DestAlpha));
  Dev().SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
  ScreenQuad(4, 4, 0xFFFF0000);
  EXPECT_EQ(ReadBackBuffer().At(1, 1), (Rgba{255, 0, 0, 255}));
}

}  // namespace

namespace {

using namespace gfx;

// A resize marks the device lost; the reset gives a new back buffer, the default states, and
// managed textures keep their contents.
TEST_F(GlState, ResetAfterMarkLostResizesAndRestoresDefaults) {
  Ptr<Texture> keep = MakeTexture(1, 1, {0xFF00FF00});
  Dev().SetRenderState(RenderState::Lighting, 0);
  Dev().MarkLost();
  EXPECT_EQ(Dev().TestCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(Dev().Clear(0, nullptr, kClearTarget, 0, 1, 0), Result::DeviceLost);
  PresentParams p = Dev().GetPresentParams();
  p.backBufferWidth = 12;
  p.backBufferHeight = 6;
  ASSERT_EQ(Dev().Reset(p), Result::Ok);
  EXPECT_EQ(Dev().TestCooperativeLevel(), Result::Ok);
  EXPECT_EQ(Dev().RenderStateValue(RenderState::Lighting), 1u);
  Unlit();
  Dev().Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF0000FF, 1, 0);
  Dev().SetTexture(0, keep.Get());
  Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                             static_cast<uint32_t>(TextureOp::SelectArg1));
  ScreenQuad(6, 6);
  const test::Image img = ReadBackBuffer();
  ASSERT_EQ(img.width, 12u);
  ASSERT_EQ(img.height, 6u);
  EXPECT_EQ(img.At(2, 5), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(img.At(9, 5), (Rgba{0, 0, 255, 255}));
}

}  // namespace

namespace {

using namespace gfx;

// The fallback for displays without surfaceless contexts: a pbuffer-backed headless context
// renders the same, and the fixture's context is current again afterwards.
TEST(GlContextFallback, PbufferHeadlessContextRenders) {
  auto main = test::HeadlessContext();
  if (!main) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  std::string error;
  auto pb = gl::GlContext::CreateHeadless(&error, true);
  if (!pb) GTEST_SKIP() << "no pbuffer context here: " << error;
  {
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 4;
    auto dev = gl::CreateDevice(pb, p);
    ASSERT_NE(dev, nullptr);
    dev->Clear(0, nullptr, kClearTarget, 0xFF336699, 1, 0);
    EXPECT_EQ(test::ReadSurface(*dev->GetBackBuffer()).At(2, 2), (Rgba{0x33, 0x66, 0x99, 0xFF}));
  }
  pb.reset();
  EXPECT_TRUE(test::HeadlessContext()->IsCurrent());
}

}  // namespace
