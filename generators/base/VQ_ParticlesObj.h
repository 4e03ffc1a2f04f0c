// The render object of every sprite generator. It owns the generator clone that does the work
// and the quad layers the clone fills: per layer an indexed quad batch, the screen rectangle of
// every quad written (the area the object covers) and the number of quads in use. Every frame
// the clone sizes a layer (SetQuadCount), locks it, writes one quad per particle and unlocks
// it; its Render then draws the quads in use through the generator passes.
//
// Layers grow to max(n, 2 x capacity, 64) quads and never shrink. A layer whose buffers could
// not be made (fully or at all) holds what it got: the quad count and the rectangles are cut
// to that capacity (logged once) and writes past the count are refused. Only the quads in use
// are locked, so only they reach the device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "generators/base/GenQuads.h"
#include "host/render/VQ_Mesh.h"
#include "scene/objects/VQ_ABObj.h"

class VQ_ParticleGenerator;
struct VQ_GenParticle;

class VQ_ParticlesObj : public VQ_ABObj {
 public:
  using Layer = VQ_IndexedMesh<DX_V::PCT>;

  // Takes over the clone and attaches it (textures, effect, target and layer sizes).
  explicit VQ_ParticlesObj(VQ_ParticleGenerator* clone);
  // A copy would share the clone and delete it twice.
  VQ_ParticlesObj(const VQ_ParticlesObj&) = delete;
  VQ_ParticlesObj& operator=(const VQ_ParticlesObj&) = delete;
  ~VQ_ParticlesObj() override;

  void Draw(VQ_2D_Light* target) override;
  // 0 while invisible, else the generator's answer.
  int DrawsToLightMap() override;
  void Update(double localTime) override;
  bool HitTest(const base::Vec2& point, int unused) override;
  // The rectangles of layer 0, then layer 1, and so on, each in quad order.
  void CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;

  // Makes the object hold `count` layers (new ones empty; extra ones removed).
  void SetLayerCount(int count);
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  // Grows layer `layer` for n quads when it holds fewer, then sets its count and rectangles to
  // n, cut to what the layer holds. Nothing for a missing layer.
  void SetQuadCount(int layer, int n);
  // Locks the layer's quads in use for writing; false for a missing layer, one without a
  // buffer or without quads in use.
  bool LockLayer(int layer);
  void UnlockLayer(int layer);
  // Copies the quad into the locked layer at `index` and stores its rectangle; false (nothing
  // written) when the layer is not locked or the index is not below its quad count.
  bool WriteQuad(int layer, int index, const VQ_GenQuad& quad);
  // A square of side scale x size centred on the particle, coloured with the colour's RGB and
  // alpha = colour alpha x opacity x alpha factor / 255.
  bool WriteSquareParticle(int layer, int index, const VQ_GenParticle& particle, float size,
                           float alphaFactor, uint32_t color);
  // Layer 0: axes (scale x width factor, 0) and (0, scale x height factor) turned by the
  // particle's angle, coloured as WriteSquareParticle.
  bool WriteRotatedParticle(int index, const VQ_GenParticle& particle, float widthFactor,
                            float heightFactor, float alphaFactor, uint32_t color);

  const Layer& GetLayer(int layer) const { return *layers_[static_cast<size_t>(layer)].mesh; }
  Layer& GetLayer(int layer) { return *layers_[static_cast<size_t>(layer)].mesh; }
  unsigned QuadCount(int layer) const;
  const std::vector<VQ_ScreenRect>& Rectangles(int layer) const;
  VQ_ParticleGenerator* Generator() const { return generator_; }

 private:
  struct LayerState {
    std::unique_ptr<Layer> mesh = std::make_unique<Layer>();
    std::vector<VQ_ScreenRect> rects;
    unsigned count = 0;
    DX_V::PCT* locked = nullptr;  // the first vertex of the quads in use, while locked
    bool shortLogged = false;
  };

  bool ValidLayer(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size();
  }

  std::vector<LayerState> layers_;
  VQ_ParticleGenerator* generator_;  // the clone, owned by the VQ_ABObj part
};
