// "lights2": the underwater, lake and water ring lights, one slide per case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class FakeLake2D;
class VQ_SlideContainer;

namespace scenebuild {

// A tileable size x size V8U8 lake normal map (DDS bytes): the slopes of a few waves whose
// periods divide the size, at most +-127.
std::vector<uint8_t> LakeNormalMap(int size);
// Makes the slide's light a lake over its picture and files `map` (DDS bytes; empty: none)
// under the lake's key in the current manager's saved-target table (inside WriteScene).
FakeLake2D* MakeLake(VQ_SlideContainer& slide, const std::vector<uint8_t>& map);

// An underwater slide with one scene object (waves over the picture), the lake with a
// generated normal map, then the water ring over the picture and the ring over the light map
// (the picture and a waves object).
std::vector<uint8_t> BuildLights2Scene(const std::filesystem::path& picture);

}  // namespace scenebuild
