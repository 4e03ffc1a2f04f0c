// The glow branch of the FX line (see VQ_GlowEffectCtrl.h).
#include "sprites/fx/VQ_GlowEffectCtrl.h"

#include <memory>

#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "sprites/fx/VQ_GlowingObj.h"

// Keeps a glow's colour and strength, loads its two pictures and builds the render object that
// draws it. The settings travel in a record placed before that of the effect line. The render
// object works on a clone, which loads its own effect and pictures, and asks it for the blend
// colour at each draw with an effect.
VQ_GlowEffectCtrl::VQ_GlowEffectCtrl() {
  glowStrength.SetScale(0.01f, 0.0f);
  glowStrength.SetValue(100, nullptr);
}

bool VQ_GlowEffectCtrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_GlowEffectCtrl", kVersion);
  ar->Write(static_cast<int32_t>(glowColour.value));
  ar->Write(static_cast<uint32_t>(glowStrength.value));
  return VQ_FXParticleSystemCtrl::Write(ar);
}

bool VQ_GlowEffectCtrl::Read(VQ_Archive& ar, int32_t) {
  int32_t c = 0;
  uint32_t strength = 0;
  ar->Read(c);
  glowColour.value = static_cast<COLORREF>(c);
  ar->Read(strength);
  glowStrength.SetValue(strength, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_FXParticleSystemCtrl::Read(ar, base_version);
}

ZQK_RenderObj* VQ_GlowEffectCtrl::CreateRenderObject() {
  std::unique_ptr<VQ_ParticleSystemCtrl> clone(Clone());
  // Clone() returns a base pointer, but the copy is of this object's own class, so the downcast
  // holds. release() passes ownership on to the render object.
  return new VQ_GlowingObj(static_cast<VQ_GlowEffectCtrl*>(clone.release()));
}

void VQ_GlowEffectCtrl::CreateDeviceObjects() {
  VQ_FXParticleSystemCtrl::CreateDeviceObjects();
  LoadGlowTextures();
}

void VQ_GlowEffectCtrl::LoadGlowTextures() {
  glowTexture.Reset();
  spriteTexture.Reset();
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  glowTexture = manager->GetTextures(overlayLink).CurrentFrame();
  spriteTexture = manager->GetTextures(imageLink).CurrentFrame();
}

base::Vec4 VQ_GlowEffectCtrl::BlendColor() const {
  const COLORREF c = glowColour.value;
  // The red, green and blue parts are fixed by the colour, so only alpha follows the timeline:
  // strength 100 (1.0) at a timeline value of 0.5 gives 0.5.
  return {static_cast<float>(c & 0xFFu) / 255.0f, static_cast<float>((c >> 8) & 0xFFu) / 255.0f,
          static_cast<float>((c >> 16) & 0xFFu) / 255.0f, glowStrength.result * TimelineValue()};
}
