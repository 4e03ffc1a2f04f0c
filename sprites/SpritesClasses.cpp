// The sprite module's registration (see SpritesClasses.h): each concrete class that lands adds
// its line here.
#include "sprites/SpritesClasses.h"

#include <mutex>

#include "scene/registry/Registries.h"

void RegisterSpritesClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSceneClasses();
  });
}
