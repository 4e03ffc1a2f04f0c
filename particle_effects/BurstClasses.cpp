#include "particle_effects/BurstClasses.h"

#include "particle_effects/FountainEffects.h"
#include "particle_effects/SprayEffects.h"
#include "scene/registry/IOF_Readers.h"
#include "scene/registry/Registries.h"

void RegisterBurstClasses() {
  auto& objects = SceneObjectRegistry();
  RegisterClass<ZQK_BurstPtclSys>(objects, ZQK_BurstPtclSys::kName);
  RegisterClass<ZQK_FontainPtclSys>(objects, ZQK_FontainPtclSys::kName);
  RegisterClass<VQ_PtclFire>(objects, VQ_PtclFire::kName);
  RegisterClass<VQ_PtclSmoke>(objects, VQ_PtclSmoke::kName);
  RegisterClass<VQ_WaterJet>(objects, VQ_WaterJet::kName);
  RegisterClass<VQ_LightBeams>(objects, VQ_LightBeams::kName);
  RegisterClass<VQ_PtclFireStream>(objects, VQ_PtclFireStream::kName);
  RegisterClass<ZQK_SplashPtclSys>(objects, ZQK_SplashPtclSys::kName);
  RegisterClass<ZQK_SprayPtclSys>(objects, ZQK_SprayPtclSys::kName);
  RegisterClass<VQ_PtclFog>(objects, VQ_PtclFog::kName);
  RegisterClass<VQ_BokehLights>(objects, VQ_BokehLights::kName);
  RegisterClass<VQ_PtclSmoke3>(objects, VQ_PtclSmoke3::kName);
  RegisterClass<VQ_Shimmer>(objects, VQ_Shimmer::kName);
}
