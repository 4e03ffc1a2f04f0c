// Meshes and quad records on the recording device: what the writers leave in the buffers, the
// index patterns, the alpha conversion, and how the records bind and draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/render/VQ_Mesh.h"
#include "host/render/VQ_Quads.h"
#include "scene/frames/VQ_GridIndices.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_FileLink3.h"
#include "tests/render/RenderFixture.h"

namespace {

using render_test::NullDeviceTest;
using render_test::ReadBuffer;

VQ_TexQuad Quad(float x0, float y0, float x1, float y1, float z = 1.0f) {
  VQ_TexQuad q;
  const float xy[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
  for (int i = 0; i < 4; ++i) {
    q.corners[i].x = xy[i][0];
    q.corners[i].y = xy[i][1];
    q.corners[i].z = z;
  }
  return q;
}

TEST_F(NullDeviceTest, QuadLayerIndicesRunTwoTrianglesPerQuad) {
  VQ_IndexedMesh<DX_V::PCT> layer;
  layer.CreateQuads(3);
  EXPECT_EQ(layer.vertices.vertexCount, 12);
  EXPECT_EQ(layer.indexedPrimitiveCount, 6);
  EXPECT_EQ(layer.primitiveType, 4);  // triangle list
  ASSERT_TRUE(layer.indexBuffer);
  EXPECT_EQ(layer.indexBuffer->GetFormat(), gfx::Format::Index16);
  EXPECT_EQ(layer.indexBuffer->GetPool(), gfx::Pool::Managed);
  const auto idx = ReadBuffer<uint16_t>(*layer.indexBuffer);
  const std::vector<uint16_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
  EXPECT_EQ(idx, expected);
  ASSERT_TRUE(layer.vertices.buffer);
  EXPECT_EQ(layer.vertices.buffer->Size(), 12u * 24u);
  EXPECT_EQ(layer.vertices.buffer->GetFVF(), 0x142u);

  // Recreated smaller: both buffers replaced.
  layer.CreateQuads(1);
  EXPECT_EQ(ReadBuffer<uint16_t>(*layer.indexBuffer).size(), 6u);

  // Past the 16-bit index range the layer keeps every quad; the indices cover one chunk.
  layer.CreateQuads(20000);
  EXPECT_EQ(layer.indexedPrimitiveCount, 2 * 20000);
  EXPECT_EQ(layer.vertices.vertexCount, 80000);
  const auto big = ReadBuffer<uint16_t>(*layer.indexBuffer);
  ASSERT_EQ(big.size(), 6u * 16384);
  EXPECT_EQ(big.back(), 65535);
  layer.CreateQuads(-4);
  EXPECT_EQ(layer.indexedPrimitiveCount, 0);
  EXPECT_FALSE(layer.indexBuffer);
}

TEST_F(NullDeviceTest, QuadRangeDrawsOnlyQuadsTheLayerHolds) {
  VQ_IndexedMesh<DX_V::PCT> layer;
  layer.CreateQuads(4);
  Dev().GetTrace().Clear();
  layer.DrawQuads(Dev(), 1, 10);  // cut to quads 1..3
  layer.DrawQuads(Dev(), 4, 1);   // none left
  layer.DrawQuads(Dev(), -1, 1);
  const auto draws = Dev().GetTrace().Find("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].call, "DrawIndexedPrimitive(TriangleList, 6, fvf 0x142)");  // 3 quads
  EXPECT_EQ(draws[0].state->fvf, 0x142u);
  EXPECT_EQ(draws[0].state->stream.stride, 24u);
}

TEST_F(NullDeviceTest, ReserveQuadsGrowsGeometricallyAndNeverShrinks) {
  const struct {
    const char* name;
    int capacity;  // made by CreateQuads first (0: none)
    int n;
    int grown;     // capacity afterwards
    bool rebuilt;
  } cases[] = {
      {"empty_layer_gets_the_minimum", 0, 1, 64, true},
      {"zero_asks_for_nothing", 0, 0, 0, false},
      {"negative_asks_for_nothing", 0, -5, 0, false},
      {"within_capacity_kept", 64, 64, 64, false},
      {"smaller_count_never_shrinks", 200, 10, 200, false},
      {"one_more_doubles", 64, 65, 128, true},
      {"large_jump_takes_the_count", 64, 1000, 1000, true},
      {"small_layer_reaches_the_minimum", 11, 12, 64, true},
      {"past_one_chunk", 16384, 16385, 32768, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VQ_IndexedMesh<DX_V::PCT> layer;
    if (c.capacity > 0) layer.CreateQuads(c.capacity);
    const auto* before = layer.vertices.buffer.Get();
    EXPECT_EQ(layer.ReserveQuads(c.n), c.rebuilt);
    EXPECT_EQ(layer.QuadCapacity(), c.grown);
    EXPECT_EQ(layer.vertices.vertexCount, 4 * c.grown);
    EXPECT_EQ(layer.vertices.buffer.Get() != before, c.rebuilt);
    if (c.grown > 0) {
      ASSERT_TRUE(layer.indexBuffer);
      EXPECT_EQ(layer.indexBuffer->Size(), 12u * static_cast<uint32_t>(std::min(c.grown, 16384)));
    }
  }
}

TEST_F(NullDeviceTest, RampToTheParticleCapRebuildsTwelveTimesAndIndicesNineTimes) {
  VQ_IndexedMesh<DX_V::PCT> layer;
  int rebuilds = 0, indexRebuilds = 0;
  const gfx::IndexBuffer* indices = nullptr;
  for (int n = 1; n <= 100000; ++n) {
    if (layer.ReserveQuads(n)) ++rebuilds;
    if (layer.indexBuffer.Get() != indices) {
      indices = layer.indexBuffer.Get();
      ++indexRebuilds;
    }
  }
  EXPECT_EQ(rebuilds, 12);  // 64, 128, ..., 131072
  EXPECT_EQ(layer.QuadCapacity(), 131072);
  EXPECT_EQ(indexRebuilds, 9);  // 64 .. 16384; one chunk's indices serve every larger layer
  EXPECT_EQ(ReadBuffer<uint16_t>(*layer.indexBuffer).back(), 65535);
}

TEST_F(NullDeviceTest, LayersPastOneChunkDrawOncePerChunkTheRangeTouches) {
  VQ_IndexedMesh<DX_V::PCT> layer;
  layer.CreateQuads(40000);
  const struct {
    const char* name;
    int first, count;
    std::vector<std::string> draws;
  } cases[] = {
      {"whole_layer", 0, 40000,
       {"DrawIndexedPrimitive(TriangleList, 32768, fvf 0x142)",
        "DrawIndexedPrimitive(TriangleList, 32768, fvf 0x142)",
        "DrawIndexedPrimitive(TriangleList, 14464, fvf 0x142)"}},
      {"range_across_a_boundary", 16000, 1000,
       {"DrawIndexedPrimitive(TriangleList, 768, fvf 0x142)",
        "DrawIndexedPrimitive(TriangleList, 1232, fvf 0x142)"}},
      {"range_inside_the_last_chunk", 39999, 5, {"DrawIndexedPrimitive(TriangleList, 2, fvf 0x142)"}},
      {"exactly_one_chunk", 16384, 16384, {"DrawIndexedPrimitive(TriangleList, 32768, fvf 0x142)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dev().GetTrace().Clear();
    layer.DrawQuads(Dev(), c.first, c.count);
    // A draw whose indices or base vertex fell outside the stream would be refused before it
    // reaches the trace.
    std::vector<std::string> calls;
    for (const auto& d : Dev().GetTrace().Find("DrawIndexedPrimitive")) calls.push_back(d.call);
    EXPECT_EQ(calls, c.draws);
  }
}

TEST_F(NullDeviceTest, LockQuadsHandsOutOnlyTheRangeAndRefusesOthers) {
  VQ_IndexedMesh<DX_V::PCT> layer;
  layer.ReserveQuads(10);
  EXPECT_EQ(layer.LockQuads(60, 5), nullptr);  // past the 64 quads
  EXPECT_EQ(layer.LockQuads(-1, 2), nullptr);
  EXPECT_EQ(layer.LockQuads(0, 0), nullptr);
  DX_V::PCT* v = layer.LockQuads(2, 3);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 12; ++i) v[i].color = 0xFF00FF00u;
  layer.vertices.Unlock();
  const auto all = ReadBuffer<DX_V::PCT>(*layer.vertices.buffer);
  ASSERT_EQ(all.size(), 256u);
  EXPECT_NE(all[7].color, 0xFF00FF00u);
  EXPECT_EQ(all[8].color, 0xFF00FF00u);
  EXPECT_EQ(all[19].color, 0xFF00FF00u);
  EXPECT_NE(all[20].color, 0xFF00FF00u);
}

TEST_F(NullDeviceTest, MeshCopySharesTheVertexBufferAndTheFrame) {
  VQ_SimpleMesh<DX_V::PCT> mesh;
  mesh.CreateVertexBuffer(6);
  mesh.primitiveCount = 2;
  mesh.local = base::MatrixTranslation(1, 2, 3);
  mesh.extra[2] = 7;
  mesh.cullFlag = 0;
  VQ_Frame child;
  mesh.AddChild(&child);
  const uint32_t refs = mesh.vertices.buffer->RefCount();
  {
    VQ_SimpleMesh<DX_V::PCT> copy(mesh);
    EXPECT_EQ(copy.vertices.buffer, mesh.vertices.buffer);
    EXPECT_EQ(mesh.vertices.buffer->RefCount(), refs + 1);
    EXPECT_EQ(copy.vertices.vertexCount, 6);
    EXPECT_EQ(copy.primitiveType, 4);
    EXPECT_EQ(copy.primitiveCount, 2);
    EXPECT_EQ(copy.local, mesh.local);
    EXPECT_EQ(copy.extra[2], 7);
    EXPECT_EQ(copy.cullFlag, 0);
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_EQ(copy.children[0], &child);
  }
  EXPECT_EQ(mesh.vertices.buffer->RefCount(), refs);
}

TEST_F(NullDeviceTest, ColourQuadTakesRhwFromTheQuadAndOneColour) {
  VQ_ColorQuad quad;
  quad.Set(Quad(0, 0, 800, 600, 0.5f), 0x80102030u);
  EXPECT_EQ(quad.primitiveType, 5);
  EXPECT_EQ(quad.primitiveCount, 2);
  const auto v = ReadBuffer<DX_V::TPC>(*quad.vertices.buffer);
  ASSERT_EQ(v.size(), 4u);
  const float xy[4][2] = {{0, 600}, {0, 0}, {800, 600}, {800, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, xy[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, xy[i][1]);
    EXPECT_FLOAT_EQ(v[i].z, 0);
    EXPECT_FLOAT_EQ(v[i].rhw, 0.5f);
    EXPECT_EQ(v[i].color, 0x80102030u);
  }
  Dev().GetTrace().Clear();
  quad.Draw(Dev());
  const auto draws = Dev().GetTrace().Find("DrawPrimitive(");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].state->fvf, 0x44u);
  EXPECT_EQ(draws[0].state->stream.stride, 20u);
}

TEST_F(NullDeviceTest, CornerAlphasReplaceOnlyTheAlphaByteInCornerOrder) {
  const struct {
    const char* name;
    float a, b, c, d;
    uint32_t alpha[4];  // vertices 0..3
  } cases[] = {
      {"opaque", 1, 1, 1, 1, {255, 255, 255, 255}},
      {"half truncates", 0.5f, 0.5f, 0.5f, 0.5f, {127, 127, 127, 127}},
      {"vertex order a c b d", 0.0f, 1.0f, 0.2f, 0.6f, {0, 51, 255, 153}},
      {"nan gives 0", NAN, 0, 0, 0, {0, 0, 0, 0}},
      {"above one wraps to the low byte", 2.0f, 0, 0, 0, {254, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VQ_ColorQuad quad;
    quad.Set(Quad(0, 0, 10, 10), 0x00ABCDEFu);
    quad.SetCornerAlphas(c.a, c.b, c.c, c.d);
    VQ_DiffuseQuad band;
    band.Set({0, 0, 10, 10}, 0x00ABCDEFu);
    band.SetCornerAlphas(c.a, c.b, c.c, c.d);
    const auto v = ReadBuffer<DX_V::TPC>(*quad.vertices.buffer);
    const auto w = ReadBuffer<DX_V::PC>(*band.vertices.buffer);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].color, c.alpha[i] << 24 | 0xABCDEFu) << i;
      EXPECT_EQ(w[i].color, c.alpha[i] << 24 | 0xABCDEFu) << i;
    }
  }
}

TEST_F(NullDeviceTest, DiffuseQuadRectangleCornersAndRgbKeepAlpha) {
  VQ_DiffuseQuad band;
  band.Set({10, 20, 30, 40}, 0x11223344u);
  band.SetCornerAlphas(0, 1, 0.5f, 0.2f);
  band.SetRGB(0xFFAABBCCu);
  const auto v = ReadBuffer<DX_V::PC>(*band.vertices.buffer);
  const float xy[4][2] = {{10, 60}, {10, 20}, {40, 60}, {40, 20}};
  const uint32_t alpha[4] = {0, 127, 255, 51};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, xy[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, xy[i][1]);
    EXPECT_EQ(v[i].color, alpha[i] << 24 | 0xAABBCCu);
  }
}

TEST_F(NullDeviceTest, ScreenQuadHoldsItsTextureAndWhiteVertices) {
  VQ_Texture tex = Dev().CreateTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  VQ_ScreenQuad sq;
  VQ_TexQuad q = Quad(0, 0, 64, 32, 1.0f);
  q.corners[1].u = 0.25f;
  sq.SetTexture(tex, q);
  EXPECT_EQ(sq.texture, tex);
  const auto v = ReadBuffer<DX_V::TPCT>(*sq.vertices.buffer);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[0].y, 32);
  EXPECT_FLOAT_EQ(v[1].u, 0.25f);
  EXPECT_FLOAT_EQ(v[3].v, 0.0f);
  for (const auto& x : v) {
    EXPECT_EQ(x.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(x.rhw, 1.0f);
    EXPECT_FLOAT_EQ(x.z, 0.0f);
  }
  Dev().GetTrace().Clear();
  sq.Bind(Dev());
  EXPECT_EQ(Dev().GetTexture(0), tex);
  EXPECT_EQ(Dev().GetFVF(), 0x144u);
  EXPECT_EQ(Dev().State().stream.stride, 28u);

  sq.SetResourceTexture(q);
  EXPECT_FALSE(sq.texture);
  EXPECT_TRUE(sq.vertices.buffer);

  sq.SetFullTarget(tex, 128, 64);
  const auto full = ReadBuffer<DX_V::TPCT>(*sq.vertices.buffer);
  EXPECT_FLOAT_EQ(full[2].x, 128);
  EXPECT_FLOAT_EQ(full[2].y, 64);
  EXPECT_FLOAT_EQ(full[2].u, 1);
  EXPECT_FLOAT_EQ(full[2].v, 1);
}

TEST_F(NullDeviceTest, SecondTextureIsASquareManagedCopy) {
  VQ_Texture src = Dev().CreateTexture(300, 200, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  VQ_ScreenQuad2 sq;
  sq.SetSecondTexture(src, 1);
  ASSERT_TRUE(sq.secondTexture);
  EXPECT_EQ(sq.secondTexture->Width(), 256u);
  EXPECT_EQ(sq.secondTexture->Height(), 256u);
  EXPECT_EQ(sq.secondTexture->GetPool(), gfx::Pool::Managed);
  sq.SetSecondTexture(VQ_Texture(), 0);
  EXPECT_FALSE(sq.secondTexture);
}

TEST_F(NullDeviceTest, ImageQuadCoversThePictureSize) {
  VQ_ImageQuad iq;
  EXPECT_EQ(iq.primitiveCount, 0);
  iq.Create();
  EXPECT_EQ(iq.primitiveCount, 2);
  VQ_TextureInfo info;
  info.texture = Dev().CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
  info.width = 640;
  info.height = 480;
  iq.SetTexture(info);
  EXPECT_EQ(iq.texture, info.texture);
  EXPECT_EQ(iq.image.width, 640u);
  const auto v = ReadBuffer<DX_V::PT>(*iq.vertices.buffer);
  const float expected[4][4] = {{0, 480, 0, 1}, {0, 0, 0, 0}, {640, 480, 1, 1}, {640, 0, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
    EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
  }
}

TEST_F(NullDeviceTest, WritersWithoutABufferWriteNothing) {
  SetResourceDevice(nullptr);  // every creation fails
  VQ_ColorQuad quad;
  quad.Set(Quad(0, 0, 1, 1), 0xFFFFFFFFu);
  quad.SetCornerAlphas(1, 1, 1, 1);
  EXPECT_FALSE(quad.vertices.buffer);
  VQ_DiffuseQuad band;
  band.Set({0, 0, 1, 1}, 0);
  band.SetRGB(0);
  VQ_IndexedMesh<DX_V::PCT> layer;
  layer.CreateQuads(2);
  EXPECT_FALSE(layer.indexBuffer);
  EXPECT_EQ(layer.indexedPrimitiveCount, 4);
  layer.DrawQuads(Dev(), 0, 2);
  EXPECT_TRUE(Dev().GetTrace().Find("DrawIndexedPrimitive").empty());
}

TEST_F(NullDeviceTest, TexQuadFitsThePictureAndScalesToTheBackBuffer) {
  const struct {
    const char* name;
    uint32_t iw, ih;
    int w, h;
    float corners[4][2];
  } cases[] = {
      {"square into wide box", 64, 64, 200, 100, {{50, 100}, {50, 0}, {150, 100}, {150, 0}}},
      {"wide into square box", 200, 100, 100, 100, {{0, 75}, {0, 25}, {100, 75}, {100, 25}}},
      {"zero picture", 0, 100, 100, 100, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"zero box", 10, 10, 0, 100, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VQ_TextureInfo info;
    info.width = c.iw;
    info.height = c.ih;
    VQ_TexQuad q;
    q.AspectFit(info, c.w, c.h);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(q.corners[i].x, c.corners[i][0]) << i;
      EXPECT_FLOAT_EQ(q.corners[i].y, c.corners[i][1]) << i;
      EXPECT_FLOAT_EQ(q.corners[i].z, 1.0f);
    }
    EXPECT_FLOAT_EQ(q.corners[0].v, 1.0f);
    EXPECT_FLOAT_EQ(q.corners[3].u, 1.0f);
  }
  VQ_TexQuad q;
  q.FromBackBuffer();
  EXPECT_FLOAT_EQ(q.corners[0].y, 600);
  EXPECT_FLOAT_EQ(q.corners[3].x, 800);
  EXPECT_FLOAT_EQ(q.corners[3].z, 1);
  VQ_TexQuad s = Quad(10, 10, 100, 50);
  s.ScaleToBackBuffer(400, 200);  // x2, x3
  EXPECT_FLOAT_EQ(s.corners[0].x, 20);
  EXPECT_FLOAT_EQ(s.corners[0].y, 150);
  s.ScaleToBackBuffer(0, 200);  // no box: unchanged
  EXPECT_FLOAT_EQ(s.corners[0].x, 20);
}

TEST_F(NullDeviceTest, GridIndicesCoverEveryCell) {
  VQ_GridIndices grid(3, 3);
  EXPECT_EQ(grid.triangleCount, 8);
  ASSERT_TRUE(grid.indexBuffer);
  const auto idx = ReadBuffer<uint16_t>(*grid.indexBuffer);
  ASSERT_EQ(idx.size(), 24u);
  const std::vector<uint16_t> first(idx.begin(), idx.begin() + 6);
  EXPECT_EQ(first, (std::vector<uint16_t>{0, 1, 3, 3, 1, 4}));
  const std::vector<uint16_t> last(idx.end() - 6, idx.end());
  EXPECT_EQ(last, (std::vector<uint16_t>{4, 5, 7, 7, 5, 8}));

  const struct {
    int a, b, triangles;
  } edges[] = {{2, 2, 2}, {1, 5, 0}, {5, 0, 0}, {256, 256, 2 * 255 * 255}, {257, 256, 0}};
  for (const auto& e : edges) {
    VQ_GridIndices g(e.a, e.b);
    EXPECT_EQ(g.triangleCount, e.triangles) << e.a << " x " << e.b;
    EXPECT_EQ(static_cast<bool>(g.indexBuffer), e.triangles > 0);
  }
}

// The picture quad asks the thread's document for the link's first frame; a link whose library
// is missing gives the document's empty 800 x 600 frame, so the quad still has a size.
TEST_F(NullDeviceTest, ImageQuadTakesTheFirstFrameOfItsLink) {
  VQ_ImageQuad iq;
  iq.Create();
  const VQ_FileLink3 link(5, u"NoSuchLibrary.dll");
  iq.LoadFromLink(link);  // no document on this thread: nothing changes
  EXPECT_EQ(iq.image.width, 0u);
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  iq.LoadFromLink(link);
  EXPECT_EQ(iq.image.width, 800u);
  EXPECT_EQ(iq.image.height, 600u);
  EXPECT_FALSE(iq.texture);
  const auto v = ReadBuffer<DX_V::PT>(*iq.vertices.buffer);
  EXPECT_FLOAT_EQ(v[2].x, 800);
  EXPECT_FLOAT_EQ(v[2].y, 600);
}

}  // namespace
