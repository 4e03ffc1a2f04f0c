// The generators scene's objects of the air brushes, the lightning, the falling stars, the
// fireworks and the smoke: one object per class, each in its own 160 x 120 cell of the picture
// (two rows of four from the top left; a picture of 640 x 240 or more shows them all), with
// the pictures of resources/scenes/pictures embedded.
#pragma once

#include "base/Math.h"

class VQ_ABObj_Constructor;
class VQ_SlideContainer;

namespace scenebuild {

inline constexpr int kFirstGeneratorCount = 8;
inline constexpr float kGeneratorCellWidth = 160.0f, kGeneratorCellHeight = 120.0f;

// Object `which` (0 bling, 1 custom air brush, 2 twinkling stars, 3 aurora, 4 lightning,
// 5 falling stars, 6 fireworks on a random timeline, 7 smoke) laid out around `centre` within
// a cell; call inside WriteScene's `build` (its pictures are embedded in the current manager).
VQ_ABObj_Constructor* MakeFirstGenerator(int which, base::Vec3 centre);
// The centre of cell `which` of the generators scene.
base::Vec3 GeneratorCellCentre(int which);
// All eight, each in its cell.
void AddFirstGenerators(VQ_SlideContainer& slide);

}  // namespace scenebuild
