// Cost of the light layers: the matrix code's CPU step per frame on the recording device (a
// 1920x1080 picture at cell 16, 8 228 quads, and at the 524 256-quad cap), the index bound check
// of one draw of that batch's 49 368 indices (settled by the buffer's largest index, and the
// scan it falls back to), and GL frames at 1920x1080 of the glass ball and the matrix code
// against the plain slide (compare with gfx_bench's FullScreenQuad).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Random.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/render/ZQK_RenderContext.h"
#include "platform/resources/ResourceModule.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_GlassBallLight.h"
#include "screenfx/VQ_MatrixCodeLight.h"
#include "tools/scenebuild/LightScenes.h"

namespace {

const std::filesystem::path kPicture = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// A matrix code layer over a 1920 x 1080 picture at `cell`, on the recording device.
void MatrixStepNull(benchmark::State& state) {
  gfx::PresentParams p;
  p.backBufferWidth = 64;
  p.backBufferHeight = 36;
  gfx::NullOptions options;
  options.trace = false;
  auto device = gfx::Device::CreateNull(p, options);
  SetResourceDevice(device.get());
  VQ_DocResManager manager;
  CurrentDocResManagerSlot() = &manager;
  ZQK_RenderContext context;
  CurrentRenderContextSlot() = &context;
  VQ_MatrixCodeLight layer;
  layer.imageLink.value.path = u"picture";
  layer.glyphLink.value.path = u"glyphs";
  VQ_TextureInfo picture;
  picture.Set(device->CreateTexture(64, 36, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed), 1920,
              1080);
  manager.GetTextures(layer.imageLink).SetSingle(picture);
  VQ_TextureInfo glyphs;
  glyphs.Set(device->CreateTexture(32, 1024, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed), 32,
             1024);
  manager.GetTextures(layer.glyphLink).SetSingle(glyphs);
  layer.cellSize.value = static_cast<unsigned>(state.range(0));
  layer.density.value = 40;
  base::SRand(1);
  layer.CreateDeviceObjects();
  double t = 0.0;
  for (auto _ : state) {
    t += 1.0 / 60.0;
    layer.Update(t);
    layer.StepAndFill();
  }
  const int cells = layer.quads.total;
  state.counters["cells"] = cells;
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(cells) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  CurrentRenderContextSlot() = nullptr;
  CurrentDocResManagerSlot() = nullptr;
  SetResourceDevice(nullptr);
}
// Argument: the stored cell size (1 is raised to the cap's size).
BENCHMARK(MatrixStepNull)->Arg(16)->Arg(1)->Unit(benchmark::kMicrosecond);

// One draw of 8 228 quads (49 368 indices) of a 16 384-quad index buffer. Argument 0: the
// first chunk, settled by the buffer's largest index; 1: the same indices drawn as a later
// chunk with a base vertex, where the largest index does not fit and the drawn range is
// scanned (what every draw cost before).
void IndexedDrawBoundCheck(benchmark::State& state) {
  constexpr uint32_t kQuads = 8228, kIndexed = 16384;
  gfx::PresentParams p;
  p.backBufferWidth = 64;
  p.backBufferHeight = 36;
  gfx::NullOptions options;
  options.trace = false;
  auto device = gfx::Device::CreateNull(p, options);
  const bool later = state.range(0) != 0;
  const uint32_t base = later ? 4 * kIndexed : 0;
  // The first chunk's stream holds every vertex its indices name; the later chunk's stream
  // ends with the drawn quads.
  const uint32_t vertices = later ? base + 4 * kQuads : 4 * kIndexed;
  auto vb = device->CreateVertexBuffer(vertices * 24, gfx::kUsageWriteOnly, 0x142,
                                       gfx::Pool::Managed);
  auto ib = device->CreateIndexBuffer(kIndexed * 12, gfx::kUsageWriteOnly, gfx::Format::Index16,
                                      gfx::Pool::Managed);
  void* data = nullptr;
  ib->Lock(0, 0, &data, 0);
  auto* idx = static_cast<uint16_t*>(data);
  for (uint32_t q = 0; q < kIndexed; ++q) {
    const uint16_t v = static_cast<uint16_t>(4 * q);
    const uint16_t six[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                             static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1),
                             static_cast<uint16_t>(v + 3)};
    std::memcpy(idx + 6 * q, six, sizeof six);
  }
  ib->Unlock();
  device->SetFVF(0x142);
  device->SetStreamSource(0, vb.Get(), 0, 24);
  device->SetIndices(ib.Get());
  for (auto _ : state) {
    const gfx::Result r = device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList,
                                                       static_cast<int32_t>(base), 0, 4 * kQuads,
                                                       0, 2 * kQuads);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(later ? "later chunk: scanned" : "first chunk: largest index");
}
BENCHMARK(IndexedDrawBoundCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// GL frames at 1920 x 1080 of a slide whose layer is: 0 plain, 1 the glass ball (wobbling, over
// a gradient), 2 the matrix code at cell 16.
void LightFrameHeadless1080p(benchmark::State& state) {
  auto device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const int64_t which = state.range(0);
  VQ_2D_Light* layer = nullptr;
  if (which == 1) {
    layer = new VQ_GlassBallLight();
  } else if (which == 2) {
    auto* code = new VQ_MatrixCodeLight();
    code->normalColor.value = 0x0040FF40u;
    code->density.value = 40;
    layer = code;
  } else {
    layer = new VQ_2D_Light();
  }
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  const auto scene = bench::SaveScene(scenebuild::BuildLayerScene(kPicture, layer),
                                      "light" + std::to_string(which) + ".zeq");
  {
    bench::SceneFrame frame(*device, scene, true);
    for (auto _ : state) frame.Draw();
  }
  std::filesystem::remove(scene);
  const char* names[] = {"plain slide", "glass ball", "matrix code"};
  state.SetLabel(names[which]);
}
BENCHMARK(LightFrameHeadless1080p)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
