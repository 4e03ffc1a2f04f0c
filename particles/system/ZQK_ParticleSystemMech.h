// The render object of a routine-driven particle system: owns the running clone, forwards the
// frame's update and draw to it, and holds the clone's quad layers (one vertex and index buffer
// pair per layer, grown to the particles and filled with one quad per particle each frame).
// Also the quad colour packer (FillQuadColor) and the effect pass loop for a quad mesh that
// belongs to no render object (DrawQuadMesh).
//
// Layers grow geometrically and never shrink (VQ_IndexedMesh::ReserveQuads). Writers write
// whole vertices, taking the base texture coordinates ReserveQuads gives, under one lock of
// the quads they write per frame. Built on the thread that prepares the slide, updated and
// drawn on the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "host/render/DX_V.h"
#include "host/render/VQ_Mesh.h"
#include "scene/objects/VQ_ABObj.h"
#include "scene/params/ColorParams.h"
#include "scene/resources/VQ_TextureRecords.h"

namespace gfx {
class Effect;
}
class ZQK_ParticleAppearance;
class ZQK_ParticleSystemCtrl;
class VQ_2D_Light;

// The base texture coordinates of the four corners of every quad: (0, V), (0, 0), (U, V),
// (U, 0) for the texture's u and v extents, 0 and U swapped by flip U, 0 and V by flip V.
struct ZQK_TexCoords {
  float u[4] = {0, 0, 1, 1};
  float v[4] = {1, 0, 1, 0};
  bool operator==(const ZQK_TexCoords&) const = default;
};
ZQK_TexCoords BaseTexCoords(const VQ_TextureFrames* texture, const ZQK_ParticleAppearance& look);

// A vertex colour from a COLORREF and an alpha 0..255: each byte through c / 255 clamped and
// truncate(c x 255 + 0.5); NaN alpha counts as 0. A whole byte c comes back from that as c
// (every one of the 256), so the colour bytes are moved as they are and only the alpha is
// computed.
inline uint32_t FillQuadColor(COLORREF color, float alpha) {
  const float c = alpha / 255.0f;
  const uint32_t a = c >= 1.0f      ? 255u
                     : !(c > 0.0f) ? 0u  // NaN too
                                   : static_cast<uint32_t>(c * 255.0f + 0.5f);
  return a << 24 | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}
// The same colour written to the four vertices of a quad.
void FillQuadColor(COLORREF color, DX_V::PCT* quad, float alpha);

// A quad mesh with the quads to draw of it.
struct ZQK_QuadMesh {
  VQ_IndexedMesh<DX_V::PCT> mesh;
  int quadCount = 0;
};
// VIEW, PROJECTION and WORLD (the mesh frame's) from the thread's render context, then the
// effect's technique through every pass over the mesh's first quadCount quads.
void DrawQuadMesh(const VQ_IndexedMesh<DX_V::PCT>& mesh, int quadCount, gfx::Effect* effect,
                  const char* technique);

class ZQK_ParticleSystemMech : public VQ_ABObj {
 public:
  // Takes over the clone, attaches it (it sizes the layers) and resets it (clear or pre-warm).
  explicit ZQK_ParticleSystemMech(ZQK_ParticleSystemCtrl* clone);
  // Layers go first, then the clone with the base.
  ~ZQK_ParticleSystemMech() override;

  void Draw(VQ_2D_Light*) override {}
  // Forwarded to the system (which switches into the light map itself when it glows there).
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  // 0 while invisible, else the system's answer.
  int DrawsToLightMap() override;
  void Update(double localTime) override;

  // ---- layers ----
  // The layer list and the quad counts get n entries (new layers empty).
  void SetLayerCount(int n);
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  // Null past the layer count.
  VQ_IndexedMesh<DX_V::PCT>* Layer(int i);
  int QuadCount(int i) const;
  void SetQuadCount(int i, int n);
  // Room for n quads in the layer (a rebuilt layer gets the base coordinates in every quad),
  // quad count := n; gives the base texture coordinates of a quad for the writer.
  ZQK_TexCoords ReserveQuads(int layer, int n, const VQ_TextureFrames* texture,
                             const ZQK_ParticleAppearance& look);
  // Writes the base coordinates into every quad of the layer's capacity (one lock).
  void FillTexCoords(int layer, const ZQK_TexCoords& uv);
  // The layer's whole vertex buffer, or only its first n quads; null past the layer count, for
  // a layer without a buffer or a range it does not hold.
  DX_V::PCT* LockLayer(int i);
  DX_V::PCT* LockQuads(int i, int n);
  void UnlockLayer(int i);
  // The layer's quads through the effect's technique (DrawQuadMesh with the layer's count).
  void DrawLayer(gfx::Effect* effect, const char* technique, int i);
  // FillQuadColor with the system's first colour and its opacity byte x factor.
  void SetQuadColor(float factor, DX_V::PCT* quad) const;

  ZQK_ParticleSystemCtrl* const system;

 private:
  struct LayerState {
    VQ_IndexedMesh<DX_V::PCT> mesh;
    int quadCount = 0;
  };
  std::vector<std::unique_ptr<LayerState>> layers_;
};
