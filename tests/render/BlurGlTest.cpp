// The blur surface on the headless GL device with a small box-blur effect of the same
// techniques and parameters as the real one: a 2 x 2 white square spreads exactly as two (or
// four) separable 3-tap passes predict, and it does so again after a simulated device loss and
// reset through the document's losable registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/effect/Effect.h"
#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_BlurSurface.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/render/QuadLight.h"
#include "tests/support/GlTest.h"

namespace {

// Each technique averages three texels along one axis; edges clamp.
constexpr char kBoxBlur[] = R"(effect glsl 1;
float TexW = 1;
float TexH = 1;
texture Texture { MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
code = """
vec4 Taps(vec2 uv, vec2 step) {
  return (texture(Texture, uv - step) + texture(Texture, uv) + texture(Texture, uv + step)) / 3.0;
}
""";
technique GaussianBlurVFirst { pass { PixelShader = """
void main() { gv_FragColor = Taps(gv_Tex[0].xy, vec2(0.0, 1.0 / TexH)); }
"""; } }
technique GaussianBlurH { pass { PixelShader = """
void main() { gv_FragColor = Taps(gv_Tex[0].xy, vec2(1.0 / TexW, 0.0)); }
"""; } }
technique GaussianBlurV { pass { PixelShader = """
void main() { gv_FragColor = Taps(gv_Tex[0].xy, vec2(0.0, 1.0 / TexH)); }
"""; } }
)";

using test::QuadLight;

class BlurGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    if (IsSkipped()) return;
    SetResourceDevice(&Dev());
  }
  void TearDown() override {
    SetResourceDevice(nullptr);
    test::GlTest::TearDown();
  }
  static void States(gfx::Device& d) {
    d.SetRenderState(gfx::RenderState::Lighting, 0);
    d.SetRenderState(gfx::RenderState::ZEnable, 0);
    d.SetRenderState(gfx::RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
  }
  // Draws a white 2 x 2 square at (7, 7) into the blur and blurs it.
  test::Image Blur(ZQK_BlurSurface& blur, QuadLight& light, int extraPasses) {
    States(Dev());
    Dev().BeginScene();
    blur.BeginRender(light);
    VQ_TexQuad q;
    const float xy[4][2] = {{7, 9}, {7, 7}, {9, 9}, {9, 7}};
    for (int i = 0; i < 4; ++i) {
      q.corners[i].x = xy[i][0];
      q.corners[i].y = xy[i][1];
    }
    VQ_ColorQuad square;
    square.Set(q, 0xFFFFFFFFu);
    square.Draw(Dev());
    const VQ_Texture result = blur.EndRender(light, extraPasses);
    Dev().EndScene();
    EXPECT_EQ(Dev().GetRenderTarget(0), Dev().GetBackBuffer());
    return test::ReadSurface(*result->GetSurfaceLevel(0));
  }
};

TEST_F(BlurGl, SpreadsAsTheSeparablePassesPredictAndAgainAfterALoss) {
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  ZQK_RenderContext rc;
  rc.sceneWidth = 32;
  rc.sceneHeight = 32;
  ScopedRenderContext currentContext(&rc);

  ZQK_BlurSurface blur;
  std::string error;
  blur.effect = gfx::Effect::Create(
      Dev(), std::span(reinterpret_cast<const uint8_t*>(kBoxBlur), std::strlen(kBoxBlur)),
      "box blur", &error);
  ASSERT_TRUE(blur.effect) << error;
  blur.reduction.value = 50;
  blur.OnResize();  // 32 x 32 scene: 16 x 16 blur textures
  ASSERT_EQ(blur.reducedWidth, 16);
  QuadLight light(Dev());

  // Vertical then horizontal box of 3: centre texels 4/9, edge neighbours 2/9, corners 1/9.
  const auto check = [&](const test::Image& img) {
    const struct {
      uint32_t x, y;
      int value;
    } probes[] = {{7, 7, 113}, {8, 8, 113}, {6, 7, 57}, {7, 6, 57}, {9, 8, 57},
                  {6, 6, 28},  {9, 9, 28},  {5, 7, 0},  {7, 10, 0}, {0, 0, 0}};
    for (const auto& p : probes) {
      const test::Rgba c = img.At(p.x, p.y);
      EXPECT_NEAR(c.r, p.value, 2) << p.x << "," << p.y << " " << test::ToString(c);
      EXPECT_NEAR(c.a, p.value, 2) << p.x << "," << p.y;  // alpha blurs with the colour
    }
  };
  check(Blur(blur, light, 0));

  // One extra pair of passes spreads a texel further in each direction.
  const test::Image wider = Blur(blur, light, 1);
  EXPECT_GT(wider.At(5, 7).r, 0);
  EXPECT_EQ(wider.At(4, 7).r, 0);
  EXPECT_LT(wider.At(7, 7).r, 113);

  Dev().MarkLost();
  manager.OnLostDevice();
  EXPECT_FALSE(blur.textureA || blur.textureB);
  blur.effect->OnLostDevice();
  ASSERT_EQ(Dev().Reset(Dev().GetPresentParams()), gfx::Result::Ok);
  blur.effect->OnResetDevice();
  manager.OnResetDevice();
  ASSERT_TRUE(blur.textureA && blur.textureB);
  EXPECT_EQ(blur.textureA->Width(), 16u);
  check(Blur(blur, light, 0));
}

}  // namespace
