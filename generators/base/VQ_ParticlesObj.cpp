// The generator render object and its quad layers (see VQ_ParticlesObj.h).
#include "generators/base/VQ_ParticlesObj.h"

#include <algorithm>
#include <cstring>

#include "generators/base/VQ_GenParticle.h"
#include "generators/base/VQ_ParticleGenerator.h"
#include "gfx/Log.h"

namespace {

// The quads a layer really holds: both buffers must exist and cover them.
int Capacity(const VQ_ParticlesObj::Layer& layer) {
  if (!layer.indexBuffer || !layer.vertices.buffer) return 0;
  return std::min(layer.QuadCapacity(), layer.vertices.Capacity() / 4);
}

}  // namespace

VQ_ParticlesObj::VQ_ParticlesObj(VQ_ParticleGenerator* clone)
    : VQ_ABObj(clone), generator_(clone) {
  generator_->AttachRenderObject(this);
}

VQ_ParticlesObj::~VQ_ParticlesObj() {
  for (int i = 0; i < LayerCount(); ++i) UnlockLayer(i);
}

void VQ_ParticlesObj::Draw(VQ_2D_Light* target) { generator_->Render(target, this); }

int VQ_ParticlesObj::DrawsToLightMap() { return visible ? generator_->DrawsToLightMap() : 0; }

void VQ_ParticlesObj::Update(double localTime) { generator_->Update(localTime, this); }

bool VQ_ParticlesObj::HitTest(const base::Vec2& point, int) {
  return generator_->HitTest(point.x, point.y);
}

void VQ_ParticlesObj::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  for (const LayerState& layer : layers_)
    rects.insert(rects.end(), layer.rects.begin(), layer.rects.end());
}

void VQ_ParticlesObj::SetLayerCount(int count) {
  count = std::max(count, 0);
  for (int i = count; i < LayerCount(); ++i) UnlockLayer(i);
  layers_.resize(static_cast<size_t>(count));
}

void VQ_ParticlesObj::SetQuadCount(int layer, int n) {
  if (!ValidLayer(layer)) return;
  LayerState& state = layers_[static_cast<size_t>(layer)];
  n = std::max(n, 0);
  UnlockLayer(layer);
  state.mesh->ReserveQuads(n);
  const int held = Capacity(*state.mesh);
  if (n > held) {
    if (!state.shortLogged) {
      state.shortLogged = true;
      gfx::Log(generator_->Describe() + ": layer " + std::to_string(layer) + " holds " +
               std::to_string(held) + " of " + std::to_string(n) + " quads");
    }
    n = held;
  }
  state.rects.resize(static_cast<size_t>(n));
  state.count = static_cast<unsigned>(n);
}

bool VQ_ParticlesObj::LockLayer(int layer) {
  if (!ValidLayer(layer)) return false;
  LayerState& state = layers_[static_cast<size_t>(layer)];
  if (state.locked != nullptr) return true;
  if (state.count == 0) return false;
  state.locked = state.mesh->LockQuads(0, static_cast<int>(state.count));
  return state.locked != nullptr;
}

void VQ_ParticlesObj::UnlockLayer(int layer) {
  if (!ValidLayer(layer)) return;
  LayerState& state = layers_[static_cast<size_t>(layer)];
  if (state.locked == nullptr) return;
  state.locked = nullptr;
  state.mesh->vertices.Unlock();
}

bool VQ_ParticlesObj::WriteQuad(int layer, int index, const VQ_GenQuad& quad) {
  if (!ValidLayer(layer)) return false;
  LayerState& state = layers_[static_cast<size_t>(layer)];
  if (state.locked == nullptr || index < 0 || static_cast<unsigned>(index) >= state.count)
    return false;
  std::memcpy(state.locked + 4 * static_cast<size_t>(index), quad.v, sizeof(quad.v));
  float x0 = quad.v[0].x, y0 = quad.v[0].y, x1 = x0, y1 = y0;
  for (const DX_V::PCT& v : quad.v) {
    x0 = std::min(x0, v.x);
    y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  state.rects[static_cast<size_t>(index)] = VQ_ScreenRect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

namespace {

uint32_t ParticleColor(const VQ_GenParticle& particle, float alphaFactor, uint32_t color) {
  auto byte = [color](int shift) { return static_cast<float>((color >> shift) & 0xFF); };
  return GenColor(byte(16), byte(8), byte(0), byte(24) * particle.c[kGenOpacity] * alphaFactor);
}

}  // namespace

bool VQ_ParticlesObj::WriteSquareParticle(int layer, int index, const VQ_GenParticle& particle,
                                          float size, float alphaFactor, uint32_t color) {
  VQ_GenQuad quad;
  const float side = particle.c[kGenScale] * size;
  QuadCentred(quad, particle.position.x, particle.position.y, particle.position.z, side, side);
  quad.SetColor(ParticleColor(particle, alphaFactor, color));
  return WriteQuad(layer, index, quad);
}

bool VQ_ParticlesObj::WriteRotatedParticle(int index, const VQ_GenParticle& particle,
                                           float widthFactor, float heightFactor,
                                           float alphaFactor, uint32_t color) {
  const base::Matrix turn = base::MatrixRotationZ(particle.c[kGenAngle]);
  const float scale = particle.c[kGenScale];
  const base::Vec3 u = base::Vec3TransformCoord({scale * widthFactor, 0.0f, 0.0f}, turn);
  const base::Vec3 v = base::Vec3TransformCoord({0.0f, scale * heightFactor, 0.0f}, turn);
  VQ_GenQuad quad;
  QuadFromAxes(quad, particle.position, u, v, 1.0f);
  quad.SetColor(ParticleColor(particle, alphaFactor, color));
  return WriteQuad(0, index, quad);
}

unsigned VQ_ParticlesObj::QuadCount(int layer) const {
  return ValidLayer(layer) ? layers_[static_cast<size_t>(layer)].count : 0u;
}

const std::vector<VQ_ScreenRect>& VQ_ParticlesObj::Rectangles(int layer) const {
  static const std::vector<VQ_ScreenRect> kNone;
  return ValidLayer(layer) ? layers_[static_cast<size_t>(layer)].rects : kNone;
}
