// The falling leaves of the meshes scene: our leaf mesh and picture (resources/scenes) embedded
// in the object's record.
#pragma once

class VQ_SlideContainer;

namespace scenebuild {

// Leaves falling down over the whole scene with some wind and swing.
void AddFallingLeaves(VQ_SlideContainer& slide, unsigned count);

}  // namespace scenebuild
