// The matrix code layer on the recording device: its records, the rain's steps against the
// seeded stream, the scan and the quads it fills, the quad batch's chunks, the luminance
// weighting and the faults of sizes and counts read from a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_MatrixCodeLight.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/timing/RecordBytes.h"

namespace {

using ::testing::HasSubstr;

RecordBytes MatrixRecord(int32_t version) {
  RecordBytes b;
  b.Head(u"VQ_MatrixCodeLight", version);
  b.U32(12).U32(30).U32(7).I32(1).I32(1).I32(0).I32(0x0000FF00).I32(0x00FFFFFF).U32(25);
  if (version >= 2) b.WS(u"glyphs.png").U32(3).U32(0);
  return b.Head(u"VQ_2D_Light", 1);
}

std::unique_ptr<VQ_MatrixCodeLight> ReadMatrix(const RecordBytes& bytes) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> light(VQ_2D_Light::ReadByName(in.Ar()));
  return std::unique_ptr<VQ_MatrixCodeLight>(dynamic_cast<VQ_MatrixCodeLight*>(light.release()));
}

std::vector<uint8_t> Written(VQ_2D_Light& light) {
  VQ_Archive out(new VQ_IOF_W());
  light.Write(out);
  return static_cast<VQ_IOF_W*>(out.Get())->Bytes();
}

// The next n numbers the process stream will give after SRand(seed).
std::vector<int> Stream(uint32_t seed, int n) {
  base::LcgStream s(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(s.Next());
  return out;
}

class MatrixCode : public test::NullSlideTest {
 protected:
  void TearDown() override {
    slides_.clear();
    NullSlideTest::TearDown();
    base::SRand(1);
  }
  // A picture of w x h under the link, every texel `fill(x, y)` (0xAARRGGBB); 0 x 0: missing.
  template <class Fill>
  void Picture(const VQ_FileLink3& link, uint32_t w, uint32_t h, Fill fill) {
    VQ_TextureInfo info;
    if (w > 0 && h > 0) {
      VQ_Texture t = device_->CreateTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
      gfx::LockedRect rect;
      if (t->LockRect(0, &rect, nullptr, 0) == gfx::Result::Ok) {
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch)[x] =
                fill(x, y);
        t->UnlockRect(0);
      }
      info.Set(t, w, h);
    }
    manager_.GetTextures(link).SetSingle(info);
  }
  void Picture(const VQ_FileLink3& link, uint32_t w, uint32_t h) {
    Picture(link, w, h, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
  }
  // A layer over a w x h picture with a 32 x 1024 glyph strip (34 glyphs) unless told not to.
  VQ_MatrixCodeLight* Layer(uint32_t w, uint32_t h, unsigned cell, bool glyphs = true,
                            int backgroundMode = 0) {
    auto* layer = new VQ_MatrixCodeLight();
    layer->imageLink.value.path = u"layer" + std::u16string(1, u'a' + slides_.size()) + u".png";
    layer->glyphLink.value.path = u"glyphs.png";
    layer->cellSize.value = cell;
    layer->backgroundMode.value = backgroundMode;
    layer->normalColor.value = 0x0000FF00u;
    layer->brightColor.value = 0x00FFFFFFu;
    Picture(layer->imageLink, w, h);
    if (glyphs)
      Picture(layer->glyphLink, 32, 1024);
    else
      Picture(layer->glyphLink, 0, 0);
    slides_.push_back(std::make_unique<VQ_SlideContainer>());
    slides_.back()->content = VQ_SafePtr<VQ_2D_Light>(layer);
    slides_.back()->Prepare();
    layer->OnResetDevice();
    return layer;
  }
  static std::vector<DX_V::PCT> Vertices(VQ_MatrixCodeLight& layer) {
    std::vector<DX_V::PCT> out;
    std::vector<DX_V::PCT*> chunks = layer.quads.Lock();
    for (size_t i = 0; i < chunks.size(); ++i)
      if (chunks[i] != nullptr)
        out.insert(out.end(), chunks[i], chunks[i] + 4 * layer.quads.chunks[i].quads);
    layer.quads.Unlock();
    return out;
  }

  std::vector<std::unique_ptr<VQ_SlideContainer>> slides_;
};

// ---- the record ----

TEST_F(MatrixCode, RecordsReadEveryVersionAndWriteVersionTwo) {
  auto v1 = ReadMatrix(MatrixRecord(1));
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->cellSize.value, 12u);
  EXPECT_EQ(v1->flickerCount.value, 7u);
  EXPECT_EQ(v1->brightColor.value, 0x00FFFFFFu);
  EXPECT_FLOAT_EQ(v1->transparency.result, 0.75f);
  EXPECT_EQ(v1->glyphLink.value.path, zqk_string(u"Ulbrame.dll"));  // no link before version 2
  auto v2 = ReadMatrix(MatrixRecord(2));
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->glyphLink.value.path, zqk_string(u"glyphs.png"));
  const std::vector<uint8_t> bytes = Written(*v2);
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> again(VQ_2D_Light::ReadByName(in.Ar()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(Written(*again), bytes);
}

TEST_F(MatrixCode, CutRecordsAreErrorsNamingTheClassAndOffset) {
  const RecordBytes whole = MatrixRecord(2);
  RecordBytes head;
  head.Head(u"VQ_MatrixCodeLight", 2);
  std::vector<size_t> ends;
  size_t at = head.Size();
  for (int i = 0; i < 9; ++i) ends.push_back(at += 4);
  RecordBytes link;
  link.WS(u"glyphs.png").U32(3).U32(0);
  ends.push_back(at += link.Size());
  for (size_t i = 0; i + 1 < ends.size(); ++i) {
    try {
      ReadMatrix(RecordBytes(whole).Cut(whole.Size() - ends[i] - 1));
      ADD_FAILURE() << "accepted a cut after field " << i + 1;
    } catch (const VQ_Error& e) {
      EXPECT_THAT(e.Describe(), HasSubstr("VQ_MatrixCodeLight")) << i + 1;
      EXPECT_THAT(e.Describe(), HasSubstr("offset " + std::to_string(ends[i]))) << i + 1;
    }
  }
}

// ---- the rain ----

TEST(CodeRain, StartChanceAtEveryBandEdge) {
  const std::pair<int, int> cases[] = {
      {0, 85},  {1, 85},  {9, 85},  {10, 60}, {14, 60}, {15, 45}, {19, 45}, {20, 25}, {24, 25},
      {25, 20}, {29, 20}, {30, 15}, {34, 15}, {35, 10}, {44, 10}, {45, 8},  {49, 8},  {50, 7},
      {54, 7},  {55, 5},  {64, 5},  {65, 3},  {79, 3},  {80, 2},  {89, 2},  {90, 1},  {150, 1}};
  for (const auto& [v, n] : cases) EXPECT_EQ(VQ_CodeRain::StartChance(v), n) << v;
}

TEST(CodeRain, EnteringStreamMovesTheColumnDownAndFadesItsTail) {
  VQ_CodeRainSettings s{16, 20, 0, 0, 0, 10};
  VQ_CodeRain rain(s, 32, 32);  // 3 x 3 cells
  ASSERT_EQ(rain.cols, 3);
  ASSERT_EQ(rain.rows, 3);
  rain.Cell(1, 0) = 5 | (2u << 8);  // glyph 5, bright for 2 more frames
  rain.Cell(1, 2) = 7;              // a glyph under an empty cell
  rain.SetCell(9, 1, -1);
  EXPECT_EQ(rain.Cell(1, 0), 9u | VQ_CodeRain::kChanged);                 // the new glyph, normal
  EXPECT_EQ(rain.Cell(1, 1), 5u | (2u << 8) | VQ_CodeRain::kChanged);     // moved down
  EXPECT_EQ(rain.Cell(1, 2), 7u | (0xFFu << 8) | VQ_CodeRain::kChanged);  // the tail fades
  EXPECT_EQ(rain.Cell(0, 0), 0u);                                          // other columns stay
  rain.SetCell(4, 2, 3);  // past the last row: nothing
  EXPECT_EQ(rain.Cell(2, 2), 0u);
}

TEST(CodeRain, StepsTakeTheStreamInOrder) {
  // Density 100: every idle column starts at once. Start mode 1: in place, in the upper half.
  VQ_CodeRainSettings s{16, 100, 0, 0, 1, 10};
  VQ_CodeRain rain(s, 32, 32);
  base::SRand(7);
  const std::vector<int> r = Stream(7, 64);
  rain.Spawn();
  size_t k = 0;
  std::vector<VQ_CodeRain::Column> expected(3);
  for (auto& col : expected) {
    ++k;  // rand % 1
    col.remaining = r[k++] % 3 + 3;
    col.delay = r[k] % 5 + r[k + 1] % 5;
    k += 2;
    if (r[k++] % 4 != 0) col.remaining = 0;
    col.row = r[k++] % 1;  // rows div 2 = 1
  }
  ++k;  // rand % 500
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(rain.columns[c].remaining, expected[c].remaining) << c;
    EXPECT_EQ(rain.columns[c].delay, expected[c].delay) << c;
    EXPECT_EQ(rain.columns[c].row, expected[c].row) << c;
  }
  // Three steps of the columns: a delayed column counts down; a running one writes a glyph (or
  // clears) at its row and moves on; each column then may draw a new delay.
  std::vector<uint32_t> cells(9, 0u);
  for (int step = 0; step < 3; ++step) {
    for (int c = 0; c < 3; ++c) {
      auto& col = expected[c];
      if (col.delay != 0) {
        --col.delay;
      } else {
        const int glyph = col.remaining > 0 ? r[k++] % 10 + 1 : 0;
        if (col.row < 3) {
          uint32_t& cell = cells[static_cast<size_t>(col.row) * 3 + c];
          if (glyph == 0) {
            cell = (cell & ~0xFFu) | VQ_CodeRain::kChanged;
          } else {
            const uint32_t bright = static_cast<uint32_t>(r[k++] % 2 + 1);
            cell = (cell & ~0xFFFFu) | static_cast<uint32_t>(glyph) | (bright << 8) |
                   VQ_CodeRain::kChanged;
          }
        }
        if (col.remaining > 0) --col.remaining;
        if (col.row >= 0) ++col.row;
      }
      if (r[k++] % 10 == 0) {
        col.delay = r[k] % 5 + r[k + 1] % 5;
        k += 2;
      }
    }
    rain.StepColumns(false);
  }
  EXPECT_EQ(rain.cells, cells);
  EXPECT_EQ(base::Rand(), r[k]);  // no number more and none fewer
}

TEST(CodeRain, FlickerCounts) {
  struct Case { int32_t count; int picks; };
  // 0, 1 and counts from 2^31 (negative as ints) mark none; the largest is capped at 4 picks a
  // cell; 5 marks at most 4 cells.
  const Case cases[] = {{0, 0}, {1, 0}, {INT32_MIN, 0}, {-5, 0}, {5, 4}, {INT32_MAX, 4 * 9}};
  for (const Case& c : cases) {
    VQ_CodeRainSettings s{16, 20, c.count, 0, 0, 10};
    base::SRand(3);
    VQ_CodeRain rain(s, 32, 32);
    const std::vector<int> r = Stream(3, 2 * c.picks + 1);
    EXPECT_EQ(base::Rand(), r.back()) << c.count;  // 2 numbers a pick, no more
    int marked = 0;
    for (uint32_t cell : rain.cells) marked += (cell & VQ_CodeRain::kFlicker) != 0;
    EXPECT_EQ(marked > 0, c.picks > 0) << c.count;
  }
}

TEST(CodeRainScan, QuadOfAGlyphAndAgeing) {
  VQ_CodeRainSettings s{16, 20, 0, 0, 0, 34};
  VQ_CodeRainScan scan;
  scan.rain = std::make_unique<VQ_CodeRain>(s, 32, 32);
  VQ_CodeRain& rain = *scan.rain;
  rain.Cell(2, 1) = 7 | (3u << 8) | VQ_CodeRain::kChanged;   // bright
  rain.Cell(0, 2) = 9 | (0xFFu << 8) | VQ_CodeRain::kChanged;  // fading out this frame
  VQ_CodeQuad q;
  ASSERT_TRUE(scan.Next(q));
  EXPECT_FLOAT_EQ(q.x, 2 * 16 + 8);
  EXPECT_FLOAT_EQ(q.y, 1 * 16 + 8);
  EXPECT_EQ(q.cls, 2);
  EXPECT_FLOAT_EQ(q.ta, 6.0f / 34.0f);
  EXPECT_FLOAT_EQ(q.tb, 7.0f / 34.0f);
  EXPECT_EQ(rain.Cell(2, 1), 7u | (2u << 8) | VQ_CodeRain::kChanged);  // one frame less bright
  ASSERT_TRUE(scan.Next(q));
  EXPECT_EQ(q.cls, 0);
  EXPECT_EQ(rain.Cell(0, 2), VQ_CodeRain::kChanged);  // gone, brightness back to 0
  EXPECT_EQ(scan.colorMask, 0xFFFFFFFFu);
  EXPECT_FALSE(scan.Next(q));
  EXPECT_EQ(scan.colorMask, 0x00FFFFFFu);
  EXPECT_EQ(scan.count, 2);
  scan.Reset();
  EXPECT_EQ(scan.colorMask, 0xFFFFFFFFu);
  EXPECT_EQ(scan.previous, 2);
}

TEST_F(MatrixCode, BatchChunks) {
  struct Case { int quads; std::vector<int> chunks; };
  const Case cases[] = {{0, {0}},
                        {100, {100}},
                        {16383, {16383, 0}},
                        {16384, {16383, 1}},
                        {32766, {16383, 16383, 0}}};
  VQ_QuadBatch batch;
  const VQ_Texture texture =
      device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  batch.SetTexture(texture);
  for (const Case& c : cases) {
    batch.Resize(c.quads);
    std::vector<int> got;
    for (const auto& chunk : batch.chunks) {
      got.push_back(chunk.quads);
      EXPECT_EQ(chunk.texture, texture);
      EXPECT_EQ(chunk.mesh.QuadCapacity(), chunk.quads);
    }
    EXPECT_EQ(got, c.chunks) << c.quads;
    EXPECT_EQ(batch.total, c.quads);
  }
}

// ---- the layer ----

TEST_F(MatrixCode, GlyphsStayOpaqueFrameAfterFrame) {
  VQ_MatrixCodeLight* layer = Layer(64, 48, 8);
  layer->density.value = 100;
  base::SRand(1);
  layer->CreateDeviceObjects();
  for (int frame = 1; frame <= 10; ++frame) {
    layer->Update(frame * 0.04);
    slides_[0]->Render(false);
    int opaque = 0, shown = 0;
    for (const DX_V::PCT& v : Vertices(*layer)) {
      shown += (v.color >> 24) != 0;
      opaque += (v.color >> 24) == 255;
    }
    // Every glyph of the frame is written visible (4 vertices a glyph; fading ones at half).
    EXPECT_GE(shown, 4 * layer->scan.count) << frame;
    if (frame >= 3) {
      EXPECT_GT(layer->scan.count, 0) << frame;
      EXPECT_GT(opaque, 0) << frame;
    }
  }
}

TEST_F(MatrixCode, VerticesOfAGlyph) {
  VQ_MatrixCodeLight* layer = Layer(32, 32, 16);
  layer->flickerCount.value = 0;
  layer->transparency.SetValue(0u);
  layer->CreateDeviceObjects();
  VQ_CodeRain& rain = *layer->scan.rain;
  ASSERT_EQ(rain.glyphCount, 34);
  for (auto& col : rain.columns) col.delay = 1000;  // nothing moves this frame
  rain.density = 1;
  rain.Cell(1, 2) = 3;  // glyph 3, normal
  base::SRand(2);
  // Seed 2: no column starts (chance 1 in 85) and no flicker pick; checked by the cells below.
  layer->StepAndFill();
  const std::vector<DX_V::PCT> v = Vertices(*layer);
  ASSERT_EQ(v.size(), 4u * 9u);
  const float x = 16 + 8, y = 32 + 8, h = 8;
  const float ta = 2.0f / 34.0f, tb = 3.0f / 34.0f;
  const float want[4][4] = {{x - h, y + h, 0, tb}, {x - h, y - h, 0, ta}, {x + h, y + h, 1, tb},
                            {x + h, y - h, 1, ta}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].u, want[i][2]) << i;
    EXPECT_FLOAT_EQ(v[i].v, want[i][3]) << i;
    EXPECT_EQ(v[i].color, 0xFF00FF00u) << i;  // the normal colour, opaque
  }
  for (size_t i = 4; i < v.size(); ++i) EXPECT_EQ(v[i].color >> 24, 0u) << i;  // the rest
}

TEST_F(MatrixCode, LuminanceWeightsTheGlyphsOverAFourQuadrantPicture) {
  auto quadrants = [](uint32_t x, uint32_t y) {
    if (y < 32) return x < 32 ? 0xFFFFFFFFu : 0xFF000000u;  // white, black
    return x < 32 ? 0xFFFF0000u : 0xFF00FF00u;               // red, green
  };
  auto* layer = new VQ_MatrixCodeLight();
  layer->imageLink.value.path = u"quadrants.png";
  layer->glyphLink.value.path = u"glyphs.png";
  layer->backgroundMode.value = 1;
  Picture(layer->imageLink, 64, 64, quadrants);
  Picture(layer->glyphLink, 32, 1024);
  slides_.push_back(std::make_unique<VQ_SlideContainer>());
  slides_.back()->content = VQ_SafePtr<VQ_2D_Light>(layer);
  slides_.back()->Prepare();
  ASSERT_EQ(layer->luminance.size(), 65536u);
  auto at = [&](int x, int y) { return layer->luminance[static_cast<size_t>(y) * 256 + x]; };
  EXPECT_NEAR(at(64, 64), 1.0f, 1e-5f);
  EXPECT_NEAR(at(192, 64), 0.0f, 1e-5f);
  EXPECT_NEAR(at(64, 192), 0.299f, 1e-5f);
  EXPECT_NEAR(at(192, 192), 0.587f, 1e-5f);
  // A missing picture: zeros.
  Picture(layer->imageLink, 0, 0);
  layer->RebuildGeometry();
  ASSERT_EQ(layer->luminance.size(), 65536u);
  for (float l : layer->luminance) ASSERT_EQ(l, 0.0f);
}

TEST_F(MatrixCode, BackgroundModes) {
  struct Case { int mode; int clears; int pictureDraws; };
  // Mode 0 is the base layer's picture: straight into the frame it goes over the frame's own
  // clear (the base clears only its light map and target passes).
  for (const Case c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{2, 0, 0}}) {
    VQ_MatrixCodeLight* layer = Layer(32, 32, 16, true, c.mode);
    device_->GetTrace().Clear();
    layer->DrawBackground(false);
    const auto calls = device_->GetTrace().Calls();
    EXPECT_EQ(Count(calls, "Clear"), c.clears) << c.mode;
    EXPECT_EQ(Count(calls, "DrawPrimitive("), c.pictureDraws) << c.mode;
    EXPECT_EQ(Count(calls, "DrawIndexedPrimitive"), 1) << c.mode;  // the glyphs, over it
  }
}

TEST_F(MatrixCode, WithoutAGlyphStripOnlyTheBackgroundIsDrawn) {
  VQ_MatrixCodeLight* layer = Layer(32, 32, 16, false);
  base::SRand(4);
  device_->GetTrace().Clear();
  layer->Update(0.1);
  layer->DrawBackground(false);
  const auto calls = device_->GetTrace().Calls();
  EXPECT_EQ(Count(calls, "DrawPrimitive("), 1);
  EXPECT_EQ(Count(calls, "DrawIndexedPrimitive"), 0);
  EXPECT_EQ(base::Rand(), Stream(4, 1)[0]);  // the rain did not run
}

TEST_F(MatrixCode, SeveralPassesAFrameStepTheRainOnce) {
  VQ_MatrixCodeLight* once = Layer(64, 48, 8);
  VQ_MatrixCodeLight* twice = Layer(64, 48, 8);
  once->density.value = twice->density.value = 60;
  for (VQ_MatrixCodeLight* layer : {once, twice}) {
    base::SRand(9);
    layer->CreateDeviceObjects();
    for (int frame = 1; frame <= 3; ++frame) {
      layer->Update(frame * 0.04);
      layer->DrawBackground(true);
      if (layer == twice) layer->DrawBackground(true);  // a second monitor
    }
  }
  EXPECT_EQ(once->scan.rain->cells, twice->scan.rain->cells);
  EXPECT_EQ(Vertices(*once).size(), Vertices(*twice).size());
}

TEST_F(MatrixCode, TinyCellsOnAHugePictureAreCapped) {
  VQ_MatrixCodeLight* layer = Layer(4000, 3000, 1);
  const int cell = layer->UsedCellSize();
  const int64_t quads = (4000 / cell + 1) * int64_t{3000 / cell + 1};
  EXPECT_LE(quads, VQ_MatrixCodeLight::kMaxQuads);
  EXPECT_GT((4000 / (cell - 1) + 1) * int64_t{3000 / (cell - 1) + 1},
            VQ_MatrixCodeLight::kMaxQuads);  // the smallest that fits
  EXPECT_EQ(layer->quads.total, quads);
  EXPECT_LE(layer->quads.chunks.size(), 32u);
  EXPECT_EQ(layer->scan.rain->cols * layer->scan.rain->rows, quads);
  EXPECT_EQ(layer->cellSize.value, 1u);  // the stored value stays, and is written back
  const std::vector<uint8_t> bytes = Written(*layer);
  RecordBytes head;
  head.Head(u"VQ_MatrixCodeLight", 2);
  EXPECT_EQ(bytes[head.Size()], 1u);  // the first field after the head
  // Cell 0 is used as 1.
  layer->cellSize.value = 0;
  EXPECT_EQ(Layer(20, 10, 0)->UsedCellSize(), 1);
}

}  // namespace
