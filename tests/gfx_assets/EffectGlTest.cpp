// Effects and loaded textures drawn through the GL backend and read back: fragment code over
// the fixed-function vertex stage for both quad layouts (0x102 and 0x142), an effect's own
// vertex code drawing into a render target, the stage-0 and absent-texture rules, and DXT
// pictures sampled after upload.
#include <gtest/gtest.h>

#include <string>

#include "gfx/effect/Effect.h"
#include "gfx/image/TextureLoader.h"
#include "tests/gfx/DrawHelpers.h"
#include "tests/support/GlTest.h"

namespace gfx {
namespace {

using test::Rgba;

constexpr const char* kEffect = R"(effect glsl 1;
float4 Tint = {1, 1, 1, 1};
float4x4 Move;
texture Texture0 { MinFilter = Point; MagFilter = Point; };
texture Mask;

technique Textured {
  pass { ZEnable = False; CullMode = None;
    PixelShader = """void main() { gv_FragColor = texture(Texture0, gv_Tex[0].xy) * Tint; }""";
  }
}
technique Vertexed {
  pass { ZEnable = False; CullMode = None;
    PixelShader = """void main() { gv_FragColor = gv_Diffuse * texture(Texture0, gv_Tex[0].xy); }""";
  }
}
technique MaskAlpha {
  pass { ZEnable = False; CullMode = None;
    PixelShader = """void main() { gv_FragColor = vec4(1.0, 1.0, 1.0, texture(Mask, gv_Tex[0].xy).a); }""";
  }
}
technique Moved {
  pass { ZEnable = False; CullMode = None;
    VertexShader = """void main() { gl_Position = Move * vec4(gv_Position.xyz, 1.0); }""";
    PixelShader = """void main() { gv_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }""";
  }
}
technique OwnVertex {
  pass { ZEnable = False; CullMode = None;
    VertexShader = """
out vec2 v_uv;
void main() { gl_Position = vec4(gv_Position.xy, 0.5, 1.0); v_uv = gv_TexCoord0.xy; }""";
    PixelShader = """
in vec2 v_uv;
void main() { gv_FragColor = vec4(v_uv.x, 1.0, 0.0, 1.0) * Tint; }""";
  }
}
)";

std::string Fixture(const std::string& name) {
  return std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/images/" + name;
}

class EffectGl : public test::GlTest {
 protected:
  Ptr<Effect> Make() {
    const std::string text = kEffect;
    return Effect::Create(Dev(), std::vector<uint8_t>(text.begin(), text.end()), "test.fx");
  }
  Ptr<Texture> Load(const char* file) {
    TextureRequest req;
    req.mip_levels = 1;
    req.filter = uint32_t(PictureFilter::None);
    std::string error;
    Ptr<Texture> t = CreateTextureFromFile(Dev(), Fixture(file), req, 0, Pool::Managed, nullptr, &error);
    EXPECT_TRUE(t) << error;
    return t;
  }
  void DrawQuad(Effect& e, bool with_diffuse) {
    uint32_t passes = 0;
    ASSERT_EQ(e.Begin(&passes, 0), Result::Ok);
    for (uint32_t p = 0; p < passes; ++p) {
      e.BeginPass(p);
      if (with_diffuse) {
        const ColorTexVertex v[4] = {{-1, 1, 0.5f, 0xFF808080, 0, 0},
                                     {1, 1, 0.5f, 0xFF808080, 1, 0},
                                     {-1, -1, 0.5f, 0xFF808080, 0, 1},
                                     {1, -1, 0.5f, 0xFF808080, 1, 1}};
        Dev().SetFVF(0x142);
        EXPECT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
      } else {
        const TexVertex v[4] = {{-1, 1, 0.5f, 0, 0},
                                {1, 1, 0.5f, 1, 0},
                                {-1, -1, 0.5f, 0, 1},
                                {1, -1, 0.5f, 1, 1}};
        Dev().SetFVF(0x102);
        EXPECT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
      }
      e.EndPass();
    }
    e.End();
  }
};

TEST_F(EffectGl, FragmentCodeOverTheFixedVertexStage) {
  Ptr<Effect> e = Make();
  ASSERT_TRUE(e);
  Ptr<Texture> quad = Load("quad.png");
  ASSERT_TRUE(quad);
  Dev().SetRenderState(RenderState::Lighting, 0);
  Dev().SetTexture(0, quad.Get());  // Texture0 is never set: it reads stage 0
  e->SetVector("Tint", {1, 0.5f, 1, 1});
  DrawQuad(*e, false);
  test::Image img = ReadBackBuffer();
  EXPECT_EQ(img.At(4, 4), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(27, 4), (Rgba{0, 128, 0, 255}));
  EXPECT_EQ(img.At(4, 27), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(img.At(27, 27), (Rgba{255, 128, 255, 255}));

  e->SetTechnique("Vertexed");  // the same effect drawn with diffuse colours
  DrawQuad(*e, true);
  img = ReadBackBuffer();
  EXPECT_NEAR(img.At(4, 4).r, 128, 1);
  EXPECT_NEAR(img.At(27, 27).g, 128, 1);
}

TEST_F(EffectGl, DxtPicturesSampleAfterUpload) {
  Ptr<Effect> e = Make();
  ASSERT_TRUE(e);
  for (const char* file : {"quad_dxt1.dds", "quad_alpha_dxt5.dds"}) {
    Ptr<Texture> t = Load(file);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->GetFormat() == Format::Dxt1 || t->GetFormat() == Format::Dxt5) << file;
    e->SetTexture("Texture0", t.Get());
    DrawQuad(*e, false);
    const test::Image img = ReadBackBuffer();
    EXPECT_EQ(img.At(4, 4), (Rgba{255, 0, 0, 255})) << file;
    EXPECT_EQ(img.At(4, 27).b, 255) << file;
    EXPECT_EQ(img.At(27, 27), (Rgba{255, 255, 255, 255})) << file;
  }
}

TEST_F(EffectGl, NullMaskReadsAsAbsentEverywhere) {
  Ptr<Effect> e = Make();
  ASSERT_TRUE(e);
  e->SetTechnique("MaskAlpha");
  e->SetTexture("Mask", nullptr);
  Dev().Clear(0, nullptr, kClearTarget, 0x00000000, 1.0f, 0);
  DrawQuad(*e, false);
  const test::Image img = ReadBackBuffer();
  EXPECT_EQ(img.At(10, 10), (Rgba{255, 255, 255, 255}));
}

TEST_F(EffectGl, OwnVertexCodeDrawsIntoRenderTargetsTheRightWayUp) {
  Ptr<Effect> e = Make();
  ASSERT_TRUE(e);
  Ptr<Texture> target = Dev().CreateTexture(32, 32, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default);
  ASSERT_TRUE(target);
  Ptr<Surface> saved = Dev().GetRenderTarget(0);
  Ptr<Surface> level = target->GetSurfaceLevel(0);
  Dev().SetRenderTarget(0, level.Get());
  Dev().Clear(0, nullptr, kClearTarget, 0x00000000, 1.0f, 0);
  e->SetTechnique("OwnVertex");
  uint32_t passes = 0;
  e->Begin(&passes, 0);
  e->BeginPass(0);
  // The top half of the target (y from 0 up to 1 in clip space), u from 0 on the left.
  const TexVertex v[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {-1, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0}};
  Dev().SetFVF(0x102);
  EXPECT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
  e->EndPass();
  e->End();
  Dev().SetRenderTarget(0, saved.Get());
  target.Reset();
  const test::Image img = test::ReadSurface(*level);
  level.Reset();
  EXPECT_EQ(img.At(1, 2).g, 255) << "top rows drawn";
  EXPECT_EQ(img.At(1, 29), (Rgba{0, 0, 0, 0})) << "bottom rows untouched";
  EXPECT_LT(img.At(1, 2).r, img.At(30, 2).r) << "u grows to the right";
}

// A row-vector translation moves the left half of the screen to the right half; a world-space
// clip plane cuts the effect's own vertex code as it cuts fixed-function drawing.
TEST_F(EffectGl, MatricesAreRowVectorAndClipPlanesReachEffectCode) {
  Ptr<Effect> e = Make();
  ASSERT_TRUE(e);
  base::Matrix move = base::Matrix::Identity();
  move.m[3][0] = 1.0f;
  e->SetMatrix("Move", move);
  e->SetTechnique("Moved");
  auto draw_left_half = [&] {
    Dev().Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    uint32_t passes = 0;
    e->Begin(&passes, 0);
    e->BeginPass(0);
    const TexVertex v[4] = {{-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {0, -1, 0.5f, 1, 1}};
    Dev().SetFVF(0x102);
    EXPECT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
    e->EndPass();
    e->End();
    return ReadBackBuffer();
  };
  test::Image img = draw_left_half();
  EXPECT_EQ(img.At(4, 16), (Rgba{0, 0, 0, 255})) << "the left half is empty";
  EXPECT_EQ(img.At(27, 16), (Rgba{255, 255, 0, 255})) << "moved to the right half";
  // Keep x >= 0.5 in world space (identity world, view and projection): x 0..0.5 is cut.
  const float plane[4] = {1, 0, 0, -0.5f};
  Dev().SetClipPlane(0, plane);
  Dev().SetRenderState(RenderState::ClipPlaneEnable, 1);
  img = draw_left_half();
  Dev().SetRenderState(RenderState::ClipPlaneEnable, 0);
  EXPECT_EQ(img.At(18, 16), (Rgba{0, 0, 0, 255})) << "x = 0.19 is clipped";
  EXPECT_EQ(img.At(28, 16), (Rgba{255, 255, 0, 255})) << "x = 0.81 is kept";
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Every pass is built when the effect is made: code that does not compile, or a vertex and a
// fragment stage that do not link, refuses the effect then, naming the pass; a good file with
// the same layout loads.
TEST_F(EffectGl, PassesThatDoNotBuildRefuseTheEffectAtCreation) {
  const struct {
    const char* name;
    const char* pass;   // the second pass of technique Second
    const char* error;  // null: loads
  } cases[] = {
      {"good", R"(PixelShader = """void main() { gv_FragColor = vec4(Level); }""";)", nullptr},
      {"compile", R"(PixelShader = """void main() { gv_FragColor = vec3(Level); }""";)",
       "pass 1 of technique Second does not build: fragment"},
      {"link",
       R"(VertexShader = """out vec2 v; void main() { v = vec2(0.0); gl_Position = vec4(0.0); }""";
          PixelShader = """in vec3 v; void main() { gv_FragColor = vec4(v, 1.0); }""";)",
       "pass 1 of technique Second does not build: link"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("effect glsl 1;\nfloat Level = 0.5;\n") +
                             "technique First { pass { PixelShader = \"\"\"void main() { "
                             "gv_FragColor = vec4(1.0); }\"\"\"; } }\n"
                             "technique Second { pass { ZEnable = False; } pass { " + c.pass +
                             " } }\n";
    std::string error;
    const Ptr<Effect> effect =
        Effect::Create(Dev(), std::vector<uint8_t>(text.begin(), text.end()), c.name, &error);
    if (c.error == nullptr) {
      EXPECT_TRUE(effect) << c.name << ": " << error;
    } else {
      EXPECT_FALSE(effect) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
}

}  // namespace
}  // namespace gfx
