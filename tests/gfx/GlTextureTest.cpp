// Textures on the GL backend: what each format samples as, mip levels and completeness, the
// lock shadows after device-side writes, compressed uploads, surface copies, and the shader
// path the effect layer uses (its vertex code gets the same epilogue as the generated code).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "base/Math.h"
#include "gfx/Log.h"
#include "tests/gfx/GlFixture.h"

namespace {

using namespace gfx;
using test::Rgba;

class GlTexture : public GlDraw {
 public:
  // Draws texture t over a w x h target with stage 0 SELECTARG1(TEXTURE) for colour and alpha.
  test::Image Sample(Texture* t, uint32_t w = 2, uint32_t h = 2) {
    Ptr<Texture> rt = Target(w, h, 0x00000000);
    Unlit();
    Dev().SetTexture(0, t);
    Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::SelectArg1));
    ScreenQuad(static_cast<float>(w), static_cast<float>(h));
    return Read(*rt);
  }
};

TEST_F(GlTexture, FormatsSampleAsTheClassicDeviceDoes) {
  struct Case {
    const char* name;
    Format format;
    std::vector<uint8_t> texel;
    Rgba expected;
  };
  const Case cases[] = {
      {"A8R8G8B8 (bytes B G R A)", Format::A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, {0x10, 0x20, 0x30, 0x80}},
      {"X8R8G8B8: alpha 1", Format::X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, {0x10, 0x20, 0x30, 0xFF}},
      {"A8: (0, 0, 0, a)", Format::A8, {0x80}, {0, 0, 0, 0x80}},
      // Signed formats read as SNORM: 127 is 1.0 (written as 255), -128 clamps to -1 (0).
      {"V8U8", Format::V8U8, {127, 0x80}, {255, 0, 255, 255}},
      {"V16U16", Format::V16U16, {0xFF, 0x7F, 0x00, 0x00}, {255, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    MakeDevice(8, 8);
    Ptr<Texture> t = Dev().CreateTexture(1, 1, 1, 0, c.format, Pool::Managed);
    ASSERT_TRUE(t) << c.name;
    LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    std::memcpy(lr.bits, c.texel.data(), c.texel.size());
    t->UnlockRect(0);
    const Rgba got = Sample(t.Get()).At(0, 0);
    EXPECT_TRUE(test::Near(got, c.expected, 1)) << c.name << ": " << test::ToString(got);
  }
}

TEST_F(GlTexture, NewTexturesAreZeroAndOneLevelStaysComplete) {
  // Never written: transparent black, not garbage.
  Ptr<Texture> fresh = Dev().CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  EXPECT_EQ(Sample(fresh.Get()).At(1, 1), (Rgba{0, 0, 0, 0}));
  // A one-level texture with a mip filter set still samples (GL would call it incomplete).
  Ptr<Texture> one = MakeTexture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
  for (auto mip : {TextureFilter::Point, TextureFilter::Linear}) {
    Dev().SetSamplerState(0, SamplerState::MipFilter, static_cast<uint32_t>(mip));
    Dev().SetSamplerState(0, SamplerState::MinFilter, static_cast<uint32_t>(TextureFilter::Anisotropic));
    Dev().SetSamplerState(0, SamplerState::MagFilter, static_cast<uint32_t>(TextureFilter::Anisotropic));
    Ptr<Texture> rt = Target(8, 8);
    Dev().SetTexture(0, one.Get());
    Unlit();
    Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::SelectArg1));
    ScreenQuad(1, 1);  // minified: the mip filter decides
    EXPECT_EQ(Read(*rt).At(0, 0), (Rgba{255, 0, 0, 255})) << static_cast<int>(mip);
  }
}

TEST_F(GlTexture, MipLevelsAreSampledWhenMinified) {
  Ptr<Texture> t = Dev().CreateTexture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  const Color colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (uint32_t level = 0; level < 3; ++level) {
    LockedRect lr;
    SurfaceDesc d;
    t->GetLevelDesc(level, &d);
    EXPECT_EQ(d.width, 4u >> level);
    t->LockRect(level, &lr, nullptr, 0);
    for (uint32_t y = 0; y < d.height; ++y)
      for (uint32_t x = 0; x < d.width; ++x)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &colours[level], 4);
    t->UnlockRect(level);
  }
  Dev().SetSamplerState(0, SamplerState::MipFilter, static_cast<uint32_t>(TextureFilter::Point));
  EXPECT_EQ(Sample(t.Get(), 4, 4).At(1, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(Sample(t.Get(), 2, 2).At(1, 1), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Sample(t.Get(), 1, 1).At(0, 0), (Rgba{0, 0, 255, 255}));
  // Without a mip filter only level 0 is used.
  Dev().SetSamplerState(0, SamplerState::MipFilter, static_cast<uint32_t>(TextureFilter::None));
  EXPECT_EQ(Sample(t.Get(), 1, 1).At(0, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(GlTexture, CompressedLevelsUploadAndKeepTheirBlocks) {
  for (bool s3tc : {true, false}) {
    gl::GlOptions o;
    o.useS3tc = s3tc;
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 8;
    device_ = gl::CreateDevice(context_, p, o);
    Ptr<Texture> t = Dev().CreateTexture(4, 4, 1, 0, Format::Dxt1, Pool::Managed);
    ASSERT_TRUE(t);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), Result::Ok);
    EXPECT_EQ(lr.pitch, 8);
    const uint8_t green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};  // both colours 0x07E0
    std::memcpy(lr.bits, green, 8);
    t->UnlockRect(0);
    EXPECT_EQ(Sample(t.Get()).At(1, 1), (Rgba{0, 255, 0, 255})) << (s3tc ? "S3TC" : "decoded");
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, kLockReadOnly), Result::Ok);
    EXPECT_EQ(std::memcmp(lr.bits, green, 8), 0);
    t->UnlockRect(0);
  }
}

// A managed picture written whole lives on the device alone (its copy here is dropped, half of
// a scene's picture memory); a later lock reads it back exactly. Partial writes, dynamic
// textures and the default pool keep their copy.
TEST_F(GlTexture, ManagedPicturesWrittenWholeLiveOnTheDevice) {
  struct Case {
    const char* name;
    Format format;
    uint32_t usage;
    Pool pool;
    bool partial;
    bool dropped;
  };
  const Case cases[] = {
      {"A8R8G8B8", Format::A8R8G8B8, 0, Pool::Managed, false, true},
      {"X8R8G8B8", Format::X8R8G8B8, 0, Pool::Managed, false, true},
      {"DXT1", Format::Dxt1, 0, Pool::Managed, false, true},
      {"a part written", Format::A8R8G8B8, 0, Pool::Managed, true, false},
      {"dynamic", Format::A8R8G8B8, kUsageDynamic, Pool::Default, false, false},
      {"default pool", Format::A8R8G8B8, 0, Pool::Default, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDevice(8, 8);
    Ptr<Texture> t = Dev().CreateTexture(8, 8, 2, c.usage, c.format, c.pool);
    ASSERT_TRUE(t);
    const Texture::Level& level = t->LevelData(0);
    const size_t size = level.shadow.size();
    std::vector<uint8_t> pattern(size);
    for (size_t i = 0; i < size; ++i) pattern[i] = uint8_t(i * 37 + 11);
    if (c.format == Format::X8R8G8B8)
      for (size_t i = 3; i < size; i += 4) pattern[i] = 0xFF;  // reads back as 1
    if (c.format == Format::Dxt1)  // colour 0 above colour 1: every block has four colours
      for (size_t i = 0; i < size; i += 8) pattern[i + 1] = 0xFF, pattern[i + 3] = 0x00;
    LockedRect lr;
    const Rect corner{0, 0, 4, 4};
    ASSERT_EQ(t->LockRect(0, &lr, c.partial ? &corner : nullptr, 0), Result::Ok);
    std::memcpy(lr.bits, pattern.data(), c.partial ? 4 * 4 : size);
    t->UnlockRect(0);
    EXPECT_EQ(level.shadow.empty(), c.dropped);
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, kLockReadOnly), Result::Ok);
    if (!c.partial) {
      EXPECT_EQ(std::memcmp(lr.bits, pattern.data(), size), 0);
    }
    t->UnlockRect(0);
    EXPECT_EQ(level.shadow.size(), size);
  }
}

// A lock after the device wrote a level returns what the device wrote: render targets after
// draws, and managed levels filled by a device copy.
TEST_F(GlTexture, LocksSeeWhatTheDeviceWrote) {
  Ptr<Texture> rt = Target(4, 4, 0xFF00FF00);
  LockedRect lr;
  ASSERT_EQ(rt->LockRect(0, &lr, nullptr, kLockReadOnly), Result::Ok);
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[1], 0xFF);  // G of BGRA
  rt->UnlockRect(0);
  Dev().Clear(0, nullptr, kClearTarget, 0xFFFF0000, 1, 0);
  ASSERT_EQ(rt->LockRect(0, &lr, nullptr, kLockReadOnly), Result::Ok);
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[1], 0x00);
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[2], 0xFF);
  rt->UnlockRect(0);
  // Device copy into a managed texture, then a lock of it.
  Ptr<Texture> managed = Dev().CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  ASSERT_EQ(Dev().StretchRect(rt->GetSurfaceLevel(0).Get(), nullptr,
                              managed->GetSurfaceLevel(0).Get(), nullptr, TextureFilter::Linear),
            Result::Ok);
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), Result::Ok);
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[2], 0xFF);
  static_cast<uint8_t*>(lr.bits)[0] = 0xFF;  // add blue to the first texel
  managed->UnlockRect(0);
  const test::Image img = Sample(managed.Get(), 4, 4);
  EXPECT_EQ(img.At(0, 0), (Rgba{255, 0, 255, 255}));
  EXPECT_EQ(img.At(1, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(GlTexture, CopySurfaceScalesOnTheDevice) {
  // Left half red, right half blue in a 4x2 target, shrunk into 2x1 and grown into 8x4.
  Ptr<Texture> src = Target(4, 2, 0xFF0000FF);
  const Rect left{0, 0, 2, 2};
  Dev().Clear(1, &left, kClearTarget, 0xFFFF0000, 1, 0);
  Ptr<Texture> small = Dev().CreateTexture(2, 1, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default);
  ASSERT_EQ(Dev().CopySurface(src->GetSurfaceLevel(0).Get(), nullptr,
                              small->GetSurfaceLevel(0).Get(), nullptr, CopyFilter::Point),
            Result::Ok);
  test::Image img = Read(*small);
  EXPECT_EQ(img.At(0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(1, 0), (Rgba{0, 0, 255, 255}));
  Ptr<Texture> big = Dev().CreateTexture(8, 4, 1, 0, Format::X8R8G8B8, Pool::Managed);
  const Rect part{0, 0, 2, 2};
  ASSERT_EQ(Dev().CopySurface(src->GetSurfaceLevel(0).Get(), &part, big->GetSurfaceLevel(0).Get(),
                              nullptr, CopyFilter::Linear),
            Result::Ok);
  img = test::ReadSurface(*big->GetSurfaceLevel(0));
  EXPECT_EQ(img.At(7, 3), (Rgba{255, 0, 0, 255}));
  const Rect bad{0, 0, 5, 2};
  EXPECT_EQ(Dev().CopySurface(src->GetSurfaceLevel(0).Get(), &bad, big->GetSurfaceLevel(0).Get(),
                              nullptr, CopyFilter::Linear),
            Result::InvalidCall);
}

// The effect layer's path: its own vertex code drawing into a target with clip planes on
// (the epilogue flips, converts depth and clips), and fragment code over the fixed-function
// vertex stage.
TEST_F(GlTexture, ShaderCodeGetsTheVertexEpilogue) {
  Ptr<Shader> own = Dev().CreateShader(
      {"uniform mat4 ViewProj;\n"
       "out vec4 colour;\n"
       "void main() { colour = gv_Color0; gl_Position = ViewProj * (gv_World * gv_Position); }\n",
       "in vec4 colour;\nuniform vec4 Tint;\n"
       "void main() { gv_FragColor = colour * Tint; }\n",
       "own vertex code"});
  Ptr<Texture> rt = Target(16, 8, 0xFF000000);
  const base::Matrix proj = base::MatrixOrthoOffCenterLH(0, 16, 8, 0, 0, 1);
  Dev().SetTransform(TransformState::Projection, proj);
  const float keepLeft[4] = {-1, 0, 0, 8};  // world x <= 8
  Dev().SetClipPlane(0, keepLeft);
  Dev().SetRenderState(RenderState::ClipPlaneEnable, 1);
  Dev().SetRenderState(RenderState::CullMode, static_cast<uint32_t>(Cull::None));
  Dev().SetShader(own.Get());
  Dev().SetShaderConstant("ViewProj", std::span<const float>(proj.Data(), 16));
  const float tint[4] = {1, 0.5f, 1, 1};
  Dev().SetShaderConstant("Tint", tint);
  Dev().SetFVF(0x42);
  // The top quarter rows (y 0..2) white.
  const ColorVertex v[4] = {{0, 0, 0.5f, 0xFFFFFFFF}, {16, 0, 0.5f, 0xFFFFFFFF},
                            {0, 2, 0.5f, 0xFFFFFFFF}, {16, 2, 0.5f, 0xFFFFFFFF}};
  ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
  test::Image img = Read(*rt);
  EXPECT_TRUE(test::Near(img.At(2, 0), {255, 128, 255, 255}, 1)) << test::ToString(img.At(2, 0));
  EXPECT_EQ(img.At(12, 0), (Rgba{0, 0, 0, 255}));  // clipped
  EXPECT_EQ(img.At(2, 5), (Rgba{0, 0, 0, 255}));   // not flipped to the bottom
  EXPECT_TRUE(own->Error().empty()) << own->Error();

  // Fragment code alone: the fixed-function vertex stage feeds gv_Diffuse and gv_Tex.
  Ptr<Texture> tex = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
  Ptr<Shader> fragOnly = Dev().CreateShader(
      {"", "uniform sampler2D Picture;\n"
           "void main() { gv_FragColor = texture(Picture, gv_Tex[0].xy) * gv_Diffuse; }\n",
       "fragment only"});
  Ptr<Texture> rt2 = Target(4, 2, 0);
  Dev().SetShader(fragOnly.Get());
  Dev().SetTexture(3, tex.Get());
  Dev().SetShaderSampler("Picture", 3);
  Unlit();
  ScreenQuad(4, 2, 0xFFFFFF80);
  img = Read(*rt2);
  EXPECT_TRUE(test::Near(img.At(0, 0), {255, 0, 0, 255}, 1)) << test::ToString(img.At(0, 0));
  EXPECT_TRUE(test::Near(img.At(3, 1), {0, 0, 128, 255}, 1)) << test::ToString(img.At(3, 1));

  // Broken code is reported once and draws nothing; the device goes on.
  std::vector<std::string> lines;
  LogSink old = SetLogSink([&](const std::string& l) { lines.push_back(l); });
  Ptr<Shader> broken = Dev().CreateShader({"", "void main() { gv_FragColor = nonsense; }", "broken"});
  Dev().SetShader(broken.Get());
  ScreenQuad(4, 2);
  ScreenQuad(4, 2);
  SetLogSink(old);
  EXPECT_FALSE(broken->Error().empty());
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(test::Near(Read(*rt2).At(0, 0), {255, 0, 0, 255}, 1));
  Dev().SetShader(nullptr);
  ScreenQuad(4, 2, 0xFF00FF00);
  EXPECT_TRUE(test::Near(Read(*rt2).At(0, 0), {0, 255, 0, 255}, 1));
}

// A small composition compared with its golden picture: a gradient texture under a blended,
// tinted quad with a clip plane.
TEST_F(GlTexture, GoldenComposition) {
  MakeDevice(32, 32);
  std::vector<Color> grad(16 * 16);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) grad[y * 16 + x] = 0xFF000000 | (x * 17) << 16 | (y * 17) << 8 | 0x40;
  Ptr<Texture> t = MakeTexture(16, 16, grad);
  Dev().Clear(0, nullptr, kClearTarget, 0xFF202020, 1, 0);
  Unlit();
  Dev().SetTexture(0, t.Get());
  Dev().SetSamplerState(0, SamplerState::MinFilter, 2);
  Dev().SetSamplerState(0, SamplerState::MagFilter, 2);
  Dev().SetSamplerState(0, SamplerState::AddressU, static_cast<uint32_t>(TextureAddress::Mirror));
  Dev().SetRenderState(RenderState::AlphaBlendEnable, 1);
  Dev().SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  Dev().SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
  Dev().SetTextureStageState(0, TextureStageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate));
  Dev().SetTextureStageState(0, TextureStageState::AlphaArg2, kTaDiffuse);
  ScreenQuad(32, 32, 0xC0FFC080, 0, 0, 2, 1);
  const std::string failure = test::CheckGolden(ReadBackBuffer(), "gfx/composition.png", 2, 0.5);
  EXPECT_TRUE(failure.empty()) << failure;
}


// Address modes on a two-texel texture (red, blue) drawn with u from 0 to 2 over four pixels:
// each mode's classic continuation past u = 1.
TEST_F(GlTexture, AddressModes) {
  struct Case {
    TextureAddress mode;
    Rgba right[2];  // pixels 2 and 3 (u = 1.25 and 1.75)
  };
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, border{0, 255, 0, 128};
  const Case cases[] = {
      {TextureAddress::Wrap, {red, blue}},
      {TextureAddress::Mirror, {blue, red}},
      {TextureAddress::Clamp, {blue, blue}},
      {TextureAddress::Border, {border, border}},
  };
  for (const Case& c : cases) {
    MakeDevice(8, 8);
    Ptr<Texture> t = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
    Ptr<Texture> rt = Target(4, 1);
    Unlit();
    Dev().SetTexture(0, t.Get());
    Dev().SetSamplerState(0, SamplerState::AddressU, static_cast<uint32_t>(c.mode));
    Dev().SetSamplerState(0, SamplerState::BorderColor, 0x8000FF00);
    Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::SelectArg1));
    ScreenQuad(4, 1, 0xFFFFFFFF, 0, 0, 2, 1);
    const test::Image img = Read(*rt);
    EXPECT_EQ(img.At(0, 0), red) << static_cast<int>(c.mode);
    EXPECT_EQ(img.At(1, 0), blue) << static_cast<int>(c.mode);
    EXPECT_EQ(img.At(2, 0), c.right[0]) << static_cast<int>(c.mode);
    EXPECT_EQ(img.At(3, 0), c.right[1]) << static_cast<int>(c.mode);
  }
}

}  // namespace
