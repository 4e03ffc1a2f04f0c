// The 2D light base (see VQ_2D_Light.h).
#include "screenfx/VQ_2D_Light.h"

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "host/render/ZQK_ScreenMapping.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/FakeLake2D.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/VQ_GlassBallLight.h"
#include "screenfx/VQ_MatrixCodeLight.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "screenfx/ShaderEffectClasses.h"
#include "screenfx/VQ_FlameLight.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

uint32_t U(gfx::Blend b) { return static_cast<uint32_t>(b); }
uint32_t U(gfx::TextureOp op) { return static_cast<uint32_t>(op); }
uint32_t U(gfx::TextureAddress a) { return static_cast<uint32_t>(a); }
uint32_t U(gfx::TextureFilter f) { return static_cast<uint32_t>(f); }

// A quad with corners (0, h), (0, 0), (w, h), (w, 0) in strip order.
VQ_TexQuad TargetQuad(float w, float h) {
  VQ_TexQuad q;
  q.corners[0].x = 0.0f;
  q.corners[0].y = h;
  q.corners[1].x = 0.0f;
  q.corners[1].y = 0.0f;
  q.corners[2].x = w;
  q.corners[2].y = h;
  q.corners[3].x = w;
  q.corners[3].y = 0.0f;
  return q;
}

void RebuildFromLink(VQ_2D_Light* light) { light->RebuildGeometry(); }

void SwitchLightMapHook(VQ_2D_Light* target, int* counter, int on) {
  if (target == nullptr || counter == nullptr) return;
  target->SwitchLightMap(*counter, on != 0);
}

unsigned DepthOf(const ZQK_RenderObj& object) {
  if (const auto* constructor = dynamic_cast<const VQ_ABObj_Constructor*>(object.owner))
    return constructor->depth.value;
  return 100;  // moves with the picture
}

}  // namespace

std::list<VQ_TexQuad>& GetViewQuadStack() {
  static std::list<VQ_TexQuad> stack;
  return stack;
}

VQ_2D_Light::VQ_2D_Light() : imageLink(kDefaultPictureId, kLibraryFileName) {
  linkControl = std::make_unique<SmartCalbackCtrl<VQ_2D_Light>>(&RebuildFromLink, this, &imageLink);
}

VQ_2D_Light::~VQ_2D_Light() {
  linkControl.reset();
  lightMap.ReleaseTextures();
  targetTexture.Reset();
}

ClassRegistry<IOF_Virtual_ReaderII<VQ_2D_Light>>& VQ_2D_Light::Registry() {
  return LightRegistry();
}

VQ_2D_Light* VQ_2D_Light::ReadByName(VQ_Archive& ar) { return ::ReadByName(Registry(), ar); }

bool VQ_2D_Light::Read(VQ_Archive& ar, int32_t version) {
  if (version < 2) return true;
  ReadFileLink(ar, imageLink);
  if (version < 3) return true;
  zqk_string name;
  int32_t cameraVersion = 0;
  ar->ReadRecordHead(name, cameraVersion);
  VQM_Camera read;
  {
    VQ_IOF_Virtual::Nest nest(*ar);
    read.Read(ar, cameraVersion);
  }
  camera = read;
  return true;
}

bool VQ_2D_Light::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_2D_Light", kRecordVersion);
  WriteImageLink(ar, imageLink);
  return camera.Write(ar);
}

int VQ_2D_Light::PicturePosition() const {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  return context != nullptr ? context->picturePosition : 1;
}

void VQ_2D_Light::SetTransforms(const base::Matrix& frameWorld) const {
  gfx::Device* device = GetResourceDevice();
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (device == nullptr || context == nullptr) return;
  device->SetTransform(gfx::TransformState::View, context->view);
  device->SetTransform(gfx::TransformState::Projection, context->projection);
  base::Matrix world;
  device->SetTransform(gfx::TransformState::World, context->ComposeWorld(world, frameWorld));
}

template <class DrawFn>
void VQ_2D_Light::ForEachPass(gfx::Effect* effect, bool replacing, DrawFn&& draw) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || effect == nullptr) return;
  uint32_t passes = 0;
  if (effect->Begin(&passes, 0) != gfx::Result::Ok) return;
  for (uint32_t p = 0; p < passes; ++p) {
    effect->BeginPass(p);
    if (replacing && (drawFlags & 1) != 0) {
      device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::One));
      device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::Zero));
    }
    draw(*device);
    effect->EndPass();
  }
  effect->End();
}

// ---- render-target passes ----

void VQ_2D_Light::BeginTarget(int w, int h, int mode) {
  targetMode = PicturePosition();
  GetViewQuadStack().push_back(viewQuad);
  insideTarget = true;
  viewQuad = TargetQuad(static_cast<float>(w), static_cast<float>(h));
  camera.SetView(viewQuad, imageQuad.image, mode, true);
}

void VQ_2D_Light::EndTarget() {
  auto& stack = GetViewQuadStack();
  if (!stack.empty()) {
    viewQuad = stack.back();
    stack.pop_back();
  }
  if (stack.empty()) insideTarget = false;
  camera.SetView(viewQuad, imageQuad.image, targetMode, false);
}

// ---- draw entry points ----

void VQ_2D_Light::DrawIndexedWithEffect(const VQ_IndexedMesh<DX_V::PT>& geometry,
                                        gfx::Effect* effect) {
  SetTransforms(geometry.world);
  ForEachPass(effect, false, [&](gfx::Device& device) {
    if (!geometry.indexBuffer || !geometry.vertices.buffer) return;
    device.SetIndices(geometry.indexBuffer.Get());
    geometry.vertices.Bind(device);
    device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                static_cast<uint32_t>(geometry.vertices.vertexCount), 0,
                                static_cast<uint32_t>(geometry.indexedPrimitiveCount));
  });
}

void VQ_2D_Light::DrawWithEffect(const VQ_SimpleMesh<DX_V::PT>& geometry, gfx::Effect* effect) {
  SetTransforms(geometry.world);
  ForEachPass(effect, true, [&](gfx::Device& device) { geometry.Draw(device); });
}

void VQ_2D_Light::DrawQuadRangeWithEffect(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                          gfx::Effect* effect, int firstQuad, int quadCount) {
  SetTransforms(geometry.world);
  if (effect == nullptr) {
    gfx::Device* device = GetResourceDevice();
    if (device == nullptr) return;
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaDiffuse);
    geometry.DrawQuads(*device, firstQuad, quadCount);
    return;
  }
  ForEachPass(effect, false,
              [&](gfx::Device& device) { geometry.DrawQuads(device, firstQuad, quadCount); });
}

void VQ_2D_Light::DrawGeometryWithEffect(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                         gfx::Effect* effect) {
  SetTransforms(geometry.world);
  ForEachPass(effect, false, [&](gfx::Device& device) {
    geometry.DrawQuads(device, 0, geometry.indexedPrimitiveCount / 2);
  });
}

void VQ_2D_Light::DrawLayerWithTechnique(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                         gfx::Effect* effect, const std::string& technique,
                                         int primitiveCount) {
  SetTransforms(geometry.world);
  if (effect == nullptr) return;
  effect->SetTechnique(technique);
  ForEachPass(effect, true, [&](gfx::Device& device) {
    geometry.DrawQuads(device, 0, primitiveCount / 2);
  });
}

void VQ_2D_Light::DrawSprites(VQ_SpriteBatch* sprites) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || sprites == nullptr) return;
  gfx::Texture* frame = sprites->FrameTexture();
  if (frame == nullptr) return;
  const VQ_IndexedMesh<DX_V::PCT>& geometry = sprites->SpriteGeometry();
  SetTransforms(geometry.world);
  device->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(gfx::Cull::None));
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaDiffuse);
  const bool additive = sprites->BlendMode() == 1;
  VQ_Texture overlay = sprites->GetTexture();
  // Both factors: a replacing pass inside a light map leaves the source factor at One when its
  // effect names none, and with One a picture's colour under alpha 0 would show as a square.
  device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
  device->SetRenderState(RenderState::DestBlend,
                         U(overlay || !additive ? gfx::Blend::InvSrcAlpha : gfx::Blend::One));
  device->SetTexture(0, frame);
  const int count = sprites->SpriteCount();
  geometry.DrawQuads(*device, 0, count);
  overlay = sprites->GetTexture();
  if (overlay) {
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
    device->SetTexture(0, overlay.Get());
    if (additive) device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::One));
    geometry.DrawQuads(*device, 0, count);
  }
  device->SetRenderState(RenderState::AlphaBlendEnable, 0);
  device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
}

namespace {

// Stream 0, format, indices and texture 0 of a loaded mesh; false when it has nothing to draw.
bool BindMesh(gfx::Device& device, VQ_MeshBatch& mesh) {
  const VQ_MeshData& data = mesh.MeshGeometry();
  if (!data.vertices || !data.indices || data.vertexCount <= 0 || data.faceCount <= 0)
    return false;
  device.SetFVF(DX_V::PNT::kFVF);
  device.SetStreamSource(0, data.vertices.Get(), 0, VQ_MeshData::kStride);
  device.SetIndices(data.indices.Get());
  device.SetTexture(0, mesh.MeshTexture());
  return true;
}

void DrawMesh(gfx::Device& device, const VQ_MeshData& data) {
  device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                              static_cast<uint32_t>(data.vertexCount), 0,
                              static_cast<uint32_t>(data.faceCount));
}

void SetCull(gfx::Device& device, gfx::Cull cull) {
  device.SetRenderState(RenderState::CullMode, static_cast<uint32_t>(cull));
}

}  // namespace

void VQ_2D_Light::DrawMeshSubsets(VQ_MeshBatch* mesh) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || mesh == nullptr) return;
  const bool transparent = mesh->IsTransparent();
  if (transparent) device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  if (BindMesh(*device, *mesh)) {
    const VQ_MeshData& data = mesh->MeshGeometry();
    const std::vector<VQ_Frame*>& instances = mesh->Instances();
    // First pass: each instance's own culling; a transparent mesh's second pass the opposite.
    for (int pass = 0; pass < (transparent ? 2 : 1); ++pass) {
      for (const VQ_Frame* instance : instances) {
        if (instance == nullptr) continue;
        SetTransforms(instance->world);
        const bool ccw = (instance->cullFlag != 0) == (pass == 0);
        SetCull(*device, ccw ? gfx::Cull::CCW : gfx::Cull::CW);
        DrawMesh(*device, data);
      }
    }
  }
  SetCull(*device, gfx::Cull::None);
  device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void VQ_2D_Light::DrawTexturedItems(VQ_MeshBatch* mesh) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || mesh == nullptr) return;
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::SelectArg1));
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
  if (BindMesh(*device, *mesh)) {
    const VQ_MeshData& data = mesh->MeshGeometry();
    for (const VQ_Frame* child : mesh->MeshFrame().children) {
      if (child == nullptr) continue;
      SetTransforms(child->world);
      SetCull(*device, gfx::Cull::CCW);
      DrawMesh(*device, data);
      SetCull(*device, gfx::Cull::CW);
      DrawMesh(*device, data);
    }
  }
  SetCull(*device, gfx::Cull::None);
  device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

namespace {

// A quad of vertex colours, blended: stage 0 takes colour and alpha from the vertices while
// it draws, then the texture again.
template <typename Quad>
void DrawBlendedDiffuse(Quad* quad) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || quad == nullptr) return;
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaDiffuse);
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::kTaDiffuse);
  quad->Draw(*device);
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::kTaTexture);
}

}  // namespace

void VQ_2D_Light::DrawDiffuseQuad(VQ_DiffuseQuad* quad) { DrawBlendedDiffuse(quad); }

gfx::Texture* VQ_2D_Light::EffectBackground() const {
  if (!targetTexture || (lightMapOpen_ && targetTexture == lightMap.current))
    return imageQuad.texture.Get();
  return targetTexture.Get();
}

void VQ_2D_Light::DrawOverTarget(const VQ_Texture& texture) {
  gfx::Device* device = GetResourceDevice();
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (device == nullptr || context == nullptr || !texture) return;
  device->SetTransform(gfx::TransformState::View, context->view);
  device->SetTransform(gfx::TransformState::Projection, context->projection);
  context->SetWorld(GetScreenQuad().world);
  device->SetTexture(0, texture.Get());
  imageQuad.Draw(*device);
}

void VQ_2D_Light::KeepPictureSoFar() {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  const bool replacing = (drawFlags & 1) != 0;
  if (replacing) {
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::One));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::Zero));
  }
  DrawOverTarget(EffectBackground());
  if (replacing) {
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
  }
  drawFlags &= ~1;
}

// ---- device objects ----

void VQ_2D_Light::CreateDeviceObjects() {
  imageQuad.Create();
  imageQuad.LoadFromLink(imageLink);
  if (ZQK_RenderContext* context = CurrentRenderContextSlot()) context->CreateBorders();
}

void VQ_2D_Light::OnResetDevice() {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) {
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetSamplerState(0, SamplerState::MinFilter, U(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::MagFilter, U(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, SamplerState::AddressU, U(gfx::TextureAddress::Mirror));
    device->SetSamplerState(0, SamplerState::AddressV, U(gfx::TextureAddress::Mirror));
    device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
    device->SetTextureStageState(1, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaDiffuse);
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
    device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::Disable));
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
  }
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) manager->OnResetDevice();
  if (lightMapWanted) CreateLightMap();
}

void VQ_2D_Light::WantLightMap() {
  lightMapWanted = true;
  CreateLightMap();
}

bool VQ_2D_Light::CreateLightMap() {
  ZQK_OffscreenSizeHint hint = GetOffscreenSizeHint();
  if ((hint.width <= 0 || hint.height <= 0) && GetResourceDevice() != nullptr) {
    const gfx::SurfaceDesc back = GetBackBufferDesc();
    hint.width = static_cast<int>(back.width);
    hint.height = static_cast<int>(back.height);
  }
  for (int k = hint.factor; k >= 1; --k) {
    if (lightMap.Create(hint.width * k, hint.height * k)) return true;
  }
  return false;
}

void VQ_2D_Light::OnLostDevice() {
  lightMap.ReleaseTextures();
  targetTexture.Reset();
  // The frame's draws leave the light map bound on a stage; the binding would keep it alive
  // and the reset would be refused.
  if (gfx::Device* device = GetResourceDevice())
    for (uint32_t stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
}

// ---- a frame ----

void VQ_2D_Light::ComposeFrame(bool severalTargets) {
  if (severalTargets) return;
  if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) context->DrawBorders();
}

void VQ_2D_Light::DrawBackground(bool /*severalTargets*/) {
  gfx::Device* device = GetResourceDevice();
  ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (device == nullptr || context == nullptr) return;
  context->SetParallax(0.0f);
  SetTransforms(imageQuad.world);
  // The light map and render-target passes start from a cleared target; straight into the
  // frame the picture goes over what the frame's owner cleared (the player clears every
  // frame, and per monitor a clear here would wipe the monitors drawn before).
  if (lightMapOpen_ || insideTarget)
    device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
  device->SetTexture(0, imageQuad.texture.Get());
  imageQuad.Draw(*device);
}

void VQ_2D_Light::Update(double time) { camera.Update(time); }

void VQ_2D_Light::ApplyView(const VQ_TexQuad& target) {
  if (!insideTarget) viewQuad = target;
  camera.SetView(viewQuad, imageQuad.image, PicturePosition(), insideTarget);
  const int w = static_cast<int>(viewQuad.corners[3].x - viewQuad.corners[0].x);
  const int h = static_cast<int>(viewQuad.corners[2].y - viewQuad.corners[1].y);
  VQ_TexQuad quad;
  quad.AspectFit(imageQuad.image, w, h).ScaleToBackBuffer(w, h);
  UpdateSceneFrame(quad, w, h, GetWidth(), GetHeight());
}

void VQ_2D_Light::SetPicturePosition(int mode) {
  lightMapMode = mode;
  camera.SetView(viewQuad, imageQuad.image, mode, false);
  ApplyView(viewQuad);
}

void VQ_2D_Light::DrawOverlay(VQ_ColorQuad* quad) { DrawBlendedDiffuse(quad); }

void VQ_2D_Light::DrawAlphaQuad(VQ_ScreenQuad* quad) {
  gfx::Device* device = GetResourceDevice();
  if (quad == nullptr || device == nullptr) return;
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
  device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
  device->SetRenderState(RenderState::ZEnable, 0);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
  device->SetTexture(0, quad->texture.Get());
  quad->Draw(*device);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::SelectArg1));
}

void VQ_2D_Light::DrawObjects(std::vector<VQ_SafePtr<ZQK_RenderObj>>& objects,
                              int lightMapCount) {
  drawFlags = 0;
  bool copying = false;
  int remaining = lightMapCount;
  ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (!lightMapWanted) {
    // Scene copies go through the light map's spare: made when a copying object asks first.
    for (const auto& object : objects) {
      if (object && object->NeedsSceneCopy(1)) {
        WantLightMap();
        break;
      }
    }
  }
  const bool haveLightMap = static_cast<bool>(lightMap.current);
  for (size_t i = objects.size(); i-- > 0;) {
    ZQK_RenderObj* object = objects[i].Get();
    if (object == nullptr) continue;
    bool next = false;
    for (size_t j = i; j-- > 0;) {
      ZQK_RenderObj* later = objects[j].Get();
      if (later == nullptr) continue;
      const bool copies = later->NeedsSceneCopy(1);
      if (!later->visible && copies) continue;
      next = copies;
      break;
    }
    const bool needs = object->NeedsSceneCopy(1);
    const int draws = object->DrawsToLightMap();
    if (draws == 0 && next && !needs && haveLightMap) {
      lightMap.SwapWithSpare(true);
      drawFlags |= 1;
      copying = true;
    }
    if (copying && !next && needs) {
      if (VQ_Texture* copied = lightMap.SwapWithSpare(false)) targetTexture = *copied;
      drawFlags &= ~1;
      copying = false;
    }
    if (object->visible) {
      if (needs) SwitchLightMap(remaining, next);
      if (context != nullptr) context->SetParallaxDepth(DepthOf(*object));
      object->Render(this, &remaining);
      // The replace bit belongs to the object that switched; a later object blends (except
      // while the scene is being copied, where every object replaces into the spare).
      if (!copying) drawFlags &= ~1;
    }
  }
  // Light-map objects that did not draw (invisible ones) leave the chain open: close it so the
  // picture drawn so far reaches the target and the view stack is balanced for the next frame.
  // A layer that composes from the light map keeps its pass open for ComposeFrame.
  if (!NeedsLightMap()) CloseLightMap();
  if (gfx::Device* device = GetResourceDevice()) {
    device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
  }
  drawFlags = 0;
}

void VQ_2D_Light::CloseLightMap() {
  if (!lightMapOpen_) return;
  const VQ_Texture drawn = EndLightMap(false);
  targetTexture = drawn;
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr && drawn) {
    SetTransforms(GetScreenQuad().world);
    device->SetTexture(0, drawn.Get());
    imageQuad.Draw(*device);
  }
}

bool VQ_2D_Light::CollectScreenRects(std::vector<VQ_ScreenRect>&) { return false; }

// ---- the light-map chain ----

void VQ_2D_Light::BeginLightMap() {
  lightMapMode = PicturePosition();
  if (!lightMapWanted) WantLightMap();
  if (!lightMap.current) return;  // no light map could be made: draw straight to the target
  lightMap.BeginRender(lightMap);
  lightMapOpen_ = true;
  GetViewQuadStack().push_back(viewQuad);
  viewQuad = TargetQuad(static_cast<float>(lightMap.width), static_cast<float>(lightMap.height));
  camera.SetView(viewQuad, imageQuad.image, 3, false);
}

VQ_Texture VQ_2D_Light::SwapLightMap(bool clear) {
  if (!lightMapOpen_) return VQ_Texture();
  const VQ_Texture before = lightMap.current;
  lightMap.SetCurrent((lightMap.index + 1) % 2);
  if (clear) {
    if (gfx::Device* device = GetResourceDevice())
      device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
  }
  return before;
}

VQ_Texture VQ_2D_Light::EndLightMap(bool clear) {
  if (!lightMapOpen_) return VQ_Texture();
  lightMap.EndRender();
  lightMapOpen_ = false;
  if (clear) {
    if (gfx::Device* device = GetResourceDevice())
      device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);  // opaque black
  }
  auto& stack = GetViewQuadStack();
  if (!stack.empty()) {
    viewQuad = stack.back();
    stack.pop_back();
  }
  camera.SetView(viewQuad, imageQuad.image, lightMapMode, false);
  return lightMap.current;
}

void VQ_2D_Light::SwitchLightMap(int& remaining, bool replace) {
  --remaining;
  if (remaining < 1) {
    const VQ_Texture old = targetTexture;
    targetTexture = EndLightMap(replace);
    if (!replace) DrawOverTarget(old);
  } else {
    targetTexture = SwapLightMap(replace);
  }
  if (replace)
    drawFlags |= 1;
  else
    drawFlags &= ~1;
}

bool VQ_2D_Light::SetCameraOn(bool on) {
  const bool was = camera.IsOn();
  camera.onFlag.SetValue(on ? 1 : 0);
  camera.Reset();
  camera.SetView(viewQuad, imageQuad.image, PicturePosition(), false);
  return was;
}

void VQ_2D_Light::RebuildGeometry() {
  imageQuad.LoadFromLink(imageLink);
  camera.SetPathViewSize(static_cast<unsigned>(GetWidth()), static_cast<unsigned>(GetHeight()));
  ApplyView(viewQuad);
}

void RegisterScreenfxClasses() {
  RegisterClass<VQ_2D_Light, VQ_2D_Light>(LightRegistry(), u"VQ_2D_Light");
  RegisterGlassBallLight();
  RegisterMatrixCodeLight();
  RegisterClass<VQ_FlameLight, VQ_2D_Light>(LightRegistry(), u"VQ_FlameLight");
  RegisterFakeUndervater();
  RegisterFakeLake2D();
  RegisterWaterRingLight();
  RegisterShaderEffectClasses();
  ZQK_RenderObj::SetLightMapSwitch(&SwitchLightMapHook);
}
