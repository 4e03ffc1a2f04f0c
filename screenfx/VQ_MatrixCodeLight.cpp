// The matrix code layer (see VQ_MatrixCodeLight.h).
#include "screenfx/VQ_MatrixCodeLight.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

using gfx::RenderState;
using gfx::TextureStageState;

uint32_t U(gfx::TextureOp op) { return static_cast<uint32_t>(op); }

constexpr int kLuminanceSize = 256;

// rand() % n for n >= 1.
int RandMod(int n) { return base::Rand() % n; }

// The D3D colour of a COLORREF (red in the low byte) with alpha a.
uint32_t VertexColor(uint32_t colorref, uint32_t a) {
  const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// ---- the rain ----

VQ_CodeRain::VQ_CodeRain(const VQ_CodeRainSettings& s, int width, int height)
    : startMode(s.startMode),
      density(s.density),
      flickerCount(s.flickerCount),
      sparkle(s.sparkle != 0 ? 1 : 0),
      glyphCount(std::max(1, s.glyphCount)),
      cell(std::max(1, s.cellSize)) {
  cols = std::max(0, width) / cell + 1;
  rows = std::max(0, height) / cell + 1;
  cells.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0u);
  columns.assign(static_cast<size_t>(cols), Column());
  if (startMode == 0) {
    startTop = true;
    startInPlace = false;
  } else if (startMode == 1) {
    startTop = false;
    startInPlace = true;
  } else {
    startTop = true;
    startInPlace = true;
  }
  PickFlickerCells();
}

int VQ_CodeRain::StartChance(int v) {
  v = std::clamp(v, 1, 100);
  struct Band { int below; int n; };
  static constexpr Band kBands[] = {{10, 85}, {15, 60}, {20, 45}, {25, 25}, {30, 20}, {35, 15},
                                    {45, 10}, {50, 8},  {55, 7},  {65, 5},  {80, 3},  {90, 2}};
  for (const Band& b : kBands)
    if (v < b.below) return b.n;
  return 1;
}

void VQ_CodeRain::PickFlickerCells() {
  for (uint32_t& c : cells) c &= ~kFlicker;
  // k runs from the count - 1 down to 1 as a signed int: 0, 1 and counts from 2^31 mark none.
  // Past 4 picks a cell (about 98 % of the cells marked) more picks change next to nothing
  // and only cost time.
  const int64_t picks = std::min<int64_t>(static_cast<int64_t>(flickerCount) - 1,
                                          4 * static_cast<int64_t>(cells.size()));
  for (int64_t k = picks; k >= 1; --k) {
    const int c = RandMod(cols);
    const int r = RandMod(rows);
    Cell(c, r) |= kFlicker;
  }
}

void VQ_CodeRain::SetCell(int glyph, int column, int row) {
  if (row >= rows) return;
  const bool entering = row < 0;
  if (entering) {
    // The column moves down by one cell; a glyph under an empty cell is a tail: it fades.
    for (int r = rows - 1; r >= 1; --r) {
      uint32_t& here = Cell(column, r);
      const uint32_t above = Cell(column, r - 1);
      if (Glyph(here) != 0 && Glyph(above) == 0)
        here = (here & ~0xFF00u) | 0xFF00u;
      else
        here = (here & ~0xFFFFu) | (above & 0xFFFFu);
      here |= kChanged;
    }
    row = 0;
  }
  uint32_t& c = Cell(column, row);
  c = (c & ~0xFFu) | static_cast<uint32_t>(glyph & 0xFF) | kChanged;
  if (glyph != 0) {
    const uint32_t brightness = entering ? 0u : static_cast<uint32_t>(RandMod(2) + 1);
    c = (c & ~0xFF00u) | (brightness << 8);
  }
}

void VQ_CodeRain::StepColumns(bool erase) {
  for (int c = 0; c < cols; ++c) {
    Column& col = columns[static_cast<size_t>(c)];
    if (col.delay != 0) {
      --col.delay;
    } else {
      if (col.remaining <= 0) {
        SetCell(0, c, col.row);
      } else {
        SetCell(erase ? 0 : RandMod(glyphCount) + 1, c, col.row);
        --col.remaining;
      }
      if (col.row >= 0) ++col.row;
    }
    if (RandMod(10) == 0) {
      const int a = RandMod(5);
      col.delay = a + RandMod(5);
    }
  }
}

void VQ_CodeRain::Spawn() {
  if (sparkle != 0 && cols >= 2) {
    const int n = RandMod((cols / 2) * 10) / 10 - 1;
    for (int i = 0; i < n; ++i) {
      const int c = RandMod(cols);
      const int r = RandMod(rows);
      uint32_t& cellRef = Cell(c, r);
      if (Glyph(cellRef) != 0 && Brightness(cellRef) == 0)
        cellRef = (cellRef & ~0xFF00u) | (static_cast<uint32_t>(RandMod(20)) << 8) | kChanged;
    }
  }
  const int chance = StartChance(density);
  for (Column& col : columns) {
    if (col.remaining > 0 || RandMod(chance) != 0) continue;
    col.remaining = RandMod(rows) + 3;
    const int a = RandMod(5);
    col.delay = a + RandMod(5);
    if (RandMod(4) != 0) col.remaining = 0;  // three streams in four erase
    bool inPlace = false;
    if (startTop && startInPlace)
      inPlace = (base::Rand() & 1) != 0;
    else
      inPlace = startInPlace;
    col.row = inPlace ? (rows / 2 > 0 ? RandMod(rows / 2) : 0) : -1;
  }
  if (RandMod(500) == 0) PickFlickerCells();
}

// ---- the scan ----

void VQ_CodeRainScan::Reset() {
  row = 0;
  column = 0;
  previous = count;
  count = 0;
  // The mask's alpha was cleared when the last frame's scan ran out: without this every glyph
  // from the second frame on would be written transparent.
  colorMask = 0xFFFFFFFFu;
}

bool VQ_CodeRainScan::Next(VQ_CodeQuad& out) {
  VQ_CodeRain* r = rain.get();
  if (r != nullptr) {
    while (row < r->rows) {
      uint32_t& c = r->Cell(column, row);
      const int glyph = VQ_CodeRain::Glyph(c);
      const bool found = glyph != 0;
      if (found) {
        out.column = column;
        out.row = row;
        out.x = static_cast<float>(column * r->cell) + static_cast<float>(r->cell) / 2.0f;
        out.y = static_cast<float>(row * r->cell) + static_cast<float>(r->cell) / 2.0f;
        const int b = VQ_CodeRain::Brightness(c);
        out.cls = (b > 0 || (c & VQ_CodeRain::kFlicker) != 0) ? 2 : b == 0 ? 1 : 0;
        out.ta = static_cast<float>(glyph - 1) / static_cast<float>(r->glyphCount);
        out.tb = static_cast<float>(glyph) / static_cast<float>(r->glyphCount);
        ++count;
      }
      if ((c & VQ_CodeRain::kChanged) != 0) {
        c &= ~VQ_CodeRain::kChanged;
        const int b = VQ_CodeRain::Brightness(c);
        if (b > 0) {
          c = (c & ~0xFF00u) | (static_cast<uint32_t>(b - 1) << 8) | VQ_CodeRain::kChanged;
        } else if (b < 0) {
          if (b == -1) c &= ~0xFFu;
          c = (c & ~0xFF00u) | ((static_cast<uint32_t>(b + 1) & 0xFF) << 8) |
              VQ_CodeRain::kChanged;
        }
        if ((c & VQ_CodeRain::kFlicker) != 0 && VQ_CodeRain::Glyph(c) != 0)
          c = (c & ~0xFFu) | static_cast<uint32_t>(RandMod(r->glyphCount)) | VQ_CodeRain::kChanged;
      }
      if (++column >= r->cols) {
        column = 0;
        ++row;
      }
      if (found) return true;
    }
  }
  colorMask &= 0x00FFFFFFu;
  return false;
}

// ---- the quad batch ----

void VQ_QuadBatch::Resize(int n) {
  n = std::max(0, n);
  const VQ_Texture texture = chunks.empty() ? VQ_Texture() : chunks.front().texture;
  const size_t count = static_cast<size_t>(n / kChunkQuads + 1);
  chunks.clear();
  chunks.resize(count);
  for (size_t i = 0; i < count; ++i) {
    Chunk& chunk = chunks[i];
    chunk.quads = std::min(n - kChunkQuads * static_cast<int>(i), kChunkQuads);
    chunk.mesh.CreateQuads(chunk.quads);
    chunk.texture = texture;
  }
  total = n;
}

void VQ_QuadBatch::SetTexture(const VQ_Texture& texture) {
  for (Chunk& chunk : chunks) chunk.texture = texture;
}

std::vector<DX_V::PCT*> VQ_QuadBatch::Lock() {
  std::vector<DX_V::PCT*> out;
  out.reserve(chunks.size());
  for (Chunk& chunk : chunks) out.push_back(chunk.quads > 0 ? chunk.mesh.vertices.Lock() : nullptr);
  return out;
}

void VQ_QuadBatch::Unlock() {
  for (Chunk& chunk : chunks) chunk.mesh.vertices.Unlock();
}

void VQ_QuadBatch::Draw(gfx::Device& device) const {
  for (const Chunk& chunk : chunks) {
    if (chunk.quads <= 0) continue;
    device.SetTexture(0, chunk.texture.Get());
    chunk.mesh.DrawQuads(device, 0, chunk.quads);
  }
}

// ---- the layer ----

VQ_MatrixCodeLight::VQ_MatrixCodeLight() : glyphLink(kGlyphPictureId, kLibraryFileName) {
  transparency.SetScale(-0.01f, 1.0f);
  transparency.SetValue(0u);
}

VQ_MatrixCodeLight::~VQ_MatrixCodeLight() = default;

bool VQ_MatrixCodeLight::Read(VQ_Archive& ar, int32_t version) {
  uint32_t u = 0;
  int32_t i = 0;
  ar->Read(u);
  cellSize.value = u;
  ar->Read(u);
  density.value = u;
  ar->Read(u);
  flickerCount.value = u;
  ar->Read(i);
  sparkle.value = i;
  ar->Read(i);
  backgroundMode.value = i;
  ar->Read(i);
  startMode.value = i;
  ar->Read(i);
  normalColor.value = static_cast<uint32_t>(i);
  ar->Read(i);
  brightColor.value = static_cast<uint32_t>(i);
  ar->Read(u);
  transparency.SetValue(u);
  if (version >= 2) ReadFileLink(ar, glyphLink);
  zqk_string name;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(name, baseVersion);
  return VQ_2D_Light::Read(ar, baseVersion);
}

bool VQ_MatrixCodeLight::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_MatrixCodeLight", kVersion);
  ar->Write(cellSize.value);
  ar->Write(density.value);
  ar->Write(flickerCount.value);
  ar->Write(static_cast<int32_t>(sparkle.value));
  ar->Write(static_cast<int32_t>(backgroundMode.value));
  ar->Write(static_cast<int32_t>(startMode.value));
  ar->Write(static_cast<int32_t>(normalColor.value));
  ar->Write(static_cast<int32_t>(brightColor.value));
  ar->Write(transparency.value);
  WriteImageLink(ar, glyphLink);
  return VQ_2D_Light::Write(ar);
}

int VQ_MatrixCodeLight::SceneWidth() const { return std::max(0, GetWidth()); }
int VQ_MatrixCodeLight::SceneHeight() const { return std::max(0, GetHeight()); }

int VQ_MatrixCodeLight::UsedCellSize() const {
  const int64_t w = SceneWidth(), h = SceneHeight();
  int64_t cell = std::max<int64_t>(1, cellSize.value);
  auto cellsAt = [&](int64_t c) { return (w / c + 1) * (h / c + 1); };
  if (cellsAt(cell) <= kMaxQuads) return static_cast<int>(std::min<int64_t>(cell, INT32_MAX));
  // The count falls as the cell grows: the smallest cell that fits, by bisection.
  int64_t lo = cell, hi = std::max(w, h) + 1;
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (cellsAt(mid) <= kMaxQuads)
      hi = mid;
    else
      lo = mid + 1;
  }
  return static_cast<int>(lo);
}

int VQ_MatrixCodeLight::QuadCount() const {
  const int cell = UsedCellSize();
  return (SceneHeight() / cell + 1) * (SceneWidth() / cell + 1);
}

void VQ_MatrixCodeLight::RebuildRain() {
  scan.rain.reset();
  scan.rain = std::make_unique<VQ_CodeRain>(settings, SceneWidth(), SceneHeight());
  scan.row = scan.column = 0;
  scan.count = scan.previous = 0;
  scan.colorMask = 0xFFFFFFFFu;
}

void VQ_MatrixCodeLight::CreateDeviceObjects() {
  VQ_2D_Light::CreateDeviceObjects();
  VQ_TexQuad unit;
  unit.corners[0].y = 1.0f;
  unit.corners[2].x = 1.0f;
  unit.corners[2].y = 1.0f;
  unit.corners[3].x = 1.0f;
  ApplyView(unit);

  glyphTexture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    const VQ_TextureInfo glyphs = manager->GetTextures(glyphLink).GetFirstFrame();
    if (glyphs.texture && glyphs.width > 0) {
      glyphTexture = glyphs.texture;
      settings.glyphCount = static_cast<int32_t>(glyphs.height / glyphs.width + 2);
    }
  }
  quads.SetTexture(glyphTexture);

  settings.cellSize = UsedCellSize();
  quads.Resize(QuadCount());
  RebuildRain();
  settings.density = static_cast<int32_t>(std::clamp(density.value, 1u, 100u));
  RebuildRain();
  settings.flickerCount = static_cast<int32_t>(flickerCount.value);
  RebuildRain();
  settings.sparkle = sparkle.value;
  RebuildRain();
  settings.startMode = startMode.value;
  RebuildRain();
  quads.Resize(QuadCount());
  BuildLuminanceMap();
}

void VQ_MatrixCodeLight::BuildLuminanceMap() {
  if (backgroundMode.value == 0) {
    luminance.clear();
    return;
  }
  if (backgroundMode.value != 1) return;
  luminance.assign(static_cast<size_t>(kLuminanceSize) * kLuminanceSize, 0.0f);
  // A missing picture copies as nothing: the map stays zero.
  const VQ_Texture copy =
      CopyTextureToManaged(imageQuad.texture, kLuminanceSize, kLuminanceSize,
                           gfx::Format::X8R8G8B8);
  if (!copy) return;
  gfx::LockedRect rect;
  if (copy->LockRect(0, &rect, nullptr, 0) != gfx::Result::Ok) return;
  const auto* bits = static_cast<const uint8_t*>(rect.bits);
  for (int y = 0; y < kLuminanceSize; ++y) {
    const uint8_t* p = bits + static_cast<ptrdiff_t>(y) * rect.pitch;
    for (int x = 0; x < kLuminanceSize; ++x, p += 4) {
      luminance[static_cast<size_t>(y) * kLuminanceSize + x] =
          static_cast<float>(p[2]) / 255.0f * 0.299f + static_cast<float>(p[1]) / 255.0f * 0.587f +
          static_cast<float>(p[0]) / 255.0f * 0.114f;
    }
  }
  copy->UnlockRect(0);
}

void VQ_MatrixCodeLight::OnResetDevice() {
  VQ_2D_Light::OnResetDevice();
  if (gfx::Device* device = GetResourceDevice()) {
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
  }
}

void VQ_MatrixCodeLight::Update(double time) {
  frameTime = time;
  stepPending_ = true;
}

void VQ_MatrixCodeLight::StepAndFill() {
  camera.Update(frameTime);
  VQ_CodeRain* rain = scan.rain.get();
  if (rain == nullptr) return;
  scan.Reset();
  const float h = static_cast<float>(rain->cell) * 0.5f;
  rain->StepColumns(scan.previous >= quads.total);
  rain->Spawn();

  const float a = transparency.result;
  const bool weighted = backgroundMode.value == 1 && !luminance.empty();
  std::vector<DX_V::PCT*> chunks = quads.Lock();
  VQ_CodeQuad q;
  for (int e = 0; e < quads.total; ++e) {
    const size_t chunk = static_cast<size_t>(e / VQ_QuadBatch::kChunkQuads);
    const int index = e % VQ_QuadBatch::kChunkQuads;
    scan.Next(q);
    DX_V::PCT* v = chunk < chunks.size() && chunks[chunk] != nullptr ? chunks[chunk] + 4 * index
                                                                     : nullptr;
    if (v == nullptr) continue;
    float o = q.cls == 0 ? a * 0.5f : a;
    if (weighted && q.cls != 2) {
      const int64_t ly = int64_t{256} * q.row / rain->rows;
      const int64_t lx = int64_t{256} * q.column / rain->cols;
      o = a * luminance[static_cast<size_t>(256 * ly + lx)];
    }
    const auto alpha = static_cast<uint32_t>(std::clamp(o, 0.0f, 1.0f) * 255.0f);
    const uint32_t color =
        VertexColor(q.cls == 2 ? brightColor.value : normalColor.value, alpha) & scan.colorMask;
    const DX_V::PCT corners[4] = {{q.x - h, q.y + h, 0.0f, color, 0.0f, q.tb},
                                  {q.x - h, q.y - h, 0.0f, color, 0.0f, q.ta},
                                  {q.x + h, q.y + h, 0.0f, color, 1.0f, q.tb},
                                  {q.x + h, q.y - h, 0.0f, color, 1.0f, q.ta}};
    std::copy(std::begin(corners), std::end(corners), v);
  }
  quads.Unlock();
}

void VQ_MatrixCodeLight::DrawBackground(bool severalTargets) {
  // The rain steps once a frame, however many passes (monitors) draw it.
  const bool step = stepPending_;
  stepPending_ = false;
  if (step && glyphTexture) StepAndFill();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  if (backgroundMode.value == 0)
    VQ_2D_Light::DrawBackground(severalTargets);
  else if (backgroundMode.value == 1)
    device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
  // Without a glyph strip the layer draws its background only.
  if (!glyphTexture) return;
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  SetTransforms(imageQuad.world);
  quads.Draw(*device);
  device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void VQ_MatrixCodeLight::SetPicturePosition(int mode) {
  lightMapMode = mode;
  camera.SetView(viewQuad, imageQuad.image, mode, false);
  VQ_2D_Light::ApplyView(viewQuad);
  RebuildRain();
  quads.Resize(QuadCount());
}

void VQ_MatrixCodeLight::RebuildGeometry() {
  imageQuad.LoadFromLink(imageLink);
  camera.SetPathViewSize(static_cast<unsigned>(std::max(0, GetWidth())),
                         static_cast<unsigned>(std::max(0, GetHeight())));
  ApplyView(viewQuad);
  BuildLuminanceMap();
  settings.cellSize = UsedCellSize();
  RebuildRain();
  quads.Resize(QuadCount());
}

void VQ_MatrixCodeLight::DrawAlphaQuad(VQ_ScreenQuad* quad) {
  VQ_2D_Light::DrawAlphaQuad(quad);
  if (gfx::Device* device = GetResourceDevice())
    device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
}

bool VQ_MatrixCodeLight::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  rects.push_back({0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  return true;
}

void RegisterMatrixCodeLight() {
  RegisterClass<VQ_MatrixCodeLight, VQ_2D_Light>(LightRegistry(), u"VQ_MatrixCodeLight");
}
