// The two-mask pass (see MaskPass.h).
#include "generators/MaskPass.h"

#include "generators/base/VQ_ParticlesObj.h"
#include "generators/base/VQ_TexParticleGenerator.h"
#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/ZQK_RenderTarget.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

void DrawLayers(VQ_TexParticleGenerator& generator, VQ_2D_Light* light, VQ_ParticlesObj* object,
                std::initializer_list<MaskLayer> layers, gfx::Effect* effect) {
  gfx::Device* device = GetResourceDevice();
  for (const MaskLayer& m : layers) {
    if (m.layer >= object->LayerCount()) continue;
    gfx::Texture* texture = generator.TextureOf(m.textureSet);
    if (texture == nullptr) continue;
    if (effect != nullptr)
      effect->SetTexture("Texture1", texture);
    else
      device->SetTexture(0, texture);
    light->DrawQuadRangeWithEffect(object->GetLayer(m.layer), effect, 0,
                                   static_cast<int>(object->QuadCount(m.layer)));
  }
}

}  // namespace

void DrawTwoMasks(VQ_TexParticleGenerator& generator, VQ_2D_Light* light,
                  VQ_ParticlesObj* object, std::initializer_list<MaskLayer> first,
                  std::initializer_list<MaskLayer> glows) {
  gfx::Device* device = GetResourceDevice();
  if (light == nullptr || object == nullptr || device == nullptr) return;
  if (!generator.PassesReady()) {
    DrawLayers(generator, light, object, glows, nullptr);
    DrawLayers(generator, light, object, first, nullptr);
    return;
  }
  gfx::Effect* effect = generator.effect.Get();
  ZQK_RenderTarget& target = *generator.renderTarget;
  effect->SetTechnique("BlendMask_Max");
  target.BeginRender(target);
  light->BeginTarget(target.width, target.height, 3);
  device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
  DrawLayers(generator, light, object, first, effect);
  const VQ_Texture masks = target.current;
  target.SetCurrent((target.index + 1) % 2);
  device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
  DrawLayers(generator, light, object, glows, effect);
  target.EndRender();
  light->EndTarget();

  VQ_Texture* picture = light->GetTargetTextureSlot();
  effect->SetTechnique("Main");
  effect->SetTexture("Texture1", picture != nullptr ? picture->Get() : nullptr);
  effect->SetTexture("Texture2", target.current.Get());
  effect->SetTexture("Texture3", masks.Get());
  light->DrawWithEffect(light->GetScreenQuad(), effect);
}
