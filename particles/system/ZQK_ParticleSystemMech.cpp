// The particle-system render object, its layers and the quad colour.
#include "particles/system/ZQK_ParticleSystemMech.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"

ZQK_TexCoords BaseTexCoords(const VQ_TextureFrames* texture, const ZQK_ParticleAppearance& look) {
  const float U = texture != nullptr ? texture->factorX : 1.0f;
  const float V = texture != nullptr ? texture->factorY : 1.0f;
  float u0 = 0.0f, u1 = U, v0 = 0.0f, v1 = V;
  if (look.flipU.value != 0) std::swap(u0, u1);
  if (look.flipV.value != 0) std::swap(v0, v1);
  ZQK_TexCoords c;
  const float u[4] = {u0, u0, u1, u1}, v[4] = {v1, v0, v1, v0};
  std::copy(std::begin(u), std::end(u), c.u);
  std::copy(std::begin(v), std::end(v), c.v);
  return c;
}

void FillQuadColor(COLORREF color, DX_V::PCT* quad, float alpha) {
  const uint32_t c = FillQuadColor(color, alpha);
  for (int i = 0; i < 4; ++i) quad[i].color = c;
}

void DrawQuadMesh(const VQ_IndexedMesh<DX_V::PCT>& mesh, int quadCount, gfx::Effect* effect,
                  const char* technique) {
  gfx::Device* device = GetResourceDevice();
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (device == nullptr || context == nullptr || effect == nullptr) return;
  device->SetTransform(gfx::TransformState::View, context->view);
  device->SetTransform(gfx::TransformState::Projection, context->projection);
  context->SetWorld(mesh.world);
  effect->SetTechnique(technique);
  uint32_t passes = 0;
  if (effect->Begin(&passes, 0) != gfx::Result::Ok) return;
  for (uint32_t p = 0; p < passes; ++p) {
    effect->BeginPass(p);
    mesh.DrawQuads(*device, 0, quadCount);
    effect->EndPass();
  }
  effect->End();
}

// ---- ZQK_ParticleSystemMech ----

ZQK_ParticleSystemMech::ZQK_ParticleSystemMech(ZQK_ParticleSystemCtrl* clone)
    : VQ_ABObj(clone), system(clone) {
  system->AttachMech(this);
  system->Reset();
}

ZQK_ParticleSystemMech::~ZQK_ParticleSystemMech() {
  layers_.clear();
  system->mech = nullptr;
}

void ZQK_ParticleSystemMech::Render(VQ_2D_Light* target, int* lightMapCounter) {
  system->Render(target, lightMapCounter);
}

int ZQK_ParticleSystemMech::DrawsToLightMap() {
  return visible ? system->DrawsToLightMap() : 0;
}

void ZQK_ParticleSystemMech::Update(double localTime) { system->Update(localTime); }

void ZQK_ParticleSystemMech::SetLayerCount(int n) {
  n = std::max(n, 0);
  while (static_cast<int>(layers_.size()) > n) layers_.pop_back();
  while (static_cast<int>(layers_.size()) < n) layers_.push_back(std::make_unique<LayerState>());
}

VQ_IndexedMesh<DX_V::PCT>* ZQK_ParticleSystemMech::Layer(int i) {
  if (i < 0 || i >= LayerCount()) return nullptr;
  return &layers_[static_cast<size_t>(i)]->mesh;
}

int ZQK_ParticleSystemMech::QuadCount(int i) const {
  if (i < 0 || i >= LayerCount()) return 0;
  return layers_[static_cast<size_t>(i)]->quadCount;
}

void ZQK_ParticleSystemMech::SetQuadCount(int i, int n) {
  if (i >= 0 && i < LayerCount()) layers_[static_cast<size_t>(i)]->quadCount = std::max(n, 0);
}

ZQK_TexCoords ZQK_ParticleSystemMech::ReserveQuads(int layer, int n,
                                                   const VQ_TextureFrames* texture,
                                                   const ZQK_ParticleAppearance& look) {
  const ZQK_TexCoords coords = BaseTexCoords(texture, look);
  VQ_IndexedMesh<DX_V::PCT>* mesh = Layer(layer);
  if (mesh == nullptr) return coords;
  if (mesh->ReserveQuads(n)) FillTexCoords(layer, coords);
  SetQuadCount(layer, n);
  return coords;
}

void ZQK_ParticleSystemMech::FillTexCoords(int layer, const ZQK_TexCoords& uv) {
  VQ_IndexedMesh<DX_V::PCT>* mesh = Layer(layer);
  if (mesh == nullptr) return;
  const int quads = std::min(mesh->QuadCapacity(), mesh->vertices.Capacity() / 4);
  DX_V::PCT* v = mesh->vertices.Lock();
  if (v == nullptr) return;
  for (int q = 0; q < quads; ++q, v += 4) {
    for (int i = 0; i < 4; ++i) {
      v[i].u = uv.u[i];
      v[i].v = uv.v[i];
    }
  }
  mesh->vertices.Unlock();
}

DX_V::PCT* ZQK_ParticleSystemMech::LockLayer(int i) {
  VQ_IndexedMesh<DX_V::PCT>* mesh = Layer(i);
  return mesh != nullptr ? mesh->vertices.Lock() : nullptr;
}

DX_V::PCT* ZQK_ParticleSystemMech::LockQuads(int i, int n) {
  VQ_IndexedMesh<DX_V::PCT>* mesh = Layer(i);
  return mesh != nullptr ? mesh->LockQuads(0, n) : nullptr;
}

void ZQK_ParticleSystemMech::UnlockLayer(int i) {
  if (VQ_IndexedMesh<DX_V::PCT>* mesh = Layer(i)) mesh->vertices.Unlock();
}

void ZQK_ParticleSystemMech::DrawLayer(gfx::Effect* effect, const char* technique, int i) {
  if (const VQ_IndexedMesh<DX_V::PCT>* mesh = Layer(i))
    DrawQuadMesh(*mesh, QuadCount(i), effect, technique);
}

void ZQK_ParticleSystemMech::SetQuadColor(float factor, DX_V::PCT* quad) const {
  const ZQK_ColorList& colors = system->appearance.colors;
  const COLORREF first = colors.colors.value.empty() ? 0x00FFFFFFu : colors.colors.value.front();
  FillQuadColor(first, quad, static_cast<float>(colors.opacity.result) * factor);
}
