// The explosion of the built scenes (see ExplosionObject.h).
#include "tools/scenebuild/ExplosionObject.h"

#include <filesystem>

#include "scene/timing/TimeLines.h"
#include "sprites/fx/VQ_ExplosionConstructor.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

VQ_ExplosionConstructor* MakeExplosion(float x, float y, unsigned size, bool randomTimeline,
                                       bool gradient) {
  const std::filesystem::path pictures(GLIMVANE_SCENE_PICTURES);
  auto* e = new VQ_ExplosionConstructor();
  PlaceObject(*e, u"explosion");
  e->effectLink = LibraryEffectLink(VQ_ExplosionConstructor::kExplosionEffectId);
  if (gradient) e->imageLink = EmbeddedImageLink(pictures / "explosion_gradient.png");
  e->overlayLink = EmbeddedImageLink(pictures / "explosion_noise.png");
  e->position.value = {x, y, 0.0f};
  e->size.value = size;
  e->seed.value = 3;
  e->driftDirection.SetValue(45, nullptr);
  if (randomTimeline) {
    SetTimelineKind(*e, 1);
    auto* random = static_cast<ZQK_RandomTimeLine*>(e->timing.Current());
    random->times.waitRange = {100, 200};
    random->times.onRange = {200, 300};
    random->times.fadeIn.SetValue(60);
    random->times.fadeOut.SetValue(100);
  }
  return e;
}

}  // namespace scenebuild
