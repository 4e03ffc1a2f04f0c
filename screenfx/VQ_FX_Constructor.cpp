// The shader-effect base and its render object (see VQ_FX_Constructor.h).
#include "screenfx/VQ_FX_Constructor.h"

#include <cmath>

#include "base/Guid.h"
#include "gfx/effect/Effect.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/util/ValueNoise.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

constexpr int kMaskSize = 512;

ZQK_GuidKey NewMaskKey() {
  ZQK_GuidKey key;
  key.id = base::NewGuid();
  key.name.clear();
  key.flag = 1;
  return key;
}

}  // namespace

VQ_FX_Constructor::VQ_FX_Constructor() : maskKey(NewMaskKey()) {
  scale.SetScale(0.02f, 0.0f);
  scale.SetValue(50u);
  phase.SetScale(0.06283185f, 0.0f);
  phase.SetValue(0u);
}

VQ_FX_Constructor::VQ_FX_Constructor(const VQ_FX_Constructor& other)
    : VQ_ABObj_Constructor(other),
      speed(other.speed),
      mode(other.mode),
      effectLink(other.effectLink),
      scale(other.scale),
      quad(other.quad),
      extraInt(other.extraInt),
      phase(other.phase),
      maskKey(other.maskKey),
      maskTexture(other.maskTexture),
      effect(other.effect),
      grid(other.grid) {}

VQ_FX_Constructor::~VQ_FX_Constructor() = default;

void VQ_FX_Constructor::Load(const VQ_Texture& maskSlot) {
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    effect = manager->GetEffect(effectLink, FallbackEffectId());
  SetMaskTexture(maskSlot);
}

void VQ_FX_Constructor::UpdateGrid() {
  if (!grid.vertices.buffer) return;
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  const float iw = w > 0 ? 1.0f / w : 0.0f, ih = h > 0 ? 1.0f / h : 0.0f;
  auto corner = [&](const MediaParamTB<base::Vec3>& c) {
    return DX_V::PT{c.value.x, c.value.y, c.value.z, c.value.x * iw, c.value.y * ih};
  };
  grid.FillFromCorners(corner(quad.c0), corner(quad.c1), corner(quad.c2), corner(quad.c3));
}

void VQ_FX_Constructor::Update(double localTime) {
  speed.AdvanceClock(localTime);
}

void VQ_FX_Constructor::SetMaskTexture(const VQ_Texture& texture) {
  if (&texture == &maskTexture) return;
  maskTexture = texture;
}

void VQ_FX_Constructor::Reset() {
  speed.total = 0;
  speed.last = 0;
}

void VQ_FX_Constructor::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  const base::Vec3 a = quad.c0.value, b = quad.c3.value;
  rects.push_back({a.x, a.y, b.x - a.x, b.y - a.y});
}

ZQK_RenderObj* VQ_FX_Constructor::CreateRenderObject() { return new VQ_BrushObj(Clone()); }

void VQ_FX_Constructor::RenewIds() {
  maskTexture.Reset();
  maskKey = NewMaskKey();
}

float VQ_FX_Constructor::TimelineValue() const {
  const ZQK_Timing* timeline = timing.Current();
  return timeline != nullptr ? timeline->GetValue() : 1.0f;
}

float VQ_FX_Constructor::ScaleFloat() const { return scale.result != 0.0f ? scale.result : 0.02f; }

void VQ_FX_Constructor::LightSize(const VQ_2D_Light& light, float& width, float& height) {
  int w = light.GetWidth(), h = light.GetHeight();
  if (w <= 0 || h <= 0) {
    w = 800;
    h = 600;
  }
  width = static_cast<float>(w);
  height = static_cast<float>(h);
}

float VQ_FX_Constructor::Aspect(const VQ_2D_Light& light) {
  float w = 0, h = 0;
  LightSize(light, w, h);
  return w / h;
}

void VQ_FX_Constructor::SetTechniqueByMode() {
  effect->SetTechnique(mode.value == 0 ? "Main" : "MainFX");
}

void VQ_FX_Constructor::BindCommon(VQ_2D_Light& light) {
  if (!effect) return;
  const float s = ScaleFloat(), aspect = Aspect(light);
  const float values[4] = {aspect / s, 1.0f / s, s / aspect, s};
  effect->SetFloatArray("Scale", values, 4);
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", light.EffectBackground());
  SetTechniqueByMode();
}

void VQ_FX_Constructor::DrawOnScreenQuad(VQ_2D_Light& light) {
  if (!effect) return;
  SetTechniqueByMode();
  const float s = ScaleFloat(), aspect = Aspect(light);
  const float values[2] = {aspect / s, 1.0f / s};
  effect->SetFloatArray("Scale", values, 2);
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", light.EffectBackground());
  light.DrawWithEffect(light.GetScreenQuad(), effect.Get());
}

void VQ_FX_Constructor::DrawByMode(VQ_2D_Light& light) {
  if (!effect) return;
  if (mode.value == 0) {
    effect->SetTechnique("Main");
    light.DrawIndexedWithEffect(grid, effect.Get());
  } else {
    effect->SetTechnique("MainFX");
    light.DrawWithEffect(light.GetScreenQuad(), effect.Get());
  }
}

float VQ_FX_Constructor::Waveform(int kind) const {
  const double p = phase.result, t = speed.total;
  switch (kind) {
    case 2: {
      double a = t / static_cast<double>(kTwoPi) + p;
      a -= std::floor(a);
      if (a > 0.5) a = 1.0 - a;
      return static_cast<float>((a - 0.25) * 4.0);
    }
    case 3:
      return static_cast<float>(std::sin(p + std::fmod(t, 2.0 * M_PI)));
    case 4:
      return static_cast<float>(PerlinNoise1D(3, (p + t) * 50.0, 75.0, 0.5));
    default:
      return 0.0f;
  }
}

void ColorFloats(uint32_t colorref, float rgb[3]) {
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((colorref >> (8 * i)) & 0xFF) / 255.0f;
}

bool VQ_FX_Constructor::WriteFields(VQ_Archive& ar) {
  ar->Write(speed.value);
  ar->Write(static_cast<int32_t>(mode.value));
  WriteGuid(ar, maskKey.id);
  ar->Write(maskKey.name);
  ar->Write(maskKey.flag);
  WriteFileLink(ar, effectLink);
  ar->Write(scale.value);
  WriteMediaQuad(ar, quad);
  ar->Write(static_cast<int32_t>(extraInt.value));
  ar->Write(phase.value);
  return WriteABObjConstructor(ar, *this);
}

bool WriteFXConstructor(VQ_Archive& ar, VQ_FX_Constructor& object) {
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    VQ_Texture copy;
    if (object.maskTexture)
      copy = CopyTextureToManaged(object.maskTexture, kMaskSize, kMaskSize, gfx::Format::Unknown);
    manager->GetTables().targetTextures[object.maskKey] = copy;
  }
  ar->WriteRecordHead(u"VQ_FX_Constructor", VQ_FX_Constructor::kVersion);
  return object.WriteFields(ar);
}

bool VQ_FX_Constructor::Read(VQ_Archive& ar, int32_t version) {
  uint32_t u = 0;
  int32_t i = 0;
  ar->Read(u);
  speed.value = u;  // stored: the clone's copy recomputes the factor
  ar->Read(i);
  mode.value = i;
  ReadGuid(ar, maskKey.id);
  ar->Read(maskKey.name);
  ar->Read(maskKey.flag);
  ReadFileLink(ar, effectLink);
  if (version >= 2) {
    ar->Read(u);
    scale.SetValue(u);
  }
  if (version >= 3) {
    ReadMediaQuad(ar, quad);
    ar->Read(i);
    extraInt.value = i;
  }
  if (version >= 4) {
    ar->Read(u);
    phase.SetValue(u);
  } else if (phase.value != 0) {
    phase.SetValue(0u);
  }
  zqk_string baseName;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(baseName, baseVersion);
  return VQ_ABObj_Constructor::Read(ar, baseVersion);
}

bool VQ_FX_Constructor::ReadFXRecord(VQ_Archive& ar) {
  return VQ_FX_Constructor::Read(ar, ar->ReadRecordVersion());
}

// ---- the render object ----

VQ_BrushObj::VQ_BrushObj(VQ_FX_Constructor* clone) : VQ_ABObj(clone), effect_(clone) {
  VQ_Texture none;
  const VQ_Texture* mask = &none;
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    mask = &manager->GetTables().targetTextures[effect_->maskKey];
  effect_->Load(*mask);
}

void VQ_BrushObj::Draw(VQ_2D_Light* light) {
  if (light != nullptr) effect_->BindAndDraw(*light);
}

void VQ_BrushObj::Render(VQ_2D_Light* light, int* lightMapCounter) {
  if (light != nullptr && effect_->DrawsToLightMap() != 0 && effect_->mode.value != 2) {
    if (lightMapCounter != nullptr) light->SwitchLightMap(*lightMapCounter, true);
    if (!effect_->CoversTarget()) light->KeepPictureSoFar();
  }
  Draw(light);
}

int VQ_BrushObj::DrawsToLightMap() { return visible ? effect_->DrawsToLightMap() : 0; }

bool VQ_BrushObj::NeedsSceneCopy(int pass) {
  return (pass & 1) != 0 && effect_->DrawsToLightMap() != 0 && effect_->mode.value == 2;
}

void VQ_BrushObj::Update(double localTime) { effect_->Update(localTime); }
