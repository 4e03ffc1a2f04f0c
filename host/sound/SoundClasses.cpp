#include "host/sound/SoundClasses.h"

#include <mutex>

#include "host/sound/VQ_MP3_Constructor.h"
#include "host/sound/VQ_WAV_Constructor.h"
#include "scene/registry/Registries.h"

void RegisterSoundClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterSceneClasses();
    RegisterClass<VQ_MP3_Constructor>(SceneObjectRegistry(), VQ_MP3_Constructor::kName);
    RegisterClass<VQ_WAV_Constructor>(SceneObjectRegistry(), VQ_WAV_Constructor::kName);
  });
}
