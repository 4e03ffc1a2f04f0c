#include "host/classes/SceneClasses.h"

#include <mutex>

#include "generators/Generators.h"
#include "host/sound/SoundClasses.h"
#include "particle_effects/ParticleEffectClasses.h"
#include "particles/ParticleClasses.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "sprites/SpritesClasses.h"

void RegisterAllSceneClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSlideClasses();  // the scene document, its slides and timelines, the 2D lights
    RegisterSoundClasses();
    RegisterParticleClasses();
    RegisterParticleEffectClasses();
    RegisterGeneratorsClasses();
    RegisterSpritesClasses();
  });
}
