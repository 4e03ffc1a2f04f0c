// The cloud effect (see VQ_CloudFX.h).
#include "screenfx/VQ_CloudFX.h"

#include "gfx/Log.h"
#include "gfx/effect/Effect.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_CentralFX.h"

namespace {

void ReadScaled(VQ_Archive& ar, UINTSclaleTo<float>& param) {
  uint32_t u = 0;
  ar->Read(u);
  param.SetValue(u);
}

}  // namespace

VQ_CloudParams::VQ_CloudParams() {
  transformScale.SetScale(0.02f, 1.0f);
  transformHeight.SetScale(0.25f, 0.0f);
  textureShift.SetScale(0.01f, 0.0f);
  spare1.SetScale(0.1f, 1.0f);
  spare2.SetScale(0.01f, 0.0f);
}

void VQ_CloudParams::Bind(gfx::Effect& effect) const {
  // k = value * 0.02 + 1 is at least 1 for every stored value.
  const float k = transformScale.result, h = transformHeight.result, e = textureShift.result;
  const bool flipped = flip.value != 0;
  effect.SetFloat("PX_Transform", (k - 1.0f) / k);
  effect.SetFloat("PY_TransformH", h / k + 1.0f);
  effect.SetFloat("PY_TransformZ", h);
  const float shift[4] = {1.0f, flipped ? -1.0f : 1.0f, -e, flipped ? 1.0f : 0.0f};
  effect.SetFloatArray("tex_shift", shift, 4);
}

void VQ_CloudParams::Write(VQ_Archive& ar) const {
  ar->Write(transformScale.value);
  ar->Write(transformHeight.value);
  ar->Write(textureShift.value);
  ar->Write(static_cast<int32_t>(flip.value));
  ar->Write(spare1.value);
  ar->Write(spare2.value);
}

void VQ_CloudParams::Read(VQ_Archive& ar) {
  ReadScaled(ar, transformScale);
  ReadScaled(ar, transformHeight);
  ReadScaled(ar, textureShift);
  int32_t i = 0;
  ar->Read(i);
  flip.value = i;
  ReadScaled(ar, spare1);
  ReadScaled(ar, spare2);
}

VQ_CloudFX::VQ_CloudFX() {
  scale.SetScale(0.008f, 0.0f);
  speed.SetScale(0.001f, 0.0f);
  threshold.SetScale(0.02f, 1.0f);
  density.SetScale(0.02f, 0.0f);
}

void VQ_CloudFX::Load(const VQ_Texture& maskSlot) {
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    cloudFrames = manager->GetTextures(cloudImage);
  else
    cloudFrames = VQ_TextureSet();
  VQ_FX_Constructor::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
}

void VQ_CloudFX::UpdateGrid() {
  float w = 0, h = 0;
  SceneFrameSize(w, h);
  const base::Vec3 c0 = quad.c0.value, c1 = quad.c1.value, c2 = quad.c2.value,
                   c3 = quad.c3.value;
  maskTexShift[0] = (c2.x - c0.x) / w;
  maskTexShift[1] = c0.x / w;
  maskTexShift[2] = (c3.y - c2.y) / h;
  maskTexShift[3] = c0.y / h;
  if (!grid.vertices.buffer) return;
  grid.FillFromCorners(DX_V::PT{c0.x, c0.y, c0.z, 0, 0}, DX_V::PT{c1.x, c1.y, c1.z, 0, 1},
                       DX_V::PT{c2.x, c2.y, c2.z, 1, 0}, DX_V::PT{c3.x, c3.y, c3.z, 1, 1});
}

void VQ_CloudFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  gfx::Texture* frame = cloudFrames.CurrentFrame();
  if (frame == nullptr) {
    // No cloud frame: nothing to draw, as without an effect.
    static bool logged = false;
    if (!logged) {
      logged = true;
      gfx::Log("cloud: the cloud image gave no frame, nothing drawn");
    }
    return;
  }
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", frame);
  const float s = ScaleFloat();
  const float scaleValues[2] = {Aspect(light) / s, 1.0f / s};
  effect->SetFloatArray("Scale", scaleValues, 2);
  effect->SetFloat("Threshold", threshold.result);
  effect->SetFloat("Density", density.result);
  float rgb[3];
  ColorFloats(color1.value, rgb);
  effect->SetFloatArray("ColorK1", rgb, 3);
  ColorFloats(color2.value, rgb);
  effect->SetFloatArray("ColorK2", rgb, 3);
  // A texture scroll under WRAP: reduced by 1024 (exact at the small values) before it
  // becomes a float.
  const double t = EffectTime();
  const float velocity[2] = {WrapSigned(-(directionVector.x * t), 1024.0),
                             WrapSigned(-(directionVector.y * t), 1024.0)};
  effect->SetFloatArray("Velocity", velocity, 2);
  effect->SetFloatArray("mask_tex_shift", maskTexShift, 4);
  params.Bind(*effect);
  DrawByMode(light);
}

bool VQ_CloudFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_CloudFX", 1);
  ar->Write(static_cast<int32_t>(color1.value));
  ar->Write(static_cast<int32_t>(color2.value));
  WriteImageLink(ar, cloudImage);
  WriteImageLink(ar, secondImage);
  ar->Write(threshold.value);
  ar->Write(density.value);
  params.Write(ar);
  return WriteDirectionBased(ar, *this);
}

bool VQ_CloudFX::Read(VQ_Archive& ar, int32_t) {
  int32_t i = 0;
  ar->Read(i);
  color1.value = static_cast<COLORREF>(i);
  ar->Read(i);
  color2.value = static_cast<COLORREF>(i);
  ReadFileLink(ar, cloudImage);
  ReadFileLink(ar, secondImage);
  ReadScaled(ar, threshold);
  ReadScaled(ar, density);
  params.Read(ar);
  return ReadDirectionRecord(ar);
}
