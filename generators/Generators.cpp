// The generators' registration function: each concrete generator that lands adds its line here.
// The bases in base/ are abstract and read only as the base records of concrete generators, so
// they are not registered themselves.
#include "generators/Generators.h"

#include <mutex>

#include "generators/VQ_AirBrush.h"
#include "generators/VQ_AnimatedFont.h"
#include "generators/VQ_BrownAnimation.h"
#include "generators/VQ_FallingStars.h"
#include "generators/VQ_Firework.h"
#include "generators/VQ_LightningGN.h"
#include "generators/VQ_PathAnimtion.h"
#include "generators/VQ_Plant.h"
#include "generators/VQ_RadialRays.h"
#include "generators/VQ_Smoke.h"
#include "generators/single/ZQK_ParticlePathCtrl.h"
#include "generators/single/ZQK_SingleParticle.h"
#include "scene/registry/Registries.h"

void RegisterGeneratorsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSceneClasses();
    auto& registry = SceneObjectRegistry();
    RegisterClass<VQ_Bling>(registry, u"VQ_Bling");
    RegisterClass<VQ_CustomAirBrush>(registry, u"VQ_CustomAirBrush");
    RegisterClass<VQ_TwinklingStars>(registry, u"VQ_TwinklingStars");
    RegisterClass<VQ_Aurora>(registry, u"VQ_Aurora");
    RegisterClass<VQ_LightningGN>(registry, u"VQ_LightningGN");
    RegisterClass<VQ_FallingStars>(registry, u"VQ_FallingStars");
    RegisterClass<VQ_FireworkSimple>(registry, u"VQ_FireworkSimple");
    RegisterClass<VQ_Smoke>(registry, u"VQ_Smoke");
    RegisterClass<VQ_Plant>(registry, u"VQ_Plant");
    RegisterClass<VQ_StaticAnimation>(registry, u"VQ_StaticAnimation");
    RegisterClass<VQ_RadialRays>(registry, u"VQ_RadialRays");
    RegisterClass<VQ_PathAnimtion>(registry, u"VQ_PathAnimtion");
    RegisterClass<VQ_BrownAnimation>(registry, u"VQ_BrownAnimation");
    RegisterClass<VQ_AnimatedFont>(registry, u"VQ_AnimatedFont");
    RegisterClass<ZQK_StaticObject>(registry, ZQK_StaticObject::kName);
    RegisterClass<ZQK_SigleObjectPath>(registry, ZQK_SigleObjectPath::kName);
  });
}
