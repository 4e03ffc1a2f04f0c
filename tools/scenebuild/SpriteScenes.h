// The sprite effects' scene: one slide that stays on a picture, with a snow flow (turbulence,
// wrapping with fades on every edge), a bouncing flow, rain and a discharge.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class VQ_SlideContainer;

namespace scenebuild {

std::vector<uint8_t> BuildSprites1Scene(const std::filesystem::path& picture);
// The four objects over a scene of w x h pixels.
void AddSprites1Objects(VQ_SlideContainer& slide, float w, float h);

}  // namespace scenebuild
