// Quad builders and the vertex-colour rule of the sprite generators (see GenQuads.h).
#include "generators/base/GenQuads.h"

#include <algorithm>

#include "scene/params/GeometryParams.h"

namespace {

constexpr float kU[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kV[4] = {1.0f, 0.0f, 1.0f, 0.0f};

void SetCorners(VQ_GenQuad& out, const base::Vec3 (&p)[4], bool standardUv) {
  for (int i = 0; i < 4; ++i) {
    DX_V::PCT& vertex = out.v[i];
    vertex.x = p[i].x;
    vertex.y = p[i].y;
    vertex.z = p[i].z;
    vertex.color = 0xFFFFFFFFu;
    if (standardUv) {
      vertex.u = kU[i];
      vertex.v = kV[i];
    }
  }
}

uint32_t Channel(float value) {
  const float x = std::clamp(value / 255.0f, 0.0f, 1.0f);
  if (!(x == x)) return 0;  // NaN passes clamp
  return static_cast<uint32_t>(static_cast<int>(x * 255.0f + 0.5f));
}

float Byte(uint32_t word, int shift) { return static_cast<float>((word >> shift) & 0xFF); }

}  // namespace

uint32_t GenColor(float r, float g, float b, float a) {
  return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

uint32_t GenVertexColor(uint32_t colorref, float alpha) {
  return GenColor(Byte(colorref, 0), Byte(colorref, 8), Byte(colorref, 16), alpha);
}

void QuadCentred(VQ_GenQuad& out, float x, float y, float z, float width, float height) {
  const float w = width * 0.5f, h = height * 0.5f;
  SetCorners(out, {{x - w, y + h, z}, {x - w, y - h, z}, {x + w, y + h, z}, {x + w, y - h, z}},
             true);
}

void QuadFromCorner(VQ_GenQuad& out, float x, float y, float z, float width, float height) {
  SetCorners(out,
             {{x, y + height, z}, {x, y, z}, {x + width, y + height, z}, {x + width, y, z}},
             true);
}

void QuadFromAxes(VQ_GenQuad& out, base::Vec3 centre, base::Vec3 u, base::Vec3 v, float scale) {
  const float k = scale * 0.5f;
  const base::Vec3 uk = u * k, vk = v * k;
  SetCorners(out, {centre - uk + vk, centre - uk - vk, centre + uk + vk, centre + uk - vk}, true);
}

void QuadAlongSegment(VQ_GenQuad& out, base::Vec3 start, base::Vec3 d, float length,
                      float startWidth, float endWidth) {
  // A segment without length (or a NaN one) collapses onto its start instead of dividing by 0.
  if (!(length != 0.0f)) {
    SetCorners(out, {start, start, start, start}, false);
    return;
  }
  const base::Vec3 n = d * (1.0f / length);
  const base::Vec3 p{-n.y * 0.5f, n.x * 0.5f, 0.0f};
  SetCorners(out,
             {start + p * startWidth, start - p * startWidth, start + d + p * endWidth,
              start + d - p * endWidth},
             false);
}

void QuadFromMediaQuad(VQ_GenQuad& out, const MediaQuad& quad) {
  SetCorners(out, {quad.c1.value, quad.c0.value, quad.c3.value, quad.c2.value}, true);
}
