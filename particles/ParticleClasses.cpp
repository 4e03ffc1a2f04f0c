// The framework's registration function: each class that lands adds its line here.
#include "particles/ParticleClasses.h"

#include <mutex>

#include "particles/system/ZQK_ThroughSpaceCtrl.h"
#include "particles/tree/TreeClasses.h"
#include "scene/registry/IOF_Readers.h"
#include "scene/registry/Registries.h"

void RegisterParticleClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSceneClasses();
    // Scene-object registry: the particle systems of system/.
    RegisterClass<ZQK_ThroughSpaceCtrl>(SceneObjectRegistry(), ZQK_ThroughSpaceCtrl::kClassName);
    // Particle-tree registry: the nodes and geometries of tree/; the roots as scene objects.
    RegisterTreeClasses();
  });
}
