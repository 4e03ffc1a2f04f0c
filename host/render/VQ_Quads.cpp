// The quad records.
#include "host/render/VQ_Quads.h"

#include "scene/registry/StartupObjects.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_FileLink3.h"

namespace {

constexpr int kStrip = static_cast<int>(gfx::PrimitiveType::TriangleStrip);

// (int)(a * 255) truncated, its low byte; NaN and values far out of range give 0 rather than
// an undefined conversion.
uint32_t AlphaByte(float a) {
  const float scaled = a * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int>(scaled)) & 0xFFu;
}

template <class V>
void WriteCornerAlphas(VQ_VertexBuffer<V>& vb, float a, float b, float c, float d) {
  if (vb.Capacity() < 4) return;
  V* v = vb.Lock();
  if (v == nullptr) return;
  v[0].color = ReplaceAlpha(v[0].color, a);
  v[1].color = ReplaceAlpha(v[1].color, c);
  v[2].color = ReplaceAlpha(v[2].color, b);
  v[3].color = ReplaceAlpha(v[3].color, d);
  vb.Unlock();
}

// (int)v for sizes; values outside the int range (or NaN) give 0.
int TruncateToInt(float v) {
  return (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
}

}  // namespace

uint32_t ReplaceAlpha(uint32_t color, float a) { return (color & 0x00FFFFFFu) | AlphaByte(a) << 24; }

// ---- VQ_ColorQuad ----

void VQ_ColorQuad::CreateVertexBuffer() {
  vertices.Create(4, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  primitiveType = kStrip;
  primitiveCount = 2;
}

void VQ_ColorQuad::Set(const VQ_TexQuad& quad, uint32_t color) {
  CreateVertexBuffer();
  DX_V::TPC* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) v[i].color = color;
  vertices.Unlock();
  WritePositions(quad);
}

void VQ_ColorQuad::WritePositions(const VQ_TexQuad& quad) {
  if (vertices.Capacity() < 4) return;
  DX_V::TPC* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    v[i].x = quad.corners[i].x;
    v[i].y = quad.corners[i].y;
    v[i].z = 0.0f;
    v[i].rhw = quad.corners[i].z;
  }
  vertices.Unlock();
}

void VQ_ColorQuad::SetCornerAlphas(float a, float b, float c, float d) {
  WriteCornerAlphas(vertices, a, b, c, d);
}

// ---- VQ_DiffuseQuad ----

void VQ_DiffuseQuad::CreateBuffer() {
  vertices.Create(4, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  primitiveType = kStrip;
  primitiveCount = 2;
}

void VQ_DiffuseQuad::Set(const VQ_RectF& rect, uint32_t color) {
  CreateBuffer();
  DX_V::PC* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) v[i].color = color;
  vertices.Unlock();
  WritePositions(rect);
}

void VQ_DiffuseQuad::WritePositions(const VQ_RectF& r) {
  const base::Vec3 corners[4] = {{r.x, r.y + r.height, 0.0f},
                                 {r.x, r.y, 0.0f},
                                 {r.x + r.width, r.y + r.height, 0.0f},
                                 {r.x + r.width, r.y, 0.0f}};
  SetCorners(corners);
}

void VQ_DiffuseQuad::SetCorners(const base::Vec3 corners[4]) {
  if (vertices.Capacity() < 4) return;
  DX_V::PC* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i].x;
    v[i].y = corners[i].y;
    v[i].z = corners[i].z;
  }
  vertices.Unlock();
}

void VQ_DiffuseQuad::SetRGB(uint32_t color) {
  if (vertices.Capacity() < 4) return;
  DX_V::PC* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) v[i].color = (v[i].color & 0xFF000000u) | (color & 0x00FFFFFFu);
  vertices.Unlock();
}

void VQ_DiffuseQuad::SetCornerAlphas(float a, float b, float c, float d) {
  WriteCornerAlphas(vertices, a, b, c, d);
}

// ---- VQ_ScreenQuad ----

void VQ_ScreenQuad::CreateVertexBuffer() {
  vertices.Create(4, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  primitiveType = kStrip;
  primitiveCount = 2;
}

void VQ_ScreenQuad::SetTexture(const VQ_Texture& t, const VQ_TexQuad& quad) {
  if (!(texture == t)) texture = t;
  CreateVertexBuffer();
  DX_V::TPCT* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) v[i].color = 0xFFFFFFFFu;
  vertices.Unlock();
  WriteVertices(quad);
}

void VQ_ScreenQuad::SetResourceTexture(const VQ_TexQuad& quad) {
  texture.Reset();
  SetTexture(VQ_Texture(), quad);
}

void VQ_ScreenQuad::SetFullTarget(const VQ_Texture& t, int width, int height) {
  VQ_TexQuad quad;
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  quad.corners[0].x = 0.0f;
  quad.corners[0].y = h;
  quad.corners[1].x = 0.0f;
  quad.corners[1].y = 0.0f;
  quad.corners[2].x = w;
  quad.corners[2].y = h;
  quad.corners[3].x = w;
  quad.corners[3].y = 0.0f;
  SetTexture(t, quad);
}

void VQ_ScreenQuad::WriteVertices(const VQ_TexQuad& quad) {
  if (vertices.Capacity() < 4) return;
  DX_V::TPCT* v = vertices.Lock();
  if (v == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    v[i].x = quad.corners[i].x;
    v[i].y = quad.corners[i].y;
    v[i].z = 0.0f;
    v[i].rhw = quad.corners[i].z;
    v[i].u = quad.corners[i].u;
    v[i].v = quad.corners[i].v;
  }
  vertices.Unlock();
}

void VQ_ScreenQuad::Bind(gfx::Device& device) const {
  device.SetTexture(0, texture.Get());
  vertices.Bind(device);
}

void VQ_ScreenQuad2::SetSecondTexture(const VQ_Texture& source, int shift) {
  const int side = (shift >= 0 && shift < 8) ? 128 << shift : 128;
  secondTexture = CopyTextureToManaged(source, side, side, gfx::Format::Unknown);
}

// ---- VQ_ImageQuad ----

VQ_ImageQuad::~VQ_ImageQuad() {
  image.texture.Reset();
  texture.Reset();
}

void VQ_ImageQuad::CreateVertexBuffer() {
  vertices.Create(4, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  primitiveType = kStrip;
  primitiveCount = 2;
}

void VQ_ImageQuad::Create() {
  CreateVertexBuffer();
  if (vertices.Capacity() < 4) return;
  DX_V::PT* v = vertices.Lock();
  if (v == nullptr) return;
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  vertices.Unlock();
}

void VQ_ImageQuad::SetSize(float w, float h) {
  image.width = static_cast<uint32_t>(TruncateToInt(w));
  image.height = static_cast<uint32_t>(TruncateToInt(h));
  if (vertices.Capacity() < 4) return;
  DX_V::PT* v = vertices.Lock();
  if (v == nullptr) return;
  const float xy[4][2] = {{0, h}, {0, 0}, {w, h}, {w, 0}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = xy[i][0];
    v[i].y = xy[i][1];
    v[i].z = 0.0f;
  }
  vertices.Unlock();
}

void VQ_ImageQuad::SetTexture(const VQ_TextureInfo& info) {
  texture = info.texture;
  SetSize(static_cast<float>(info.width), static_cast<float>(info.height));
}

void VQ_ImageQuad::LoadFromLink(const VQ_FileLink3& link) {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  image = manager->GetTextures(link).GetFirstFrame();
  SetTexture(image);
}
