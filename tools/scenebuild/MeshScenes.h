// The 3D mesh objects' scene: one slide that stays on a picture (our library's backdrop unless
// given), with butterflies, a clock in its upper right and falling leaves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class VQ_SlideContainer;

namespace scenebuild {

std::vector<uint8_t> BuildMeshesScene(const std::filesystem::path& picture);
// Two butterfly objects: five across most of the slide, two larger ones in its middle.
void AddButterflies(VQ_SlideContainer& slide);

}  // namespace scenebuild
