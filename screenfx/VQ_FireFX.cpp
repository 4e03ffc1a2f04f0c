// Fire (see VQ_FireFX.h).
#include "screenfx/VQ_FireFX.h"

#include <cmath>

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

// Saves the device's clip-plane switch and puts it back when it goes, whatever the effect's
// passes set in between.
class ClipPlanesKept {
 public:
  ClipPlanesKept() : device_(GetResourceDevice()) {
    if (device_ != nullptr) device_->GetRenderState(gfx::RenderState::ClipPlaneEnable, &saved_);
  }
  ~ClipPlanesKept() {
    if (device_ != nullptr) device_->SetRenderState(gfx::RenderState::ClipPlaneEnable, saved_);
  }
  ClipPlanesKept(const ClipPlanesKept&) = delete;
  ClipPlanesKept& operator=(const ClipPlanesKept&) = delete;

 private:
  gfx::Device* device_;
  uint32_t saved_ = 0;
};

VQ_Texture CurrentFrameOf(const VQ_ImageFileLink& link) {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  return manager != nullptr ? VQ_Texture(manager->GetTextures(link).CurrentFrame()) : VQ_Texture();
}

float Scroll(double t, double rate) { return static_cast<float>(std::fmod(t * rate, 1.0)); }

}  // namespace

VQ_FireFX::VQ_FireFX() {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50u);
  density.SetScale(0.01f, -1.0f);
  density.SetValue(100u);
  brightness.SetScale(0.02f, 0.0f);
  brightness.SetValue(15u);
  textureWidth.SetScale(0.01f, 0.0f);
  textureWidth.SetValue(100u);
}

void VQ_FireFX::Load(const VQ_Texture& maskSlot) {
  VQ_FX_Constructor::Load(maskSlot);
  patternTexture = CurrentFrameOf(pattern);
  noiseTexture = CurrentFrameOf(noise);
  grid.SetGrid(8, 8);
  UpdateGrid();
}

void VQ_FireFX::UpdateGrid() {
  const float width = textureWidth.result != 0.0f ? textureWidth.result : 0.01f;
  const float u = 1.0f / width;
  auto corner = [](const MediaParamTB<base::Vec3>& c, float cu, float cv) {
    return DX_V::PT{c.value.x, c.value.y, c.value.z, cu, cv};
  };
  grid.FillFromCorners(corner(quad.c0, 0, 0), corner(quad.c1, 0, 1), corner(quad.c2, u, 0),
                       corner(quad.c3, u, 1));
}

void VQ_FireFX::BindShared(const VQ_Frame& geometry) {
  if (!effect) return;
  if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) {
    base::Matrix world;
    context->ComposeWorld(world, geometry.world);
    effect->SetMatrix("WorldViewProj", world * context->view * context->projection);
    effect->SetMatrix("ViewProj", context->localView * context->projection);
  }
  effect->SetTexture("Noise", noiseTexture.Get());
  effect->SetTexture("Pattern", patternTexture.Get());
  const double t = EffectTime();
  const float c11[2] = {0.0f, Scroll(t, 1.3)}, c12[2] = {0.0f, Scroll(t, 2.1)},
              c13[2] = {0.0f, Scroll(t, 2.3)};
  effect->SetFloatArray("c11", c11, 2);
  effect->SetFloatArray("c12", c12, 2);
  effect->SetFloatArray("c13", c13, 2);
}

void VQ_FireFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  ClipPlanesKept clip;
  BindShared(grid);
  auto channels = [](COLORREF c, float out[3]) {
    out[0] = static_cast<float>(c & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  };
  float k1[3], k2[3];
  channels(baseColor.value, k1);
  channels(tipColor.value, k2);
  for (int i = 0; i < 3; ++i) k2[i] -= k1[i];
  effect->SetFloatArray("ColorK1", k1, 3);
  effect->SetFloatArray("ColorK2", k2, 3);
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  const bool sized = frame.width > 0 && frame.height > 0;
  const float w = sized ? static_cast<float>(frame.width) : 800.0f;
  const float h = sized ? static_cast<float>(frame.height) : 600.0f;
  const float factor[2] = {1.0f / w, 1.0f / h};
  effect->SetFloatArray("bg_scale_factor", factor, 2);
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", light.EffectBackground());
  const float v = TimelineValue();
  effect->SetFloat("Brightness", v * v * brightness.result);
  effect->SetFloat("Density", v * (density.result + 1.0f) - 1.0f);
  effect->SetTechnique("Main");
  light.DrawIndexedWithEffect(grid, effect.Get());
}

void VQ_FireFX::DrawAsEffect(VQ_2D_Light& light, const VQ_SimpleMesh<DX_V::PT>& geometry) {
  if (!effect) return;
  ClipPlanesKept clip;
  BindShared(geometry);
  effect->SetTechnique("AsEffect");
  light.DrawWithEffect(geometry, effect.Get());
}

bool VQ_FireFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FireFX", kVersion);
  ar->Write(static_cast<int32_t>(tipColor.value));
  ar->Write(static_cast<int32_t>(baseColor.value));
  ar->Write(static_cast<int32_t>(extraValue.value));
  WriteImageLink(ar, pattern);
  WriteImageLink(ar, noise);
  ar->Write(density.value);
  ar->Write(brightness.value);
  ar->Write(textureWidth.value);
  return WriteFXConstructor(ar, *this);
}

bool VQ_FireFX::Read(VQ_Archive& ar, int32_t version) {
  if (version >= 2) {
    if (version == 2) ReadMediaQuad(ar, quad);
    int32_t i = 0;
    ar->Read(i);
    tipColor.value = static_cast<COLORREF>(i);
    ar->Read(i);
    baseColor.value = static_cast<COLORREF>(i);
    ar->Read(i);
    extraValue.value = i;
    ReadFileLink(ar, pattern);
    ReadFileLink(ar, noise);
    if (version == 2) {
      ar->Read(i);
      extraInt.value = i;
    }
    uint32_t u = 0;
    ar->Read(u);
    density.SetValue(u);
    ar->Read(u);
    brightness.SetValue(u);
    ar->Read(u);
    textureWidth.SetValue(u);
  }
  return ReadFXRecord(ar);
}
