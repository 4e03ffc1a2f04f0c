// The underwater light (see FakeUndervater.h).
#include "screenfx/FakeUndervater.h"

#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"

FakeUndervater::FakeUndervater() = default;
FakeUndervater::~FakeUndervater() = default;

bool FakeUndervater::Read(VQ_Archive& ar, int32_t version) {
  if (version == 1) {
    uint32_t stored = 0;
    ar->Read(stored);
    const uint32_t halved = stored >> 1;
    effect.speed.value = halved;
    if (halved != stored) effect.speed.NotifyAll(nullptr);
  } else {
    zqk_string name;
    int32_t effectVersion = 0;
    ar->ReadRecordHead(name, effectVersion);
    VQ_UnderwaterFX read;
    read.Read(ar, effectVersion);
    AssignEffect(read);
  }
  zqk_string baseName;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(baseName, baseVersion);
  return VQ_2D_Light::Read(ar, baseVersion);
}

bool FakeUndervater::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"FakeUndervater", kVersion);
  effect.Write(ar);
  return VQ_2D_Light::Write(ar);
}

void FakeUndervater::AssignEffect(const VQ_UnderwaterFX& from) {
  // The shader-effect part first, then the effect's own scaled parameters; the scaled ones
  // notify their observers as they are assigned.
  effect.depth = from.depth;
  effect.name = from.name;
  effect.speed = from.speed;
  effect.mode = from.mode;
  effect.effectLink = from.effectLink;
  effect.scale = from.scale;
  effect.quad = from.quad;
  effect.extraInt = from.extraInt;
  effect.phase = from.phase;
  effect.maskKey = from.maskKey;
  effect.amplitude = from.amplitude;
  effect.period = from.period;
}

void FakeUndervater::CreateDeviceObjects() {
  VQ_2D_Light::CreateDeviceObjects();
  effect.Load(VQ_Texture());
}

void FakeUndervater::ComposeFrame(bool severalTargets) {
  // No pass open: no light map could be made and the frame is on the target already.
  if (InsideLightMap()) {
    if (effect.GetEffect() == nullptr) {
      CloseLightMap();  // the frame, unchanged
    } else {
      targetTexture = EndLightMap(false);
      if (targetTexture) {
        // The frame replaces what the target held before it.
        drawFlags |= 1;
        effect.BindAndDraw(*this);
        drawFlags &= ~1;
      }
    }
  }
  if (severalTargets) return;
  if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) context->DrawBorders();
}

void FakeUndervater::Update(double time) {
  camera.Update(time);
  effect.VQ_FX_Constructor::Update(time);
}

bool FakeUndervater::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  rects.push_back({0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  return true;
}

void RegisterFakeUndervater() {
  RegisterClass<FakeUndervater, VQ_2D_Light>(LightRegistry(), u"FakeUndervater");
}
