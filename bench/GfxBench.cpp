// Cost of the graphics layer: one full-screen textured quad at 1920x1080 on the headless GL
// context (the floor under every scene frame), and the per-draw CPU overhead of the device
// front end on the null backend (state changes plus a small draw from user memory).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"

namespace {

using namespace gfx;

struct Vertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// A GL device on a headless context with a back buffer of w x h; null (the benchmark skipped)
// where there is no GL.
std::unique_ptr<Device> HeadlessDevice(benchmark::State& state, uint32_t w, uint32_t h) {
  auto context = gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  return gl::CreateDevice(context, p);
}

void FullScreenQuad(benchmark::State& state) {
  std::unique_ptr<Device> dev = HeadlessDevice(state, 1920, 1080);
  if (!dev) return;
  Ptr<Texture> tex = dev->CreateTexture(2048, 2048, 1, 0, Format::A8R8G8B8, Pool::Managed);
  LockedRect lr;
  tex->LockRect(0, &lr, nullptr, 0);
  std::memset(lr.bits, 0x80, static_cast<size_t>(lr.pitch) * 2048);
  tex->UnlockRect(0);
  dev->SetRenderState(RenderState::Lighting, 0);
  dev->SetRenderState(RenderState::ZEnable, 0);
  const auto filter = static_cast<uint32_t>(state.range(0));
  dev->SetSamplerState(0, SamplerState::MinFilter, filter);
  dev->SetSamplerState(0, SamplerState::MagFilter, filter);
  dev->SetTexture(0, tex.Get());
  dev->SetFVF(0x144);
  const float w = 1920, h = 1080, u = 1920 / 2048.f, v = 1080 / 2048.f;
  const Vertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 1, 0xFFFFFFFF, u, 0},
                          {0, h, 0, 1, 0xFFFFFFFF, 0, v}, {w, h, 0, 1, 0xFFFFFFFF, u, v}};
  for (auto _ : state) {
    dev->BeginScene();
    dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
    dev->EndScene();
    dev->Present();
    glFinish();  // the frame's cost, not its submission
  }
  state.SetItemsProcessed(state.iterations());
}
// Argument: the filter (1 point, 2 linear).
BENCHMARK(FullScreenQuad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame without the quad: what clearing and presenting alone cost.
void ClearOnlyFrame(benchmark::State& state) {
  std::unique_ptr<Device> dev = HeadlessDevice(state, 1920, 1080);
  if (!dev) return;
  for (auto _ : state) {
    dev->BeginScene();
    dev->Clear(0, nullptr, kClearTarget, 0xFF000000, 1, 0);
    dev->EndScene();
    dev->Present();
    glFinish();
  }
}
BENCHMARK(ClearOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void NullDrawOverhead(benchmark::State& state) {
  PresentParams p;
  p.backBufferWidth = 1920;
  p.backBufferHeight = 1080;
  NullOptions o;
  o.trace = false;
  auto dev = Device::CreateNull(p, o);
  Ptr<Texture> tex = dev->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, Pool::Managed);
  std::vector<Vertex> quad(4);
  for (auto _ : state) {
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
    dev->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
    dev->SetTextureStageState(0, TextureStageState::ColorOp, 4);
    dev->SetTexture(0, tex.Get());
    dev->SetFVF(0x144);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad.data(), sizeof(Vertex));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NullDrawOverhead);

// The same sequence on the GL backend into a small target: the layer's CPU cost per draw
// including GL state and program lookup (llvmpipe's rasterising is small at 64x64).
void GlDrawOverhead(benchmark::State& state) {
  std::unique_ptr<Device> dev = HeadlessDevice(state, 64, 64);
  if (!dev) return;
  Ptr<Texture> tex = dev->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, Pool::Managed);
  const Vertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                          {0, 4, 0, 1, 0xFFFFFFFF, 0, 1}, {4, 4, 0, 1, 0xFFFFFFFF, 1, 1}};
  dev->SetRenderState(RenderState::Lighting, 0);
  int i = 0;
  for (auto _ : state) {
    dev->SetRenderState(RenderState::AlphaBlendEnable, (i++) & 1);
    dev->SetTexture(0, tex.Get());
    dev->SetFVF(0x144);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
  }
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GlDrawOverhead);

}  // namespace
