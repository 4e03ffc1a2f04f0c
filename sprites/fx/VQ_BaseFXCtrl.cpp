// The FX branch drawn after the effect's preparation (see VQ_BaseFXCtrl.h).
#include "sprites/fx/VQ_BaseFXCtrl.h"

#include <memory>

#include "sprites/fx/VQ_FXObj.h"

// Stores and restores the settings of effect-drawn sprites and hands a private copy to the object
// that draws them. Records nest from the most derived level down, so each writer puts its own head
// and fields before calling its base, and the readers take them in that order.
bool VQ_BaseFXCtrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BaseFXCtrl", kVersion);
  return VQ_FXParticleSystemCtrl::Write(ar);
}

ZQK_RenderObj* VQ_BaseFXCtrl::CreateRenderObject() {
  // The drawing object gets a clone, so the cast needs subclasses to override Clone with their own
  // type.
  std::unique_ptr<VQ_ParticleSystemCtrl> clone(Clone());
  return new VQ_FXObj(static_cast<VQ_BaseFXCtrl*>(clone.release()));
}

bool VQ_BaseFXCtrl::ReadBaseRecord(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  // The second head overwrites the first, so Read gets the version of the FX level.
  ar->ReadRecordHead(name, version);
  return VQ_FXParticleSystemCtrl::Read(ar, version);
}

VQ_StatBaseFXCtrl::VQ_StatBaseFXCtrl() {
  position.value = {SceneWidth() * 0.5f, SceneHeight() * 0.5f, 0.0f};
}

bool VQ_StatBaseFXCtrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StatBaseFXCtrl", kVersion);
  ar->Write(position.value.x);
  ar->Write(position.value.y);
  ar->Write(position.value.z);
  ar->Write(static_cast<uint32_t>(height.value));
  ar->Write(static_cast<uint32_t>(width.value));
  return VQ_BaseFXCtrl::Write(ar);
}

bool VQ_StatBaseFXCtrl::Read(VQ_Archive& ar, int32_t version) {
  ar->Read(position.value.x);
  ar->Read(position.value.y);
  ar->Read(position.value.z);
  // Version 1 records hold no size; height and width then keep their values.
  if (version >= 2) {
    uint32_t h = 0, w = 0;
    ar->Read(h);
    ar->Read(w);
    height.value = h;
    width.value = w;
  }
  return ReadBaseRecord(ar);
}

void VQ_StatBaseFXCtrl::CreateDeviceObjects() { VQ_FXParticleSystemCtrl::CreateDeviceObjects(); }
