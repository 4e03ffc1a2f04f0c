// The base of every generator that draws: its pictures (one texture set per image link), its
// effect, two colours with transparency, how its picture is composed onto the slide (blend
// mode 0 normal, 1 screen, 2 colour dodge, 3 sum), two mirror flags and an off-screen target
// keyed by the object's own id. It holds the three passes every textured generator draws with:
//
// - DrawSingleLayer: layer 0 into the target as a mask ("BlendMask", cleared to black), then
//   Compose.
// - DrawTextureLayers: layers 0..last into the target, layer i with texture set i ("JoinMask",
//   cleared to 0x00FFFFFF); the caller then calls Compose.
// - Compose: the target onto the slide through the blend mode's technique and the slide's
//   screen quad.
//
// Masks blend colour SrcAlpha/InvSrcAlpha and alpha One/InvSrcAlpha, so a mask holds
// P + w (1 - A) over its clear (w = 1 after a white clear, 0 after a black one); the
// composites recover P = rgb - w (1 - A) with w in the effect's "MaskWhite". Without an effect
// or a usable target the passes draw their layers straight onto the slide (stage 0 the layer's
// texture, texture x vertex colour, alpha blended) and Compose draws nothing.
//
// Record "VQ_TexParticleGenerator", version 3: image links, effect link, primary colour and
// transparency, secondary colour and transparency, blend mode, mirror vertically and
// horizontally (from version 2), resource images (from version 3), then the
// "VQ_ParticleGenerator" record.
#pragma once

#include <cstdint>
#include <vector>

#include "generators/base/VQ_ParticleGenerator.h"
#include "scene/params/ColorParams.h"
#include "scene/resources/ResourceLoaders.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "scene/resources/ZQK_GuidKey.h"

namespace gfx {
class Device;
class Texture;
}
class ZQK_RenderTarget;

class VQ_TexParticleGenerator : public VQ_ParticleGenerator {
 public:
  static constexpr int32_t kVersion = 3;
  // The effect of our library a generator falls back to.
  static constexpr int kLibraryEffectId = 4011;

  // A new key id (base::NewGuid) per constructed object.
  VQ_TexParticleGenerator();
  // Copies everything, the key included: a clone shares its source's render target.
  VQ_TexParticleGenerator(const VQ_TexParticleGenerator& other);
  ~VQ_TexParticleGenerator() override;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // {first image link, resource-images flag, 0, 1}; an empty record without image links.
  VQ_PreviewImage GetPreviewImage(VQ_PreviewImage& out, bool flag) override;
  // Keeps the render object; texture sets and effect from the thread's document resources.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  // 1 for screen and colour dodge, else 0 (modes outside 0..3 count as 0).
  int DrawsToLightMap() override;

  // The back buffer's size, the key's target from the document resources, made at that size.
  void CreateRenderTarget();

  void DrawSingleLayer(VQ_2D_Light* layer, VQ_ParticlesObj* object, gfx::Texture* texture);
  void DrawTextureLayers(int lastIndex, VQ_2D_Light* layer, VQ_ParticlesObj* object);
  void Compose(VQ_2D_Light* layer);

  // The current frame of texture set i; null (logged once) for a set past the image links or
  // one without frames. Layers with a null texture are not drawn.
  gfx::Texture* TextureOf(int i);
  // The blend mode as Compose uses it: 0..3, anything else 0.
  int EffectiveBlendMode() const;
  // Whether the effect passes can run: an effect and a target with textures.
  bool PassesReady() const;

  std::vector<VQ_ImageFileLink> images;
  VQ_HLSLEffectFile effectLink;
  ColorAlphaParam primary;
  ColorAlphaParam secondary;
  MediaParamT<int> blendMode;
  MediaParamT<int> mirrorVertically;
  MediaParamT<int> mirrorHorizontally;
  int resourceImages = 0;
  std::vector<VQ_TextureSet> textureSets;
  VQ_Effect effect;
  ZQK_RenderTarget* renderTarget = nullptr;  // the document's
  ZQK_GuidKey key;
  VQ_ParticlesObj* renderObject = nullptr;  // not owned

 protected:
  // The library effect asked for when the link cannot be used.
  virtual int LibraryEffectId() const { return kLibraryEffectId; }

 private:
  // Draws layers 0..last straight onto the slide, each with its texture on stage 0.
  void DrawLayersFixedFunction(int lastIndex, VQ_2D_Light* layer, VQ_ParticlesObj* object,
                               gfx::Texture* single);

  // Opens a mask pass: the technique, the target as render target and view, cleared to
  // (w, w, w, 0) for white w (0 or 1), which Compose later takes out again.
  void BeginMask(gfx::Device& device, VQ_2D_Light* layer, const char* technique, float white);
  void EndMask(VQ_2D_Light* layer);

  float maskWhite_ = 0.0f;  // the clear level of the mask the last pass drew
  bool textureLogged_ = false;
};
