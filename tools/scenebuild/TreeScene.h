// The tree scene and its particle trees: a root with a stem on each emitter kind feeding
// point-geometry leaves (one in a 4 x 2 atlas), a swarm, a trace geometry and a trace leaf, a
// balloon, two glowing leaves and a preset, each tree built about a centre so that the
// particle tests' goldens draw them one at a time. Leaves draw our library's particle shapes;
// the balloon's three pictures are embedded from resources/scenes/pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/Math.h"

class ZQK_PSTree_Root;
class ZQK_PtclSysPreset;
class VQ_SlideContainer;

namespace scenebuild {

// Four stems on a point (spin, gravity), sector, rect and stream (perspective) emitter, a
// point-geometry leaf on each.
ZQK_PSTree_Root* EmitterTree(base::Vec3 centre);
// A leaf whose swarm wanders in a box about the centre.
ZQK_PSTree_Root* SwarmTree(base::Vec3 centre);
// Trails behind emitted particles (a trace leaf), and a wandering point that a trace geometry
// follows with a leaf drawing its points.
ZQK_PSTree_Root* TraceTree(base::Vec3 centre);
// Balloons rising from a line below the centre.
ZQK_PSTree_Root* BalloonTree(base::Vec3 centre);
// Two small fountains, one glowing in mode 1 and one in mode 2.
ZQK_PSTree_Root* GlowTree(base::Vec3 centre);
// A small fountain, as a root and as a preset (drawn alike).
ZQK_PSTree_Root* FountainTree(base::Vec3 centre);
ZQK_PtclSysPreset* FountainPreset(base::Vec3 centre);

// Every tree of the tree scene on the slide, laid out over a 256 x 256 picture.
void AddTreeObjects(VQ_SlideContainer& slide);
// The tree scene: one slide that stays on `picture` with AddTreeObjects.
std::vector<uint8_t> BuildTreeScene(const std::filesystem::path& picture);

}  // namespace scenebuild
