// A background layer that covers the slide with a grid of glyph cells in which streams of
// glyphs fall, are erased, sparkle and flicker (a code rain), over the layer's picture or black.
// The rain is a grid of 32-bit cells and one stream record per column, advanced one step per
// drawn frame; every cell owns one textured, coloured quad of a quad batch, rewritten each frame.
//
// Record "VQ_MatrixCodeLight" 2: cell size, density, flicker count (uint32), sparkle switch,
// background mode, start mode (int32), normal and bright colour (int32), transparency
// (uint32), from version 2 the glyph image link, then the "VQ_2D_Light" record.
//
// Random numbers come from base::Rand in a fixed order: the rain is part of the look, and
// seeding the stream replays it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/render/VQ_Mesh.h"
#include "scene/params/ColorParams.h"
#include "scene/params/MediaControls.h"
#include "screenfx/VQ_2D_Light.h"

// Cell size, density, flicker count, sparkle switch, start mode, glyph count.
struct VQ_CodeRainSettings {
  int32_t cellSize = 16;
  int32_t density = 20;
  int32_t flickerCount = 10;
  int32_t sparkle = 0;
  int32_t startMode = 0;
  int32_t glyphCount = 1;
};

// The grid of cells. Cell bits 0-7: glyph (0 empty, 1..glyph count); 8-15: brightness, a
// signed byte (positive: bright for that many more frames; -1: fading out this frame);
// 16: changed (aged when the scan passes); 17: flicker (replaced at random while changed).
class VQ_CodeRain {
 public:
  static constexpr uint32_t kChanged = 1u << 16;
  static constexpr uint32_t kFlicker = 1u << 17;
  struct Column {
    int32_t remaining = 0;
    int32_t delay = 0;
    int32_t row = 0;
  };

  // A grid over width x height scene pixels: (width div cell + 1) x (height div cell + 1)
  // cells, all empty, then the flicker cells picked.
  VQ_CodeRain(const VQ_CodeRainSettings& settings, int width, int height);

  // An idle column starts a stream with chance 1 in StartChance(density).
  static int StartChance(int density);
  void PickFlickerCells();
  void SetCell(int glyph, int column, int row);
  void StepColumns(bool erase);
  void Spawn();

  static int Glyph(uint32_t cell) { return static_cast<int>(cell & 0xFF); }
  static int Brightness(uint32_t cell) { return static_cast<int8_t>((cell >> 8) & 0xFF); }
  uint32_t& Cell(int column, int row) {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(column)];
  }

  int startMode = 0, density = 1, flickerCount = 0, sparkle = 0, glyphCount = 1, cell = 16;
  int cols = 1, rows = 1;
  bool startTop = true, startInPlace = false;
  std::vector<uint32_t> cells;
  std::vector<Column> columns;
};

// One glyph quad of the scan: its centre, class (2 bright, 1 normal, 0 fading) and the rows
// of the glyph strip it samples.
struct VQ_CodeQuad {
  float x = 0.0f, y = 0.0f;
  int column = 0, row = 0;
  int cls = 1;
  float ta = 0.0f, tb = 0.0f;
};

// Walks the cells row by row, ageing the changed ones, and hands out the glyphs.
class VQ_CodeRainScan {
 public:
  // The next non-empty cell from the current position; false once the grid is exhausted
  // (then every later quad of the frame is written transparent: the mask's alpha is cleared).
  bool Next(VQ_CodeQuad& out);
  // Back to the first cell for a new frame; the colour mask is whole again.
  void Reset();

  std::unique_ptr<VQ_CodeRain> rain;
  int row = 0, column = 0;
  int count = 0, previous = 0;
  uint32_t colorMask = 0xFFFFFFFFu;
};

// Quads in chunks of at most 16383 (one 16-bit index buffer each), every chunk with the
// texture of the first.
class VQ_QuadBatch {
 public:
  static constexpr int kChunkQuads = 16383;
  struct Chunk {
    VQ_IndexedMesh<DX_V::PCT> mesh;
    VQ_Texture texture;
    int quads = 0;
  };

  VQ_QuadBatch() : chunks(1) {}
  void Resize(int quads);
  void SetTexture(const VQ_Texture& texture);
  // Each chunk's vertices (null for a chunk that cannot be locked).
  std::vector<DX_V::PCT*> Lock();
  void Unlock();
  void Draw(gfx::Device& device) const;

  int total = 0;
  std::vector<Chunk> chunks;
};

class VQ_MatrixCodeLight : public VQ_2D_Light {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int kGlyphPictureId = 40;
  // The most quads a layer makes (32 chunks): a smaller cell than this allows is enlarged.
  static constexpr int kMaxQuads = 32 * VQ_QuadBatch::kChunkQuads;

  VQ_MatrixCodeLight();
  ~VQ_MatrixCodeLight() override;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  void CreateDeviceObjects() override;
  void OnResetDevice() override;
  void DrawBackground(bool severalTargets) override;
  void Update(double time) override;
  void SetPicturePosition(int mode) override;
  void DrawAlphaQuad(VQ_ScreenQuad* quad) override;
  bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;
  void RebuildGeometry() override;

  // The camera step, one rain step and the batch filled from the scan.
  void StepAndFill();
  void RebuildRain();
  void BuildLuminanceMap();
  // The cell size used: the stored one (at least 1), enlarged until the grid has at most
  // kMaxQuads cells.
  int UsedCellSize() const;
  // Columns x rows of the grid at the used cell size.
  int QuadCount() const;

  MediaParamT<unsigned int> cellSize{16u};
  MediaParamT<unsigned int> density{20u};
  MediaParamT<unsigned int> flickerCount{50u};
  MediaParamT<int> sparkle{0};
  MediaParamT<int> backgroundMode{0};
  MediaParamT<int> startMode{2};
  SmartCOLORREF normalColor{0u};
  SmartCOLORREF brightColor{0u};
  UINTSclaleTo<float> transparency;
  VQ_ImageFileLink glyphLink;

  VQ_QuadBatch quads;
  VQ_CodeRainScan scan;
  VQ_CodeRainSettings settings{16, 20, 10, 0, 0, 1};
  std::vector<float> luminance;  // 256 x 256, background mode 1 only
  double frameTime = 0.0;
  VQ_Texture glyphTexture;

 private:
  int SceneWidth() const;
  int SceneHeight() const;
  bool stepPending_ = true;  // the next drawn pass steps the rain
};

void RegisterMatrixCodeLight();
