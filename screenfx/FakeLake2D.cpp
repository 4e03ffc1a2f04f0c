// The lake light (see FakeLake2D.h).
#include "screenfx/FakeLake2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Guid.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

constexpr float kMissingWidth = 800.0f, kMissingHeight = 600.0f;
constexpr double kBumpAmplitude = 0.04;
constexpr float kBumpEdge = 0.01f;  // the bump coordinates start here, not at 0

uint32_t U(gfx::Blend b) { return static_cast<uint32_t>(b); }
uint32_t U(gfx::TextureOp op) { return static_cast<uint32_t>(op); }
uint32_t U(gfx::TextureAddress a) { return static_cast<uint32_t>(a); }
uint32_t U(gfx::TextureFilter f) { return static_cast<uint32_t>(f); }
uint32_t U(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The device colour (alpha 0) of a COLORREF (red in the low byte).
uint32_t DeviceColor(uint32_t colorref) {
  const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

ZQK_GuidKey NewKey() {
  ZQK_GuidKey key;
  key.id = base::NewGuid();
  key.flag = 1;
  return key;
}

}  // namespace

LakeLayout ComputeLakeLayout(float w, float h, float c, unsigned g) {
  LakeLayout out;
  if (w <= 0.0f || h <= 0.0f) {
    w = kMissingWidth;
    h = kMissingHeight;
  }
  // c = 0 would make the fade strip 0 / 0 high, c < 0 turns the water quad over.
  if (!(c > 0.0f)) return out;
  out.water = true;
  const float horizonY = h * (1.0f - c);
  VQ_TexQuadVertex* q = out.waterQuad.corners;
  q[0] = {0.0f, h, 1.0f, 0.0f, 1.0f - 2.0f * c};
  q[1] = {0.0f, horizonY, 1.0f, 0.0f, 1.0f - c};
  q[2] = {w, h, 1.0f, 1.0f, 1.0f - 2.0f * c};
  q[3] = {w, horizonY, 1.0f, 1.0f, 1.0f - c};
  const float waterHeight = h - horizonY;
  out.band = {0.0f, horizonY, w, waterHeight};
  out.fadeStrip = {0.0f, horizonY, std::trunc(w),
                   -std::trunc(waterHeight / h * static_cast<float>(g) / c)};
  return out;
}

FakeLake2D::FakeLake2D() : key(NewKey()) {
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50u);
  tiling.SetScale(0.01f, 0.0f);
  tiling.SetValue(100u);
  horizon.SetScale(-0.005f, 0.5f);
  horizon.SetValue(25u);
  depthFade.SetScale(0.01f, 0.0f);
  depthFade.SetValue(100u);
  bandOpacity.SetScale(0.008f, 0.0f);
  bandOpacity.SetValue(31u);
  horizonFade.SetScale(0.01f, 0.0f);
  horizonFade.SetValue(58u);
}

FakeLake2D::~FakeLake2D() = default;

bool FakeLake2D::Read(VQ_Archive& ar, int32_t version) {
  if (version >= 2) {
    uint32_t v = 0;
    ar->Read(v);
    tiling.SetValue(v);
    ar->Read(v);
    speed.value = v;  // stored without telling its observers: the factor stays
    for (UINTSclaleTo<float>* p : {&horizon, &depthFade, &bandOpacity, &horizonFade}) {
      ar->Read(v);
      p->SetValue(v);
    }
    ar->Read(v);
    normalMapHeight.value = v;
    ar->Read(v);
    stripHeight.value = v;
    int32_t i = 0;
    ar->Read(i);
    reflectionDetail.value = i;
    ar->Read(i);
    waterColor.value = static_cast<COLORREF>(i);
  }
  ReadGuid(ar, key.id);
  ar->Read(key.name);
  ar->Read(key.flag);
  zqk_string baseName;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(baseName, baseVersion);
  return VQ_2D_Light::Read(ar, baseVersion);
}

bool FakeLake2D::Write(VQ_Archive& ar) {
  // The manager saves its saved-target table, not this one: filing the map here keeps the
  // table in step with the layer and saves nothing by itself.
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    manager->GetTables().targetTextures[key] = normalMap;
  ar->WriteRecordHead(u"FakeLake2D", kVersion);
  ar->Write(tiling.value);
  ar->Write(speed.value);
  for (const UINTSclaleTo<float>* p : {&horizon, &depthFade, &bandOpacity, &horizonFade})
    ar->Write(p->value);
  ar->Write(normalMapHeight.value);
  ar->Write(stripHeight.value);
  ar->Write(static_cast<int32_t>(reflectionDetail.value));
  ar->Write(static_cast<int32_t>(waterColor.value));
  WriteGuid(ar, key.id);
  ar->Write(key.name);
  ar->Write(key.flag);
  return VQ_2D_Light::Write(ar);
}

int FakeLake2D::ReflectionSide() const {
  return 128 << std::clamp(reflectionDetail.value, 0, kMaxDetail);
}

// ---- device objects ----

void FakeLake2D::CreateDeviceObjects() {
  VQ_2D_Light::CreateDeviceObjects();
  waterMesh.CreateVertexBuffer(6);
  waterMesh.primitiveCount = 2;
  waterBand.Set(VQ_RectF{}, DeviceColor(waterColor.value));
  fadeStrip.Set(VQ_RectF{}, DeviceColor(waterColor.value));
  RebuildGeometry();
  SetBumpTiling(tiling.result);
  SetBandColours();
  normalMap.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    normalMap = manager->GetTables().targetTextures[key];
  firstCreation = 0;
}

void FakeLake2D::RebuildGeometry() {
  VQ_2D_Light::RebuildGeometry();
  MakeReflection();
  LayoutWater();
}

void FakeLake2D::MakeReflection() {
  reflection.SetSecondTexture(imageQuad.texture, std::clamp(reflectionDetail.value, 0, kMaxDetail));
}

void FakeLake2D::LayoutWater() {
  layout = ComputeLakeLayout(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()),
                             horizon.result, stripHeight.value);
  if (!layout.water) return;
  const VQ_TexQuadVertex* q = layout.waterQuad.corners;
  // (top-left, bottom-left, bottom-right), (top-left, bottom-right, top-right)
  const int order[6] = {1, 0, 2, 1, 2, 3};
  if (DX_V::PTT* v = waterMesh.vertices.Lock()) {
    for (int i = 0; i < 6; ++i) {
      const VQ_TexQuadVertex& c = q[order[i]];
      v[i].x = c.x;
      v[i].y = c.y;
      v[i].z = 0.0f;
      v[i].u1 = c.u;
      v[i].v1 = c.v;
    }
    waterMesh.vertices.Unlock();
  }
  waterBand.WritePositions(layout.band);
  fadeStrip.WritePositions(layout.fadeStrip);
}

void FakeLake2D::SetBumpTiling(float t) {
  const float uv[6][2] = {{kBumpEdge, kBumpEdge}, {kBumpEdge, t}, {t, t},
                          {kBumpEdge, kBumpEdge}, {t, t},         {t, kBumpEdge}};
  if (DX_V::PTT* v = waterMesh.vertices.Lock()) {
    for (int i = 0; i < 6; ++i) {
      v[i].u0 = uv[i][0];
      v[i].v0 = uv[i][1];
    }
    waterMesh.vertices.Unlock();
  }
}

void FakeLake2D::SetBandColours() {
  const uint32_t rgb = DeviceColor(waterColor.value);
  waterBand.SetRGB(rgb);
  fadeStrip.SetRGB(rgb);
  // Vertices 0 and 2 are the band's bottom corners and the strip's upper edge.
  waterBand.SetCornerAlphas(BottomAlpha(), BottomAlpha(), HorizonAlpha(), HorizonAlpha());
  fadeStrip.SetCornerAlphas(0.0f, 0.0f, HorizonAlpha(), HorizonAlpha());
}

void FakeLake2D::OnResetDevice() {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) {
    auto modulate = [device] {
      device->SetRenderState(RenderState::Ambient, 0xFFFFFFFFu);
      device->SetRenderState(RenderState::DitherEnable, 1);
      device->SetRenderState(RenderState::SpecularEnable, 0);
      device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
      device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaDiffuse);
      device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
    };
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
    device->SetTransform(gfx::TransformState::World, base::Matrix::Identity());
    device->SetRenderState(RenderState::Lighting, 0);
    modulate();
    for (uint32_t s : {0u, 1u}) {
      device->SetSamplerState(s, SamplerState::MinFilter, U(gfx::TextureFilter::Linear));
      device->SetSamplerState(s, SamplerState::MagFilter, U(gfx::TextureFilter::Linear));
    }
    for (uint32_t s : {0u, 1u}) {
      device->SetSamplerState(s, SamplerState::AddressU, U(gfx::TextureAddress::Mirror));
      device->SetSamplerState(s, SamplerState::AddressV, U(gfx::TextureAddress::Mirror));
    }
    device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
    device->SetTextureStageState(1, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
    BindWaterStages();
    modulate();
    device->SetTextureStageState(1, TextureStageState::TextureTransformFlags, gfx::kTtfDisable);
    device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::Disable));
  }
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) manager->OnResetDevice();
  if (lightMapWanted) CreateLightMap();
}

void FakeLake2D::BindWaterStages() {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  device->SetTexture(0, normalMap.Get());
  device->SetSamplerState(0, SamplerState::AddressU, U(gfx::TextureAddress::Clamp));
  device->SetSamplerState(0, SamplerState::AddressV, U(gfx::TextureAddress::Clamp));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat00, U(bumpMatrix.m[0][0]));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat01, U(bumpMatrix.m[0][1]));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat10, U(bumpMatrix.m[1][0]));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat11, U(bumpMatrix.m[1][1]));
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::BumpEnvMap));
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
  device->SetTexture(1, reflection.secondTexture.Get());
  device->SetTextureStageState(1, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
  // Without effect while stage 1's texture transform is off, as the reset leaves it.
  base::Matrix t;
  t.m[0][0] = t.m[1][1] = 0.8f;
  t.m[2][0] = 0.5f;
  t.m[2][1] = -0.5f;
  t.m[2][2] = 1.0f;
  device->SetTransform(gfx::TransformState::Texture1, t);
}

// ---- a frame ----

void FakeLake2D::DrawBackground(bool severalTargets) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  device->Clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0);
  VQ_2D_Light::DrawBackground(severalTargets);
  if (!layout.water || !waterMesh.vertices.buffer) return;
  SetTransforms(waterMesh.world);
  BindWaterStages();
  device->SetShader(nullptr);
  device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
  waterMesh.Draw(*device);
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
  device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::Disable));
  DrawDiffuseQuad(&waterBand);
  DrawDiffuseQuad(&fadeStrip);
}

void FakeLake2D::Update(double time) {
  camera.Update(time);
  speed.AdvanceClock(time);
  const double a = BumpAngle();
  const auto c = static_cast<float>(kBumpAmplitude * std::cos(a));
  const auto s = static_cast<float>(kBumpAmplitude * std::sin(a));
  bumpMatrix.m[0][0] = c;
  bumpMatrix.m[0][1] = -s;
  bumpMatrix.m[1][0] = s;
  bumpMatrix.m[1][1] = c;
}

bool FakeLake2D::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  rects.push_back({0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  return true;
}

void RegisterFakeLake2D() {
  RegisterClass<FakeLake2D, VQ_2D_Light>(LightRegistry(), u"FakeLake2D");
}
