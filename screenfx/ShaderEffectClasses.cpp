// Registration of the shader-effect scene classes (called by RegisterScreenfxClasses).
#include "screenfx/ShaderEffectClasses.h"

#include "scene/registry/Registries.h"
#include "screenfx/VQ_CentralFX.h"
#include "screenfx/VQ_CloudFX.h"
#include "screenfx/VQ_DayToNight.h"
#include "screenfx/VQ_FireFX.h"
#include "screenfx/VQ_KolvaneFX.h"
#include "screenfx/VQ_LightFX.h"
#include "screenfx/VQ_LineFX.h"
#include "screenfx/VQ_MoveFX.h"
#include "screenfx/VQ_PatternBrush.h"
#include "screenfx/VQ_WaterFX.h"
#include "screenfx/VQ_WavesFX.h"

void RegisterShaderEffectClasses() {
  auto& registry = SceneObjectRegistry();
  RegisterClass<VQ_PatternBrush>(registry, u"VQ_PatternBrush");
  RegisterClass<VQ_PatternBrushC>(registry, u"VQ_PatternBrushC");
  RegisterClass<VQ_BackgroundCopy>(registry, u"VQ_BackgroundCopy");
  RegisterClass<VQ_WavesFX>(registry, u"VQ_WavesFX");
  RegisterClass<VQ_WaterFX>(registry, u"VQ_WaterFX");
  RegisterClass<VQ_LightFX>(registry, u"VQ_LightFX");
  RegisterClass<VQ_LightFX_II>(registry, u"VQ_LightFX_II");
  RegisterClass<VQ_FireFX>(registry, u"VQ_FireFX");
  RegisterClass<VQ_DayToNight>(registry, u"VQ_DayToNight");
  RegisterClass<VQ_HeatDistortion>(registry, u"VQ_HeatDistortion");
  RegisterClass<VQ_MoveFX>(registry, u"VQ_MoveFX");
  RegisterClass<VQ_WaterfallFX>(registry, u"VQ_WaterfallFX");
  RegisterClass<VQ_CloudFX>(registry, u"VQ_CloudFX");
  RegisterClass<VQ_ExpandFX>(registry, u"VQ_ExpandFX");
  RegisterClass<VQ_RadialWaveFX>(registry, u"VQ_RadialWaveFX");
  RegisterClass<VQ_RotationFX>(registry, u"VQ_RotationFX");
  RegisterClass<VQ_BendFX>(registry, u"VQ_BendFX");
  RegisterClass<VQ_KolvaneLinear>(registry, u"VQ_KolvaneLinear");
  RegisterClass<VQ_KolvaneRadial>(registry, u"VQ_KolvaneRadial");
  RegisterClass<VQ_KolvaneVortical>(registry, u"VQ_KolvaneVortical");
  RegisterClass<VQ_PerspectiveFX>(registry, u"VQ_PerspectiveFX");
  RegisterClass<VQ_StretchFX>(registry, u"VQ_StretchFX");
  // VQ_UnderwaterFX is read only inside the underwater light's record.
}
