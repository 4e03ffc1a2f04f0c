// The flame light and its bump distortion (see VQ_FlameLight.h).
#include "screenfx/VQ_FlameLight.h"

#include <cmath>
#include <string>

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

template <class E>
uint32_t U(E e) {
  return static_cast<uint32_t>(e);
}

// Writes four strip vertices (positions and uv) into a mesh, making its buffer when it has
// none; a buffer that does not lock is left as it is.
void WriteQuad(VQ_SimpleMesh<DX_V::PT>& mesh, const DX_V::PT (&v)[4]) {
  if (!mesh.vertices.buffer) {
    mesh.CreateVertexBuffer(4);
    mesh.primitiveType = static_cast<int>(gfx::PrimitiveType::TriangleStrip);
    mesh.primitiveCount = 2;
  }
  DX_V::PT* p = mesh.vertices.Lock();
  if (p == nullptr) return;
  for (int i = 0; i < 4; ++i) p[i] = v[i];
  mesh.vertices.Unlock();
}

}  // namespace

// ---- the distortion ----

VQ_BumpDistortion::VQ_BumpDistortion() {
  speed.SetScale(0.001f, 0.0f);
  speed.SetValue(50u);
  strength.SetScale(0.002f, 0.0f);
  strength.SetValue(25u);
  bumpScale.SetScale(-0.009f, 1.0f);
  bumpScale.SetValue(88u);
}

bool VQ_BumpDistortion::Load() {
  quad.vertices.Release();
  WriteQuad(quad, {{0, 600, 0, 0, 1}, {0, 0, 0, 0, 0}, {800, 600, 0, 1, 1}, {800, 0, 0, 1, 0}});
  effect.Reset();
  bumpTexture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    bumpTexture = VQ_Texture(manager->GetTextures(bumpMap).CurrentFrame());
    effect = manager->GetEffect(effectLink, kEffectId);
  }
  return static_cast<bool>(effect);
}

void VQ_BumpDistortion::SetSize(float width, float height) {
  DX_V::PT* p = quad.vertices.Lock();
  if (p != nullptr) {
    const float pos[4][2] = {{0, height}, {0, 0}, {width, height}, {width, 0}};
    for (int i = 0; i < 4; ++i) {
      p[i].x = pos[i][0];
      p[i].y = pos[i][1];
      p[i].z = 0.0f;
    }
    quad.vertices.Unlock();
  }
  aspect = height / width;
}

void VQ_BumpDistortion::Update(double time) {
  if (!effect) return;
  speed.AdvanceClock(time);
  effect->SetFloat("stenght", strength.result * 0.05f);
  // A texture scroll: bound modulo 1 (the bump sampler wraps).
  const float t = static_cast<float>(std::fmod(speed.total, 1.0));
  const float offset[2] = {t, -t};
  effect->SetFloatArray("Offset", offset, 2);
  const float b = bumpScale.result;
  const float scale[2] = {b, b * aspect};
  effect->SetFloatArray("bump_scale", scale, 2);
}

void VQ_BumpDistortion::Draw(gfx::Texture* source) {
  gfx::Device* device = GetResourceDevice();
  if (!effect || device == nullptr) return;
  effect->SetTexture("Background", source);
  effect->SetTexture("Bumpmap", bumpTexture.Get());
  static const std::string kTechnique = "BumpmapDistortLow2";  // past the small-string size
  effect->SetTechnique(kTechnique);
  uint32_t passes = 0;
  if (effect->Begin(&passes, 0) != gfx::Result::Ok) return;
  for (uint32_t p = 0; p < passes; ++p) {
    effect->BeginPass(p);
    quad.Draw(*device);
    effect->EndPass();
  }
  effect->End();
}

// ---- the light ----

VQ_FlameLight::VQ_FlameLight() : fire_(std::make_unique<VQ_FireFX>()) {
  fire_->pattern = VQ_ImageFileLink(kPatternId, kLibraryFileName);
  fire_->noise = VQ_ImageFileLink(kNoiseId, kLibraryFileName);
}

VQ_FlameLight::~VQ_FlameLight() = default;

bool VQ_FlameLight::Read(VQ_Archive& ar, int32_t version) {
  int32_t i = 0;
  uint32_t u = 0;
  ar->Read(i);
  fireSwitch.value = i;
  ar->Read(i);
  distortionSwitch.value = i;
  ar->Read(u);
  fireOffset.value = u;
  if (version == 1) {
    ar->Read(u);
    fire_->speed.value = u;  // stored: the fire keeps its speed factor
  }
  ReadFileLink(ar, distortion.bumpMap);
  ReadFileLink(ar, distortion.effectLink);
  ar->Read(u);
  distortion.speed.value = u;  // stored: the scroll keeps the factor 0.05
  ar->Read(u);
  distortion.strength.SetValue(u);
  ar->Read(u);
  distortion.bumpScale.SetValue(u);
  if (version >= 2) {
    zqk_string name;
    int32_t fireVersion = 0;
    ar->ReadRecordHead(name, fireVersion);
    auto read = std::make_unique<VQ_FireFX>();
    {
      VQ_IOF_Virtual::Nest nest(*ar);
      read->Read(ar, fireVersion);
    }
    fire_ = std::move(read);
  } else {
    VQ_ImageFileLink dropped;
    ReadFileLink(ar, dropped);
    ReadFileLink(ar, dropped);
  }
  zqk_string baseName;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(baseName, baseVersion);
  return VQ_2D_Light::Read(ar, baseVersion);
}

bool VQ_FlameLight::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FlameLight", kVersion);
  ar->Write(static_cast<int32_t>(fireSwitch.value));
  ar->Write(static_cast<int32_t>(distortionSwitch.value));
  ar->Write(fireOffset.value);
  WriteImageLink(ar, distortion.bumpMap);
  WriteFileLink(ar, distortion.effectLink);
  ar->Write(distortion.speed.value);
  ar->Write(distortion.strength.value);
  ar->Write(distortion.bumpScale.value);
  fire_->Write(ar);
  return VQ_2D_Light::Write(ar);
}

void VQ_FlameLight::LayerSize(float& width, float& height) const {
  int w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0) {
    w = 800;
    h = 600;
  }
  width = static_cast<float>(w);
  height = static_cast<float>(h);
}

void VQ_FlameLight::WriteBand(float width, float height) {
  const float s = 1.0f + 0.005f * static_cast<float>(fireOffset.value);
  const float top = (s - 0.65f) * height, bottom = s * height;
  WriteQuad(band_, {{0, top, 0, 0, 0}, {width, top, 0, 1, 0}, {0, bottom, 0, 0, 0.95f},
                    {width, bottom, 0, 1, 0.95f}});
}

void VQ_FlameLight::CreateDeviceObjects() {
  VQ_2D_Light::CreateDeviceObjects();
  band_.vertices.Release();
  WriteQuad(band_, {{0, 0, 0, 0, 0}, {800, 0, 0, 1, 0}, {0, 600, 0, 0, 0.95f},
                    {800, 600, 0, 1, 0.95f}});
  if (!distortion.Load()) distortionSwitch.Assign(0);
  RebuildGeometry();
  fire_->Load(VQ_Texture());
}

void VQ_FlameLight::RebuildGeometry() {
  VQ_2D_Light::RebuildGeometry();
  float w = 0, h = 0;
  LayerSize(w, h);
  distortion.SetSize(w, h);
  if (band_.vertices.buffer) WriteBand(w, h);
}

void VQ_FlameLight::OnResetDevice() {
  if (gfx::Device* device = GetResourceDevice()) {
    device->SetRenderState(RenderState::CullMode, U(gfx::Cull::None));
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetTransform(gfx::TransformState::World, base::Matrix::Identity());
    device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
    device->SetTextureStageState(1, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
    device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::Disable));
    for (uint32_t s = 0; s < 4; ++s) {
      device->SetSamplerState(s, SamplerState::MinFilter, U(gfx::TextureFilter::Linear));
      device->SetSamplerState(s, SamplerState::MagFilter, U(gfx::TextureFilter::Linear));
    }
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
    device->SetSamplerState(0, SamplerState::AddressU, U(gfx::TextureAddress::Clamp));
    device->SetSamplerState(0, SamplerState::AddressV, U(gfx::TextureAddress::Clamp));
    device->SetRenderState(RenderState::ZEnable, 0);
  }
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) manager->OnResetDevice();
  ApplyView(viewQuad);
  CreateLightMap();
}

void VQ_FlameLight::ComposeFrame(bool severalTargets) {
  gfx::Device* device = GetResourceDevice();
  // Only a pass that is open can be ended; one that gave no texture has nothing to distort.
  if (distortionSwitch.value != 0 && InsideLightMap()) {
    const VQ_Texture frame = EndLightMap(false);
    if (frame && device != nullptr) {
      SetTransforms(distortion.quad.world);
      distortion.Draw(frame.Get());
    }
  }
  if (device != nullptr) device->SetRenderState(RenderState::CullMode, U(gfx::Cull::None));
  if (!severalTargets) {
    if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) context->DrawBorders();
  }
  if (device != nullptr) device->SetRenderState(RenderState::AlphaBlendEnable, 1);
}

void VQ_FlameLight::DrawBackground(bool severalTargets) {
  VQ_2D_Light::DrawBackground(severalTargets);
  if (fireSwitch.value != 0) fire_->DrawAsEffect(*this, band_);
}

void VQ_FlameLight::Update(double time) {
  fire_->VQ_FX_Constructor::Update(time);
  camera.Update(time);
  distortion.Update(time);
}

bool VQ_FlameLight::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  rects.push_back({0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  return true;
}
