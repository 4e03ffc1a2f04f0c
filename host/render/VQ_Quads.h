// The quad records: a coloured pre-transformed quad for fades and overlays (VQ_ColorQuad), an
// untransformed coloured quad for the black border bands (VQ_DiffuseQuad), textured
// pre-transformed screen quads (VQ_ScreenQuad, VQ_ScreenQuad2) and the 2D light's picture quad
// (VQ_ImageQuad). Each is one triangle strip of two triangles whose corners come in the order
// bottom-left, top-left, bottom-right, top-right; pre-transformed quads take their rhw from the
// z of the VQ_TexQuad they were built from. A record owns its buffer and textures; a failed
// buffer stays null and its writers then return without writing.
#pragma once

#include <cstdint>

#include "gfx/Device.h"
#include "host/render/DX_V.h"
#include "host/render/VQ_Mesh.h"
#include "scene/resources/VQ_TexQuad.h"
#include "scene/resources/VQ_TextureRecords.h"

class VQ_FileLink3;

// Rectangle {x, y, width, height} in floats.
struct VQ_RectF {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// A colour's alpha byte replaced by the low byte of (int)(a * 255); a is meant to be 0..1.
uint32_t ReplaceAlpha(uint32_t color, float a);

class VQ_ColorQuad : public VQ_SimpleMesh<DX_V::TPC> {
 public:
  // Four vertices, triangle strip of two primitives; replaces the old buffer.
  void CreateVertexBuffer();
  // New buffer with the quad's positions (rhw = the quad's z) and one colour at every corner.
  void Set(const VQ_TexQuad& quad, uint32_t color);
  void WritePositions(const VQ_TexQuad& quad);
  // Alpha of vertex 0 = a, 1 = c, 2 = b, 3 = d (each 0..1), colours kept.
  void SetCornerAlphas(float a, float b, float c, float d);
};

class VQ_DiffuseQuad : public VQ_SimpleMesh<DX_V::PC> {
 public:
  void CreateBuffer();
  // New buffer with the rectangle's corners (z 0) and one colour at every corner.
  void Set(const VQ_RectF& rect, uint32_t color);
  void WritePositions(const VQ_RectF& rect);
  // The four positions in corner order; colours kept.
  void SetCorners(const base::Vec3 corners[4]);
  // Replaces the RGB of every corner, keeping each alpha byte.
  void SetRGB(uint32_t color);
  void SetCornerAlphas(float a, float b, float c, float d);
};

class VQ_ScreenQuad : public VQ_SimpleMesh<DX_V::TPCT> {
 public:
  VQ_ScreenQuad() = default;
  VQ_ScreenQuad(const VQ_ScreenQuad&) = default;
  VQ_ScreenQuad& operator=(const VQ_ScreenQuad&) = default;

  void CreateVertexBuffer();
  // Keeps the texture, makes the buffer from the quad, every colour opaque white.
  void SetTexture(const VQ_Texture& t, const VQ_TexQuad& quad);
  // Builds the vertices as SetTexture does and leaves the quad without a texture.
  void SetResourceTexture(const VQ_TexQuad& quad);
  // The texture over a whole width x height target.
  void SetFullTarget(const VQ_Texture& t, int width, int height);
  // Positions (rhw = the quad's z) and texture coordinates; colours untouched.
  void WriteVertices(const VQ_TexQuad& quad);
  // Texture 0, format and stream 0; the caller issues the draw.
  void Bind(gfx::Device& device) const;

  VQ_Texture texture;
};

class VQ_ScreenQuad2 : public VQ_ScreenQuad {
 public:
  // A square managed copy (128 << shift pixels a side) of the source's top level.
  void SetSecondTexture(const VQ_Texture& source, int shift);

  VQ_Texture secondTexture;
};

class VQ_ImageQuad : public VQ_SimpleMesh<DX_V::PT> {
 public:
  VQ_ImageQuad() { primitiveCount = 0; }
  ~VQ_ImageQuad();

  // Four vertices, triangle strip of two primitives; replaces the old buffer.
  void CreateVertexBuffer();
  // CreateVertexBuffer, then the texture coordinates (0,1), (0,0), (1,1), (1,0).
  void Create();
  // The picture's size (truncated) and the positions (0,h), (0,0), (w,h), (w,0), z 0.
  void SetSize(float w, float h);
  void SetTexture(const VQ_TextureInfo& info);
  // The first frame of the link's pictures from the thread's document resource manager.
  void LoadFromLink(const VQ_FileLink3& link);

  VQ_Texture texture;
  uint8_t flag = 0;
  VQ_TextureInfo image;
};
