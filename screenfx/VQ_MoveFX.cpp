// Move and waterfall (see VQ_MoveFX.h).
#include "screenfx/VQ_MoveFX.h"

#include <algorithm>
#include <cmath>

#include "gfx/Log.h"
#include "gfx/effect/Effect.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

// ---- move ----

VQ_MoveFX::VQ_MoveFX() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50u);
  amplitude.SetScale(0.0002f, 0.0f);
  amplitude.SetValue(50u);
  backward.SetScale(0.0002f, 0.0f);
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  timing.flags |= 1;
}

void VQ_MoveFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const float a = amplitude.result;
  const float d = MixAmplitudes(*this, moveMode.value, a, backward.result, a, -a);
  const float v = FadeValue(*this);
  offset[0] = -(directionVector.x * d) * v;
  offset[1] = -(directionVector.y * d) * v;
}

void VQ_MoveFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  effect->SetFloatArray("Direction", offset, 2);
  DrawOnScreenQuad(light);
}

bool VQ_MoveFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_MoveFX", kVersion);
  ar->Write(static_cast<int32_t>(moveMode.value));
  ar->Write(backward.value);
  return WriteDirectionBased(ar, *this);
}

bool VQ_MoveFX::Read(VQ_Archive& ar, int32_t version) {
  int32_t i = 0;
  ar->Read(i);
  moveMode.value = i;
  if (version >= 2) {
    uint32_t u = 0;
    ar->Read(u);
    backward.SetValue(u);
  }
  ReadDirectionRecord(ar);
  if (version < 2) backward = amplitude;  // value, scale and offset, observers told
  if (version < 3) moveMode.Assign(static_cast<int>(static_cast<uint32_t>(moveMode.value) + 3u));
  return true;
}

// ---- waterfall ----

VQ_WaterfallFX::VQ_WaterfallFX() {
  speed.SetScale(0.02f, 0.0f);
  amplitude.SetScale(0.004f, 0.0f);
  peak.SetScale(-0.01f, 1.0f);
  noiseAmplitude.SetScale(0.0001f, 0.0f);
  spare.SetScale(1.0f, 0.0f);
  threshold.SetScale(-0.001f, 1.0f);
}

void VQ_WaterfallFX::Load(const VQ_Texture& maskSlot) {
  unsigned count = layerCount.value;
  if (count > kMaxLayers) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      gfx::Log("waterfall: " + std::to_string(count) + " layers stored, drawing " +
               std::to_string(kMaxLayers));
    }
    count = kMaxLayers;
  }
  layers.resize(count);
  noiseTexture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    noiseTexture = VQ_Texture(manager->GetTextures(noiseMap).CurrentFrame());
  VQ_FX_Constructor::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
}

void VQ_WaterfallFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const double t = EffectTime();
  const double a = amplitude.result, p = peak.result;
  const double dx = directionVector.x, dy = directionVector.y;
  const size_t n = layers.size();
  double d = t;
  for (Layer& layer : layers) {
    const double f = d - std::trunc(d);
    layer.shiftX = static_cast<float>(-(dx * f * a));
    layer.shiftY = static_cast<float>(-(dy * f * a));
    layer.transluency = static_cast<float>((1.0 - std::fabs(2.0 * f - 1.0)) * p);
    d += 1.0 / static_cast<double>(n);
  }
  // A texture scroll: bound modulo 1 (the noise sampler wraps).
  const double drift = 0.1 * t / ScaleFloat();
  noiseShift[0] = static_cast<float>(std::fmod(-(dx * drift), 1.0));
  noiseShift[1] = static_cast<float>(std::fmod(-(dy * drift), 1.0));
}

void VQ_WaterfallFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", light.EffectBackground());
  if (offSwitch.value != 0) return;
  if (noiseAmplitude.value > 0) DrawNoise(light);
  if (!layers.empty()) DrawColorWaves(light);
}

void VQ_WaterfallFX::DrawNoise(VQ_2D_Light& light) {
  effect->SetTexture("NoiseMap", noiseTexture.Get());
  effect->SetTechnique("Noise");
  effect->SetFloatArray("noise_shift", noiseShift, 2);
  const float s = ScaleFloat();
  const float bumpScale[2] = {Aspect(light) / s, 1.0f / s};
  effect->SetFloatArray("bump_scale", bumpScale, 2);
  effect->SetFloat("noise_amplitude", noiseAmplitude.result);
  light.DrawIndexedWithEffect(grid, effect.Get());
}

void VQ_WaterfallFX::DrawColorWaves(VQ_2D_Light& light) {
  effect->SetTechnique("ColorWaves");
  const COLORREF rgb = baseColor.value;
  const float color[3] = {static_cast<float>(rgb & 0xFF) / 255.0f,
                          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((rgb >> 16) & 0xFF) / 255.0f};
  effect->SetFloatArray("base_color", color, 3);
  effect->SetFloat("treshold", threshold.result);
  for (const Layer& layer : layers) {
    const float shift[2] = {layer.shiftX, layer.shiftY};
    effect->SetFloatArray("shift", shift, 2);
    effect->SetFloat("transluency", layer.transluency);
    light.DrawIndexedWithEffect(grid, effect.Get());
  }
}

bool VQ_WaterfallFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_WaterfallFX", 1);
  ar->Write(peak.value);
  ar->Write(layerCount.value);
  ar->Write(noiseAmplitude.value);
  ar->Write(spare.value);
  ar->Write(threshold.value);
  WriteImageLink(ar, noiseMap);
  ar->Write(static_cast<int32_t>(baseColor.value));
  ar->Write(static_cast<int32_t>(offSwitch.value));
  return WriteDirectionBased(ar, *this);
}

bool VQ_WaterfallFX::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  ar->Read(u);
  peak.SetValue(u);
  ar->Read(u);
  layerCount.value = u;
  ar->Read(u);
  noiseAmplitude.SetValue(u);
  ar->Read(u);
  spare.SetValue(u);
  ar->Read(u);
  threshold.SetValue(u);
  ReadFileLink(ar, noiseMap);
  int32_t i = 0;
  ar->Read(i);
  baseColor.value = static_cast<COLORREF>(i);
  ar->Read(i);
  offSwitch.value = i;
  ReadDirectionRecord(ar);
  return true;
}
