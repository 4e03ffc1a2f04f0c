// The FX line's base (see VQ_FXParticleSystemCtrl.h).
#include "sprites/fx/VQ_FXParticleSystemCtrl.h"

#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"

// Stores an effect link ahead of the sprite properties and turns it into a loaded effect. Reading
// must follow the writing order, and loading needs the link already in place.
bool VQ_FXParticleSystemCtrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FXParticleSystemCtrl", kVersion);
  WriteFileLink(ar, effectLink);
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_FXParticleSystemCtrl::Read(VQ_Archive& ar, int32_t) {
  ReadFileLink(ar, effectLink);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_BaseSpriteProp::Read(ar, base_version);
}

void VQ_FXParticleSystemCtrl::CreateDeviceObjects() {
  // Without a document manager the effect stays empty after this.
  effect.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    effect = manager->GetEffect(effectLink, FallbackEffectId());
}
