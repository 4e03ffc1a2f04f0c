// "lights2": the underwater light and the water ring, one slide per case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace scenebuild {

// An underwater slide with one scene object (waves over the picture), then the water ring
// over the picture and the ring over the light map (the picture and a waves object).
std::vector<uint8_t> BuildLights2Scene(const std::filesystem::path& picture);

}  // namespace scenebuild
