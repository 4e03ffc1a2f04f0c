// The explosion as the built scenes, tests and benchmarks place it: our library's effect 5101
// with the fixture's fire gradient and noise (resources/scenes/pictures), embedded through the
// current resource manager (call inside WriteScene's `build`).
#pragma once

#include "sprites/fx/VQ_ExplosionConstructor.h"

namespace scenebuild {

// An explosion of `size` pixels centred on (x, y), seed 3, drifting at 45 degrees; on a
// continuous timeline, or a random one (off 1 to 2 s, on 2 to 3 s, fading in 0.6 s and out 1 s).
// Without `gradient` it has no gradient picture (and so shows nothing).
VQ_ExplosionConstructor* MakeExplosion(float x, float y, unsigned size, bool randomTimeline,
                                       bool gradient = true);

}  // namespace scenebuild
