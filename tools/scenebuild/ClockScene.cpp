// The bundled scenes' clock (see ClockScene.h).
#include "tools/scenebuild/ClockScene.h"

#include "sprites/mesh/VQ_ClockConstructor.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

VQ_ClockConstructor* AddClock(VQ_SlideContainer& slide, int x, int y, unsigned size) {
  auto* clock = new VQ_ClockConstructor();
  clock->name = u"clock";
  clock->rectangle.extra1.value = x;
  clock->rectangle.extra2.value = y;
  const int half = static_cast<int>(size / 2);
  clock->rectangle.left.value = x - half;
  clock->rectangle.right.value = x + half;
  clock->rectangle.top.value = y - half;
  clock->rectangle.bottom.value = y + half;
  clock->size.value = size;
  AddObject(slide, clock);
  return clock;
}

}  // namespace scenebuild
