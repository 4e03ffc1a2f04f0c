// Render-core costs at 1920 x 1080: the CPU work of a frame's transforms and fade overlay on the
// recording device, and on the headless GL context a full-screen textured quad (the reference)
// against a blur pass sequence (reduction 50, with and without extra passes). GL timings end
// with glFinish so that they measure the drawing, not the queueing.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_BlurSurface.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "tests/render/QuadLight.h"

namespace {

constexpr uint32_t kW = 1920, kH = 1080;

constexpr char kBoxBlur[] = R"(effect glsl 1;
float TexW = 1;
float TexH = 1;
texture Texture { MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
code = """
vec4 Taps(vec2 uv, vec2 s) {
  return (texture(Texture, uv - 2.0 * s) + texture(Texture, uv - s) + texture(Texture, uv) +
          texture(Texture, uv + s) + texture(Texture, uv + 2.0 * s)) / 5.0;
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

using test::FullQuad;
using test::QuadLight;

struct Gl {
  std::shared_ptr<gfx::gl::GlContext> context;
  std::unique_ptr<gfx::Device> device;
  bool Open(benchmark::State& state) {
    context = gfx::gl::GlContext::CreateHeadless();
    if (!context) {
      state.SkipWithError("no headless GL context");
      return false;
    }
    context->MakeCurrent();
    gfx::PresentParams p;
    p.backBufferWidth = kW;
    p.backBufferHeight = kH;
    device = gfx::gl::CreateDevice(context, p);
    SetResourceDevice(device.get());
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
    return true;
  }
  ~Gl() {
    SetResourceDevice(nullptr);
    device.reset();
  }
};

// The reference: one textured full-screen quad into the back buffer.
void BM_GlFullScreenQuad(benchmark::State& state) {
  Gl gl;
  if (!gl.Open(state)) return;
  VQ_Texture picture =
      gl.device->CreateTexture(kW, kH, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  VQ_ScreenQuad quad;
  quad.SetTexture(picture, FullQuad(kW, kH));
  for (auto _ : state) {
    gl.device->BeginScene();
    quad.Bind(*gl.device);
    gl.device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    gl.device->EndScene();
    glFinish();
  }
}
BENCHMARK(BM_GlFullScreenQuad)->Unit(benchmark::kMicrosecond);

// A blur of the whole scene at half size: the draw into it, then 2 + 2 * extra passes.
void BM_GlBlur(benchmark::State& state) {
  Gl gl;
  if (!gl.Open(state)) return;
  ZQK_RenderContext rc;
  rc.sceneWidth = kW;
  rc.sceneHeight = kH;
  ScopedRenderContext current(&rc);
  ZQK_BlurSurface blur;
  blur.effect = gfx::Effect::Create(
      *gl.device, std::span(reinterpret_cast<const uint8_t*>(kBoxBlur), std::strlen(kBoxBlur)),
      "box blur");
  if (!blur.effect) {
    state.SkipWithError("blur effect did not load");
    return;
  }
  blur.reduction.value = 50;
  blur.OnResize();
  QuadLight light(*gl.device);
  VQ_ColorQuad content;
  content.Set(FullQuad(static_cast<float>(blur.reducedWidth), static_cast<float>(blur.reducedHeight)),
              0xFF808080u);
  const int extra = static_cast<int>(state.range(0));
  for (auto _ : state) {
    gl.device->BeginScene();
    blur.BeginRender(light);
    content.Draw(*gl.device);
    benchmark::DoNotOptimize(blur.EndRender(light, extra));
    gl.device->EndScene();
    glFinish();
  }
}
BENCHMARK(BM_GlBlur)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The CPU side of a frame on the recording device: the camera's zoom, 100 objects composed and
// handed to the device with their parallax, and the fade overlay's alphas rewritten.
void BM_NullFrameTransforms(benchmark::State& state) {
  gfx::PresentParams p;
  p.backBufferWidth = kW;
  p.backBufferHeight = kH;
  gfx::NullOptions options;
  options.trace = false;
  auto device = gfx::Device::CreateNull(p, options);
  SetResourceDevice(device.get());
  {
    ZQK_RenderContext rc;
    ScopedRenderContext current(&rc);
    VQ_TexQuad target;
    target.FromBackBuffer();
    VQ_TextureInfo picture;
    picture.width = 2560;
    picture.height = 1440;
    rc.SetImageView(target, picture, picture, 2, false);
    VQ_ColorQuad fade;
    fade.Set(FullQuad(kW, kH), 0);
    float centre[3] = {1280, 720, 0};
    const base::Matrix object = base::MatrixTranslation(10, 20, 0);
    float t = 0;
    for (auto _ : state) {
      centre[0] = 1280 + t;
      rc.SetZoom(2560, 1440, centre, 1.1f, true);
      for (unsigned i = 0; i < 100; ++i) {
        rc.SetParallaxDepth(50 + i);
        rc.SetWorld(object);
      }
      fade.SetCornerAlphas(0.5f, 0.5f, 0.5f, 0.5f);
      t += 0.1f;
    }
  }
  SetResourceDevice(nullptr);
}
BENCHMARK(BM_NullFrameTransforms)->Unit(benchmark::kMicrosecond);

}  // namespace
