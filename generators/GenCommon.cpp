// Shared pieces of the concrete generators (see GenCommon.h).
#include "generators/GenCommon.h"

#include <cmath>
#include <memory>

#include "base/Random.h"
#include "generators/base/GenQuads.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "generators/base/VQ_ParticleGenerator.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "generators/base/VQ_TexParticleGenerator.h"
#include "gfx/Device.h"
#include "scene/objects/VQ_DocumentContext.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/objects/ZQK_RenderObjData.h"
#include "scene/resources/ResourceDevice.h"
#include "screenfx/VQ_2D_Light.h"

float RandUnit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

bool LockLayers(VQ_ParticlesObj& object, std::initializer_list<int> layers) {
  for (int layer : layers) {
    if (object.LockLayer(layer)) continue;
    UnlockLayers(object, layers);
    return false;
  }
  return true;
}

void UnlockLayers(VQ_ParticlesObj& object, std::initializer_list<int> layers) {
  for (int layer : layers) object.UnlockLayer(layer);
}

float TimelineValue(const ZQK_RenderObjData& object) {
  const ZQK_Timing* timeline = object.timing.Current();
  return timeline != nullptr ? timeline->GetValue() : 1.0f;
}

int TimelineState(const ZQK_RenderObjData& object) {
  const ZQK_Timing* timeline = object.timing.Current();
  return timeline != nullptr ? timeline->GetState() : ZQK_Timing::kOn;
}

int TimelineType(const ZQK_RenderObjData& object) { return object.timing.TypeIndex(); }

uint32_t GenColorOf(const ColorAlphaParam& color, float alphaFactor) {
  return GenVertexColor(color.color.value, static_cast<float>(color.alpha.result) * alphaFactor);
}

void SpawnAdopted(VQ_ParticleGenerator& generator) {
  VQ_DocumentContext* context = VQ_DocumentContext::Current();
  if (context == nullptr) return;
  context->Adopt(std::unique_ptr<ZQK_RenderObj>(generator.CreateRenderObject()));
}

void DrawLayerZero(VQ_TexParticleGenerator& generator, VQ_2D_Light* layer,
                   VQ_ParticlesObj* object, gfx::Texture* texture) {
  gfx::Device* device = GetResourceDevice();
  if (layer == nullptr || object == nullptr || device == nullptr || texture == nullptr ||
      object->LayerCount() == 0)
    return;
  device->SetTexture(0, texture);
  layer->DrawQuadRangeWithEffect(object->GetLayer(0), generator.effect.Get(), 0,
                                 static_cast<int>(object->QuadCount(0)));
}

double WrapTurn(double total) {
  constexpr double kTurn = 6.283185307179586;
  double wrapped = std::fmod(total, kTurn);
  if (wrapped < 0) wrapped += kTurn;
  return wrapped;
}
