// The textured generator base: its record, attachment and the three passes (see
// VQ_TexParticleGenerator.h).
#include "generators/base/VQ_TexParticleGenerator.h"

#include "base/Guid.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "gfx/Device.h"
#include "gfx/Log.h"
#include "gfx/effect/Effect.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/ZQK_RenderTarget.h"
#include "screenfx/VQ_2D_Light.h"

VQ_TexParticleGenerator::VQ_TexParticleGenerator() { key.id = base::NewGuid(); }

VQ_TexParticleGenerator::VQ_TexParticleGenerator(const VQ_TexParticleGenerator& other)
    : VQ_ParticleGenerator(other),
      images(other.images),
      effectLink(other.effectLink),
      primary(other.primary),
      secondary(other.secondary),
      blendMode(other.blendMode),
      mirrorVertically(other.mirrorVertically),
      mirrorHorizontally(other.mirrorHorizontally),
      resourceImages(other.resourceImages),
      textureSets(other.textureSets),
      effect(other.effect),
      renderTarget(other.renderTarget),
      key(other.key),
      renderObject(other.renderObject) {}

VQ_TexParticleGenerator::~VQ_TexParticleGenerator() = default;

bool VQ_TexParticleGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_TexParticleGenerator", kVersion);
  WriteImageLinks(ar, images);
  WriteFileLink(ar, effectLink);
  WriteColorAlpha(ar, primary);
  WriteColorAlpha(ar, secondary);
  ar->Write(static_cast<int32_t>(blendMode.value));
  ar->Write(static_cast<int32_t>(mirrorVertically.value));
  ar->Write(static_cast<int32_t>(mirrorHorizontally.value));
  ar->Write(static_cast<int32_t>(resourceImages));
  return VQ_ParticleGenerator::Write(ar);
}

bool VQ_TexParticleGenerator::Read(VQ_Archive& ar, int32_t version) {
  images.clear();
  ReadImageLinks(ar, images);
  ReadFileLink(ar, effectLink);
  ReadColorAlpha(ar, primary);
  ReadColorAlpha(ar, secondary);
  int32_t mode = 0, mirror_v = 0, mirror_h = 0, resources = 0;
  ar->Read(mode);
  if (version >= 2) {
    ar->Read(mirror_v);
    ar->Read(mirror_h);
  }
  if (version >= 3) ar->Read(resources);
  blendMode.value = mode;
  mirrorVertically.value = mirror_v;
  mirrorHorizontally.value = mirror_h;
  resourceImages = resources;
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ParticleGenerator::Read(ar, base_version);
}

VQ_PreviewImage VQ_TexParticleGenerator::GetPreviewImage(VQ_PreviewImage& out, bool) {
  out = VQ_PreviewImage{};
  if (!images.empty()) out = VQ_PreviewImage{&images.front(), resourceImages, false, 1.0f};
  return out;
}

void VQ_TexParticleGenerator::AttachRenderObject(VQ_ParticlesObj* object) {
  renderObject = object;
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  textureSets = resourceImages != 0 ? manager->GetResourceTextureSets(images)
                                    : manager->GetTextureSets(images);
  effect = manager->GetEffect(effectLink, LibraryEffectId());
}

int VQ_TexParticleGenerator::EffectiveBlendMode() const {
  const int mode = blendMode.value;
  return mode >= 0 && mode <= 3 ? mode : 0;
}

int VQ_TexParticleGenerator::DrawsToLightMap() {
  const int mode = EffectiveBlendMode();
  return mode == 1 || mode == 2 ? 1 : 0;
}

void VQ_TexParticleGenerator::CreateRenderTarget() {
  const gfx::SurfaceDesc desc = GetBackBufferDesc();
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  renderTarget = manager != nullptr ? manager->GetRenderTarget(key) : nullptr;
  if (renderTarget != nullptr)
    renderTarget->Create(static_cast<int>(desc.width), static_cast<int>(desc.height));
}

gfx::Texture* VQ_TexParticleGenerator::TextureOf(int i) {
  gfx::Texture* texture = nullptr;
  if (i >= 0 && static_cast<size_t>(i) < textureSets.size())
    texture = textureSets[static_cast<size_t>(i)].CurrentFrame();
  if (texture == nullptr && !textureLogged_) {
    textureLogged_ = true;
    gfx::Log(Describe() + ": no picture for texture set " + std::to_string(i) + " (" +
             std::to_string(textureSets.size()) + " sets); its layer is not drawn");
  }
  return texture;
}

bool VQ_TexParticleGenerator::PassesReady() const {
  return effect && renderTarget != nullptr && renderTarget->current;
}

void VQ_TexParticleGenerator::DrawLayersFixedFunction(int lastIndex, VQ_2D_Light* layer,
                                                      VQ_ParticlesObj* object,
                                                      gfx::Texture* single) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  for (int i = 0; i <= lastIndex && i < object->LayerCount(); ++i) {
    gfx::Texture* texture = single != nullptr ? single : TextureOf(i);
    if (texture == nullptr) continue;
    device->SetTexture(0, texture);
    layer->DrawQuadRangeWithEffect(object->GetLayer(i), nullptr, 0,
                                   static_cast<int>(object->QuadCount(i)));
  }
}

void VQ_TexParticleGenerator::BeginMask(gfx::Device& device, VQ_2D_Light* layer,
                                        const char* technique, float white) {
  effect->SetTechnique(technique);
  renderTarget->BeginRender(*renderTarget);
  layer->BeginTarget(renderTarget->width, renderTarget->height, 3);
  const uint32_t level = white != 0.0f ? 0x00FFFFFFu : 0x00000000u;
  device.Clear(0, nullptr, gfx::kClearTarget, level, 1.0f, 0);
  maskWhite_ = white;
}

void VQ_TexParticleGenerator::EndMask(VQ_2D_Light* layer) {
  renderTarget->EndRender();
  layer->EndTarget();
}

void VQ_TexParticleGenerator::DrawSingleLayer(VQ_2D_Light* layer, VQ_ParticlesObj* object,
                                              gfx::Texture* texture) {
  gfx::Device* device = GetResourceDevice();
  if (layer == nullptr || object == nullptr || object->LayerCount() == 0 || texture == nullptr ||
      device == nullptr)
    return;
  if (!PassesReady()) {
    DrawLayersFixedFunction(0, layer, object, texture);
    return;
  }
  BeginMask(*device, layer, "BlendMask", 0.0f);
  effect->SetTexture("Texture1", texture);
  layer->DrawQuadRangeWithEffect(object->GetLayer(0), effect.Get(), 0,
                                 static_cast<int>(object->QuadCount(0)));
  EndMask(layer);
  Compose(layer);
}

void VQ_TexParticleGenerator::DrawTextureLayers(int lastIndex, VQ_2D_Light* layer,
                                                VQ_ParticlesObj* object) {
  gfx::Device* device = GetResourceDevice();
  if (layer == nullptr || object == nullptr || device == nullptr) return;
  if (!PassesReady()) {
    DrawLayersFixedFunction(lastIndex, layer, object, nullptr);
    return;
  }
  BeginMask(*device, layer, "JoinMask", 1.0f);
  for (int i = 0; i <= lastIndex && i < object->LayerCount(); ++i) {
    gfx::Texture* texture = TextureOf(i);
    if (texture == nullptr) continue;
    effect->SetTexture("Texture1", texture);
    layer->DrawQuadRangeWithEffect(object->GetLayer(i), effect.Get(), 0,
                                   static_cast<int>(object->QuadCount(i)));
  }
  EndMask(layer);
}

void VQ_TexParticleGenerator::Compose(VQ_2D_Light* layer) {
  if (layer == nullptr || !PassesReady()) return;
  gfx::Texture* target = renderTarget->current.Get();
  VQ_Texture* picture = layer->GetTargetTextureSlot();
  gfx::Texture* below = picture != nullptr ? picture->Get() : nullptr;
  switch (EffectiveBlendMode()) {
    case 1:
      effect->SetTechnique("Blend_ScreenTex");
      effect->SetTexture("Texture1", below);
      effect->SetTexture("Texture2", target);
      break;
    case 2:
      effect->SetTechnique("Blend_ColorDodgeTex");
      effect->SetTexture("Texture1", below);
      effect->SetTexture("Texture2", target);
      break;
    case 3:
      effect->SetTechnique("Blend_SumTex");
      effect->SetTexture("Texture1", target);
      break;
    default:
      effect->SetTechnique("CommonTex");
      effect->SetTexture("Texture1", target);
      break;
  }
  effect->SetFloat("MaskWhite", maskWhite_);
  layer->DrawWithEffect(layer->GetScreenQuad(), effect.Get());
}
