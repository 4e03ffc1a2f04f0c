// The sprite module's registration (see SpritesClasses.h): each concrete class that lands adds
// its line here.
#include "sprites/SpritesClasses.h"

#include <mutex>

#include "scene/registry/Registries.h"
#include "sprites/flow/VQ_FlowConstructor.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"

void RegisterSpritesClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSceneClasses();
    auto& registry = SceneObjectRegistry();
    RegisterClass<VQ_FlowConstructor>(registry, u"VQ_FlowConstructor");
    RegisterClass<VQ_RainConstructor>(registry, u"VQ_RainConstructor");
    RegisterClass<VQ_DischargeFXConstructor>(registry, u"VQ_DischargeFXConstructor");
  });
}
