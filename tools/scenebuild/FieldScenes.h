// The fields scene: one slide over our backdrop picture with one object of each system that
// keeps particles on fields and paths (a grid field, a path with a waving band, a trace, a
// swarm of wanderers, fireflies with a glowing trail, a flight through space at the centre).
// Each object's maker is public, so the goldens draw them one at a time. Scene units are the
// picture's pixels (256 x 256).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class ZQK_BrownAnimation;
class ZQK_FieldPtclSys;
class ZQK_Firefly;
class ZQK_ParticlePath;
class ZQK_ParticleTrace;
class ZQK_ThroughSpaceCtrl;
class VQ_SlideContainer;

namespace scenebuild {

// Our library's backdrop picture (picture 5) in the source tree.
std::filesystem::path BackdropPicture();

ZQK_FieldPtclSys* MakeGridField();
ZQK_ParticlePath* MakeWavingPath();
// On a random timeline: it drops while its timeline is on.
ZQK_ParticleTrace* MakeTrace();
ZQK_BrownAnimation* MakeWanderers();
// Fireflies over the left of the picture whose trail glows in `trailGlow` (0, 1 or 2).
ZQK_Firefly* MakeFireflies(int trailGlow);
ZQK_ThroughSpaceCtrl* MakeThroughSpace();

// The six objects on a slide (the fireflies' trail glowing normally).
void AddFieldObjects(VQ_SlideContainer& slide);
std::vector<uint8_t> BuildFieldsScene();

}  // namespace scenebuild
