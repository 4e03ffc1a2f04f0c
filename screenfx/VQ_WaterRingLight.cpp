// The water ring light (see VQ_WaterRingLight.h).
#include "screenfx/VQ_WaterRingLight.h"

#include <cmath>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

constexpr float kMissingWidth = 800.0f, kMissingHeight = 600.0f;
constexpr base::Vec3 kEye{0.0f, 120.0f, 0.0f};

uint32_t U(gfx::Blend b) { return static_cast<uint32_t>(b); }
uint32_t U(gfx::TextureOp op) { return static_cast<uint32_t>(op); }
uint32_t U(gfx::TextureAddress a) { return static_cast<uint32_t>(a); }
uint32_t U(gfx::TextureFilter f) { return static_cast<uint32_t>(f); }

// Stage 0 takes colour and alpha from the texture.
void SelectTexture(gfx::Device& device) {
  device.SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
  device.SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
  device.SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
  device.SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::SelectArg1));
  device.SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::kTaTexture);
  device.SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::kTaCurrent);
}

void SetLighting(bool lighting, bool specular) {
  if (gfx::Device* device = GetResourceDevice()) {
    device->SetRenderState(RenderState::Lighting, lighting ? 1 : 0);
    device->SetRenderState(RenderState::SpecularEnable, specular ? 1 : 0);
  }
}

float Width(const VQ_TexQuad& q) { return q.corners[3].x - q.corners[0].x; }
float Height(const VQ_TexQuad& q) { return q.corners[2].y - q.corners[1].y; }

}  // namespace

VQ_WaterRingLight::VQ_WaterRingLight() : surface(std::make_unique<VQ_RippleSurface>()) {
  dropRate.SetScale(1.0f / 60.0f, 0.0f);
  dropRate.SetValue(30u);
  specular.SetScale(0.01f, 0.0f);
  specular.SetValue(90u);
  shininess.SetScale(0.8f, 0.0f);
  shininess.SetValue(50u);
}

VQ_WaterRingLight::~VQ_WaterRingLight() = default;

bool VQ_WaterRingLight::Read(VQ_Archive& ar, int32_t version) {
  if (version >= 2) {
    for (MediaParamT<unsigned int>* p :
         {&heightScale, &rowDensity, &columnDensity, &dropStrength, &damping, &refractionDepth}) {
      uint32_t v = 0;
      ar->Read(v);
      p->value = v;
    }
    for (UINTSclaleTo<float>* p : {&dropRate, &specular, &shininess}) {
      uint32_t v = 0;
      ar->Read(v);
      p->SetValue(v);
    }
  }
  int32_t s = 0;
  ar->Read(s);
  lightMapSwitch.value = s;
  zqk_string baseName;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(baseName, baseVersion);
  return VQ_2D_Light::Read(ar, baseVersion);
}

bool VQ_WaterRingLight::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_WaterRingLight", kVersion);
  for (const MediaParamT<unsigned int>* p :
       {&heightScale, &rowDensity, &columnDensity, &dropStrength, &damping, &refractionDepth})
    ar->Write(p->value);
  for (const UINTSclaleTo<float>* p : {&dropRate, &specular, &shininess}) ar->Write(p->value);
  ar->Write(static_cast<int32_t>(lightMapSwitch.value));
  return VQ_2D_Light::Write(ar);
}

// ---- settings ----

float VQ_WaterRingLight::HeightScale() const {
  return static_cast<float>(heightScale.value) * 0.02f + 1.0f;
}
float VQ_WaterRingLight::RowFactor() const {
  return static_cast<float>(rowDensity.value) * 0.01f + 1.0f;
}
float VQ_WaterRingLight::ColumnFactor() const {
  return static_cast<float>(columnDensity.value) * 0.01f + 1.0f;
}
float VQ_WaterRingLight::DropStrength() const {
  return static_cast<float>(dropStrength.value) * 0.01f * 0.7f + 0.1f;
}
float VQ_WaterRingLight::Damping() const {
  const float v = static_cast<float>(damping.value);
  return damping.value >= 50u ? (v - 50.0f) * 0.009f * 0.02f + 0.99f : v * 0.09f * 0.02f + 0.9f;
}
float VQ_WaterRingLight::RefractionDepth() const {
  return static_cast<float>(refractionDepth.value) * 0.01f;
}

void VQ_WaterRingLight::LayerSize(float& width, float& height) const {
  width = static_cast<float>(GetWidth());
  height = static_cast<float>(GetHeight());
  if (width <= 0.0f || height <= 0.0f) {
    width = kMissingWidth;
    height = kMissingHeight;
  }
}

gfx::Material VQ_WaterRingLight::SurfaceMaterial() const {
  gfx::Material m;
  m.diffuse.a = 1.0f;
  m.specular.r = m.specular.g = m.specular.b = specular.result;
  m.power = shininess.result;
  return m;
}

void VQ_WaterRingLight::ResizeSurface() {
  float lw = 0.0f, lh = 0.0f;
  LayerSize(lw, lh);
  const float aspect = lh / lw;
  surface->SetSize(30.0f / aspect, 30.0f, RowFactor(), ColumnFactor());
  surface->Drop();
}

// ---- device objects ----

void VQ_WaterRingLight::CreateDeviceObjects() {
  VQ_2D_Light::CreateDeviceObjects();
  VQ_RippleSurface::Refraction(0);  // the table, built once
  cameraMatrix = base::MatrixRotationX(-1.5707964f);
  cameraMatrix.m[3][0] = 0.0f;
  cameraMatrix.m[3][1] = 120.0f;
  cameraMatrix.m[3][2] = 0.0f;
  base::MatrixInverse(view, cameraMatrix);
  surface->heightScale = HeightScale();
  surface->dropStrength = DropStrength();
  surface->damping = Damping();
  surface->refractionDepth = RefractionDepth();
  ResizeSurface();
  if (gfx::Device* device = GetResourceDevice()) device->SetMaterial(SurfaceMaterial());
}

void VQ_WaterRingLight::OnResetDevice() {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) {
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = {lightColor[0], lightColor[1], lightColor[2], lightColor[3]};
    light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.direction[0] = lightDirection[0];
    light.direction[1] = lightDirection[1];
    light.direction[2] = lightDirection[2];
    device->SetLight(0, light);
    device->LightEnable(0, true);
    device->SetMaterial(SurfaceMaterial());
    device->SetFVF(gfx::kFvfXyz);
    device->SetTransform(gfx::TransformState::View, view);
    device->SetTransform(gfx::TransformState::World, base::Matrix::Identity());
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::SpecularEnable, 0);
    device->SetRenderState(RenderState::ZFunc, static_cast<uint32_t>(gfx::Cmp::LessEqual));
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
    device->SetRenderState(RenderState::ShadeMode, static_cast<uint32_t>(gfx::ShadeMode::Gouraud));
    for (uint32_t stage : {0u, 1u}) {
      if (stage == 1)
        device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::Disable));
      device->SetTextureStageState(stage, TextureStageState::ColorArg1, gfx::kTaTexture);
      device->SetTextureStageState(stage, TextureStageState::ColorArg2, gfx::kTaCurrent);
      device->SetTextureStageState(stage, TextureStageState::AlphaOp, U(gfx::TextureOp::Disable));
      device->SetTextureStageState(stage, TextureStageState::AlphaArg1, gfx::kTaTexture);
      device->SetTextureStageState(stage, TextureStageState::AlphaArg2, gfx::kTaCurrent);
      device->SetTextureStageState(stage, TextureStageState::TexCoordIndex, 0);
    }
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetSamplerState(0, SamplerState::MinFilter, U(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::MagFilter, U(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::AddressU, U(gfx::TextureAddress::Mirror));
    device->SetSamplerState(0, SamplerState::AddressV, U(gfx::TextureAddress::Mirror));
  }
  ResizeSurface();
  ApplyView(viewQuad);
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) manager->OnResetDevice();
  CreateLightMap();
}

void VQ_WaterRingLight::OnLostDevice() {
  VQ_2D_Light::OnLostDevice();
  surface->ReleaseBuffers();
}

// ---- a frame ----

void VQ_WaterRingLight::DrawQuadRangeWithEffect(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                                gfx::Effect* effect, int firstQuad,
                                                int quadCount) {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 0);
  VQ_2D_Light::DrawQuadRangeWithEffect(geometry, effect, firstQuad, quadCount);
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 1);
}

void VQ_WaterRingLight::DrawSprites(VQ_SpriteBatch* sprites) {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 0);
  VQ_2D_Light::DrawSprites(sprites);
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 1);
}

void VQ_WaterRingLight::DrawMeshSubsets(VQ_MeshBatch* mesh) {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 0);
  VQ_2D_Light::DrawMeshSubsets(mesh);
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 1);
}

void VQ_WaterRingLight::DrawTexturedItems(VQ_MeshBatch* mesh) {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 0);
  VQ_2D_Light::DrawTexturedItems(mesh);
  if (device != nullptr) device->SetRenderState(RenderState::Lighting, 1);
}

void VQ_WaterRingLight::ApplyView(const VQ_TexQuad& target) {
  if (Width(target) == 0.0f || Height(target) == 0.0f) return;
  VQ_2D_Light::ApplyView(target);
  const gfx::SurfaceDesc rt = GetRenderTargetDesc();
  if (rt.width == 0 || rt.height == 0) return;
  float lw = 0.0f, lh = 0.0f;
  LayerSize(lw, lh);
  const float a = 30.0f / (lh / lw) * 0.5f;
  const float c = static_cast<float>(rt.width) / lw * a;
  const float e = static_cast<float>(rt.height) / lh * 15.0f;
  projection = base::MatrixOrthoOffCenterRH(-a, 2.0f * c - a, 15.0f - 2.0f * e, 15.0f, -1.0f,
                                            2000.0f);
  if (gfx::Device* device = GetResourceDevice())
    device->SetTransform(gfx::TransformState::Projection, projection);
}

void VQ_WaterRingLight::DrawWater(const VQ_Texture& texture) {
  gfx::Device* device = GetResourceDevice();
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (device == nullptr || context == nullptr || !surface->HasBuffers()) return;
  // The player's clip planes are in its world space; the ring draws under its own ortho world.
  uint32_t clip = 0;
  device->GetRenderState(RenderState::ClipPlaneEnable, &clip);
  device->SetRenderState(RenderState::ClipPlaneEnable, 0);
  ApplyView(viewQuad);
  SelectTexture(*device);
  device->SetTransform(gfx::TransformState::World, base::Matrix::Identity());
  base::Matrix composed;
  const base::Matrix m = context->ComposeWorld(composed, base::Matrix::Identity()) * context->view;
  float lw = 0.0f, lh = 0.0f;
  LayerSize(lw, lh);
  const float sx = m.m[0][0] != 0.0f ? m.m[3][0] / m.m[0][0] / lw : 0.0f;
  const float sy = m.m[1][1] != 0.0f ? m.m[3][1] / m.m[1][1] / lh : 0.0f;
  const float w = surface->w, h = surface->h;
  const base::Matrix t1 = base::MatrixTranslation(w * 0.5f + w * sx, 0.0f, h * 0.5f + h * sy);
  const base::Matrix t2 = base::MatrixTranslation(-w * 0.5f, h * 0.5f, 0.0f);
  world = t1 * view * m * t2;
  device->SetTransform(gfx::TransformState::Projection, projection);
  device->SetTransform(gfx::TransformState::View, base::Matrix::Identity());
  device->SetTransform(gfx::TransformState::World, world);
  device->SetTexture(0, texture.Get());
  surface->Draw(*device);
  device->SetRenderState(RenderState::ClipPlaneEnable, clip);
}

void VQ_WaterRingLight::DrawBackground(bool severalTargets) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  SetLighting(true, true);
  if (lightMapSwitch.value == 1) {
    device->SetRenderState(RenderState::Lighting, 0);
    SelectTexture(*device);
    VQ_2D_Light::DrawBackground(severalTargets);
  } else {
    DrawWater(imageQuad.texture);
  }
  SetLighting(false, false);
}

void VQ_WaterRingLight::ComposeFrame(bool severalTargets) {
  SetLighting(true, true);
  // No pass open: no light map could be made, and the frame is on the target as drawn.
  if (lightMapSwitch.value == 1 && InsideLightMap()) {
    const VQ_Texture frame = VQ_2D_Light::EndLightMap(true);
    if (frame) DrawWater(frame);
  }
  if (!severalTargets) {
    if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) context->DrawBorders();
  }
  SetLighting(false, false);
}

void VQ_WaterRingLight::Update(double time) {
  camera.Update(time);
  if (time < lastDropTime) lastDropTime = time;
  // A drop rate of 0 makes the interval infinite.
  if (time - lastDropTime > 1.0 / static_cast<double>(dropRate.result)) {
    surface->Drop();
    lastDropTime = time;
  }
  surface->Step(kEye);
}

void VQ_WaterRingLight::SetPositionMode(int mode) {
  lightMapMode = mode;
  camera.SetView(viewQuad, imageQuad.image, mode, false);
  VQ_2D_Light::ApplyView(viewQuad);
  ApplyView(viewQuad);
}

void VQ_WaterRingLight::SetPicturePosition(int mode) { SetPositionMode(mode); }

void VQ_WaterRingLight::BeginLightMap() {
  VQ_2D_Light::BeginLightMap();
  if (lightMapSwitch.value != 1) SetPositionMode(0);
}

VQ_Texture VQ_WaterRingLight::EndLightMap(bool clear) {
  if (lightMapSwitch.value != 1) SetPositionMode(1);
  return VQ_2D_Light::EndLightMap(clear);
}

void VQ_WaterRingLight::DrawOverlay(VQ_ColorQuad* quad) {
  VQ_2D_Light::DrawOverlay(quad);
  if (gfx::Device* device = GetResourceDevice())
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void VQ_WaterRingLight::DrawAlphaQuad(VQ_ScreenQuad* quad) {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) {
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
  }
  VQ_2D_Light::DrawAlphaQuad(quad);
  if (device != nullptr) {
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
  }
}

bool VQ_WaterRingLight::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  rects.push_back({0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  return true;
}

void RegisterWaterRingLight() {
  RegisterClass<VQ_WaterRingLight, VQ_2D_Light>(LightRegistry(), u"VQ_WaterRingLight");
}
