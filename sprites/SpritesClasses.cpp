// The sprite module's registration (see SpritesClasses.h): each concrete class that lands adds
// its line here.
#include "sprites/SpritesClasses.h"

#include <mutex>

#include "scene/registry/Registries.h"
#include "sprites/effects/VQ_FishConstructor.h"
#include "sprites/effects/VQ_FogConstructor.h"
#include "sprites/effects/VQ_GodRayConstructor.h"
#include "sprites/effects/VQ_GrassConstructor.h"
#include "sprites/effects/VQ_LightingConstructor.h"
#include "sprites/effects/VQ_StatObjConstructor.h"
#include "sprites/effects/VQ_SparkleConstructor.h"
#include "sprites/flow/VQ_FlowConstructor.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"
#include "sprites/mesh/VQ_ButterflyConstructor.h"
#include "sprites/fx/VQ_ExplosionConstructor.h"
#include "sprites/mesh/VQ_3D_in_2D_array.h"
#include "sprites/mesh/VQ_ClockConstructor.h"
#include "sprites/text/VQ_StaticText.h"
#include "sprites/text/VQ_StaticTextConstructor.h"

// Fills the shared scene-object registry with the concrete sprite, text and 3D effect classes,
// pairing each class with a name. The work runs at most once to completion per process and brings
// in the scene module's own registration first, so a caller needs only this one call. For the
// effects that write a record head with a literal name, that same literal is used here, so the two
// must be changed together. A new class also needs its header included above.
void RegisterSpritesClasses() {
  static std::once_flag once;
  // Threads that arrive while the first call is still running wait for it, so each caller returns
  // to a filled registry. If the lambda throws, the flag stays unset and the next call starts
  // over.
  std::call_once(once, [] {
    // Goes before the sprite classes, so the scene module's entries are in place when these are
    // added.
    RegisterSceneClasses();
    auto& registry = SceneObjectRegistry();
    RegisterClass<VQ_StaticText>(registry, VQ_StaticText::kName);
    RegisterClass<VQ_ScrollingTex>(registry, VQ_ScrollingTex::kName);
    RegisterClass<VQ_TextLink>(registry, VQ_TextLink::kName);
    RegisterClass<VQ_StaticTextConstructor>(registry, VQ_StaticTextConstructor::kName);
    RegisterClass<VQ_ScrollingTextConstructor>(registry, VQ_ScrollingTextConstructor::kName);
    RegisterClass<VQ_TextLinkConstructor>(registry, VQ_TextLinkConstructor::kName);
    // From here the name is mostly a literal rather than the class's kName, so renaming a class
    // does not carry over by itself.
    RegisterClass<VQ_FlowConstructor>(registry, u"VQ_FlowConstructor");
    RegisterClass<VQ_RainConstructor>(registry, u"VQ_RainConstructor");
    RegisterClass<VQ_DischargeFXConstructor>(registry, u"VQ_DischargeFXConstructor");
    RegisterClass<VQ_GodRayConstructor>(registry, u"VQ_GodRayConstructor");
    RegisterClass<VQ_SparkleConstructor>(registry, u"VQ_SparkleConstructor");
    RegisterClass<VQ_FishConstructor>(registry, u"VQ_FishConstructor");
    RegisterClass<VQ_GhostConstructor>(registry, u"VQ_GhostConstructor");
    RegisterClass<VQ_BirdConstructor>(registry, u"VQ_BirdConstructor");
    RegisterClass<VQ_FogConstructor>(registry, u"VQ_FogConstructor");
    RegisterClass<VQ_LightingConstructor>(registry, u"VQ_LightingConstructor");
    RegisterClass<VQ_GrassConstructor>(registry, u"VQ_GrassConstructor");
    RegisterClass<VQ_StatObjConstructor>(registry, u"VQ_StatObjConstructor");
    RegisterClass<VQ_FlowerConstructor>(registry, u"VQ_FlowerConstructor");
    RegisterClass<VQ_DischargeConstructor>(registry, u"VQ_DischargeConstructor");
    RegisterClass<VQ_ExplosionConstructor>(registry, VQ_ExplosionConstructor::kName);
    RegisterClass<VQ_3D_in_2D_array_Constructor>(registry, VQ_3D_in_2D_array_Constructor::kName);
    RegisterClass<VQ_ClockConstructor>(registry, VQ_ClockConstructor::kName);
    RegisterClass<VQ_ButterflyConstructor>(registry, VQ_ButterflyConstructor::kName);
  });
}
