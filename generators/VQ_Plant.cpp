// Plant and static animation (see VQ_Plant.h).
#include "generators/VQ_Plant.h"

#include <cmath>

#include "generators/GenCommon.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "gfx/effect/Effect.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

// Reads the next record head and the single-rectangle body after it.
bool ReadSingleRectBase(VQ_Archive& ar, VQ_SingleRectGN& g) {
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return g.VQ_SingleRectGN::Read(ar, base_version);
}

// The picture of texture set 0, or null when nothing can be drawn.
gfx::Texture* PictureToDraw(VQ_SingleRectGN& g, VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  if (layer == nullptr || object == nullptr || object->LayerCount() == 0) return nullptr;
  return g.TextureOf(0);
}

}  // namespace

// ---- plant ----

VQ_Plant::VQ_Plant() {
  swayClock.SetScale(0.02f, 0.0f);
  frequency.SetScale(0.1f, 0.0f);
  waveMagnitude.SetScale(0.002f, 0.0f);
  bendMagnitude.SetScale(0.002f, 0.0f);
}

bool VQ_Plant::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_Plant", kVersion);
  ar->Write(swayClock.value);
  ar->Write(frequency.value);
  ar->Write(waveMagnitude.value);
  ar->Write(bendMagnitude.value);
  return VQ_SingleRectGN::Write(ar);
}

bool VQ_Plant::Read(VQ_Archive& ar, int32_t) {
  uint32_t sway = 0, freq = 0, wave = 0, bend = 0;
  ar->Read(sway);
  ar->Read(freq);
  ar->Read(wave);
  ar->Read(bend);
  swayClock.SetValue(sway, nullptr);
  frequency.SetValue(freq, nullptr);
  waveMagnitude.SetValue(wave, nullptr);
  bendMagnitude.SetValue(bend, nullptr);
  return ReadSingleRectBase(ar, *this);
}

void VQ_Plant::Update(double time, VQ_ParticlesObj*) { swayClock.AdvanceClock(time); }

float VQ_Plant::EffectTime() const {
  const double f = static_cast<double>(frequency.result);
  if (!(f > 0.0)) return static_cast<float>(swayClock.total);
  const double period = 6.283185307179586 / f;
  double t = std::fmod(swayClock.total, period);
  if (t < 0) t += period;
  return static_cast<float>(t);
}

void VQ_Plant::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  gfx::Texture* texture = PictureToDraw(*this, layer, object);
  if (texture == nullptr) return;
  if (gfx::Effect* fx = effect.Get()) {
    const float color[4] = {1.0f, 1.0f, 1.0f,
                            timing.timeMode.value == 1 ? TimelineValue(*this) : 1.0f};
    fx->SetTechnique("Main");
    fx->SetTexture("Texture", texture);
    fx->SetFloat("Time", EffectTime());
    fx->SetFloat("Frequency", frequency.result);
    fx->SetFloat("WMagnitude", waveMagnitude.result);
    fx->SetFloat("BMagnitude", bendMagnitude.result);
    fx->SetFloatArray("color", color, 4);
  }
  DrawLayerZero(*this, layer, object, texture);
}

// ---- static animation ----

VQ_StaticAnimation::VQ_StaticAnimation() {
  frameClock.SetScale(0.01f, 0.0f);
  effectLink = VQ_HLSLEffectFile(kStaticEffectId, kLibraryFileName);
}

bool VQ_StaticAnimation::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StaticAnimation", kVersion);
  ar->Write(frameClock.value);
  ar->Write(static_cast<int32_t>(reverse.value));
  return VQ_SingleRectGN::Write(ar);
}

bool VQ_StaticAnimation::Read(VQ_Archive& ar, int32_t) {
  uint32_t clock = 0;
  int32_t backwards = 0;
  ar->Read(clock);
  ar->Read(backwards);
  frameClock.SetValue(clock, nullptr);
  reverse.value = backwards;
  return ReadSingleRectBase(ar, *this);
}

void VQ_StaticAnimation::Update(double time, VQ_ParticlesObj*) {
  frameClock.AdvanceClock(time);
  if (textureSets.empty()) return;
  VQ_TextureSet& set = textureSets.front();
  if (reverse.value != 0)
    set.StepBackward(frameClock.total);
  else
    set.UpdateFrame(frameClock.total);
}

void VQ_StaticAnimation::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  gfx::Texture* texture = PictureToDraw(*this, layer, object);
  if (texture == nullptr) return;
  if (gfx::Effect* fx = effect.Get()) {
    const uint32_t c = primary.color.value;
    const float color[4] = {static_cast<float>(c & 0xFFu) / 255.0f,
                            static_cast<float>((c >> 8) & 0xFFu) / 255.0f,
                            static_cast<float>((c >> 16) & 0xFFu) / 255.0f,
                            TimelineValue(*this) * static_cast<float>(primary.alpha.result) /
                                255.0f};
    fx->SetTechnique("Blend_Normal");
    fx->SetTexture("Texture", texture);
    fx->SetFloatArray("Color", color, 4);
  }
  DrawLayerZero(*this, layer, object, texture);
}
