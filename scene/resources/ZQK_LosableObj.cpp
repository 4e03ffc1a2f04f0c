// Losable objects and their keys.
#include "scene/resources/ZQK_LosableObj.h"

#include "base/Guid.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"

ZQK_LosableKey::ZQK_LosableKey() : name(base::GuidToString(base::NewGuid())) {}

VQ_Archive& ReadLosableKey(VQ_Archive& ar, ZQK_LosableKey& key) {
  zqk_string name;
  int64_t value = 0;
  ar->Read(name);
  ar->Read(value);
  key.name = std::move(name);
  key.value = value;
  return ar;
}

ZQK_LosableObj::ZQK_LosableObj() { Join(); }

ZQK_LosableObj::ZQK_LosableObj(const ZQK_LosableObj&) { Join(); }

ZQK_LosableObj::~ZQK_LosableObj() {
  if (registry_ != nullptr) registry_->UpdateLosable(key, nullptr);
}

void ZQK_LosableObj::Join() {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  manager->UpdateLosable(key, this);
}
