// The particle effects' registration function: each class that lands adds its line here.
#include "particle_effects/ParticleEffectClasses.h"

#include <mutex>

#include "particle_effects/BurstClasses.h"
#include "particle_effects/ZQK_BrownAnimation.h"
#include "particle_effects/ZQK_FieldPtclSys.h"
#include "particle_effects/ZQK_Firefly.h"
#include "particle_effects/ZQK_ParticlePath.h"
#include "particle_effects/ZQK_ParticleTrace.h"
#include "particle_effects/lines/PathLines.h"
#include "particle_effects/lines/ZQK_ShootingLine.h"
#include "particle_effects/lines/ZQK_WavingLine.h"
#include "particle_effects/streams/VQ_RainOnGlass.h"
#include "particle_effects/streams/VQ_RayOfLight.h"
#include "particle_effects/streams/VQ_StreamPtclSys.h"
#include "particle_effects/streams/ZQK_VortexPtclSys.h"
#include "particles/ParticleClasses.h"
#include "scene/registry/IOF_Readers.h"
#include "scene/registry/Registries.h"

void RegisterParticleEffectClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterParticleClasses();
    RegisterBurstClasses();
    // Scene-object registry: the ribbon lines of lines/ and the systems beside them.
    RegisterClass<ZQK_FieldPtclSys>(SceneObjectRegistry(), ZQK_FieldPtclSys::kClassName);
    RegisterClass<ZQK_ParticlePath>(SceneObjectRegistry(), ZQK_ParticlePath::kClassName);
    RegisterClass<ZQK_ParticleTrace>(SceneObjectRegistry(), ZQK_ParticleTrace::kClassName);
    RegisterClass<ZQK_BrownAnimation>(SceneObjectRegistry(), ZQK_BrownAnimation::kClassName);
    RegisterClass<ZQK_Firefly>(SceneObjectRegistry(), ZQK_Firefly::kClassName);
    RegisterClass<VQ_StreamPtclSys>(SceneObjectRegistry(), VQ_StreamPtclSys::kName);
    RegisterClass<VQ_PtclSmoke2>(SceneObjectRegistry(), VQ_PtclSmoke2::kName);
    RegisterClass<ZQK_VortexPtclSys>(SceneObjectRegistry(), ZQK_VortexPtclSys::kName);
    RegisterClass<VQ_RayOfLight>(SceneObjectRegistry(), VQ_RayOfLight::kName);
    RegisterClass<VQ_RainOnGlass>(SceneObjectRegistry(), VQ_RainOnGlass::kName);
    RegisterClass<ZQK_GrovingLine>(SceneObjectRegistry(), ZQK_GrovingLine::kName);
    RegisterClass<ZQK_SlidingLine>(SceneObjectRegistry(), ZQK_SlidingLine::kName);
    RegisterClass<ZQK_ShootingLine>(SceneObjectRegistry(), ZQK_ShootingLine::kName);
    RegisterClass<ZQK_WavingLine>(SceneObjectRegistry(), ZQK_WavingLine::kName);
  });
}
