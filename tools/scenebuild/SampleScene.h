// The bundled sample scene, written through the writing archive: a current-form scene file
// with its header, project information, a one-slide show on a plain 2D light with no objects,
// and an empty resource-manager record. It grows as the scene classes arrive (they will write
// it through their own Write operations).
#pragma once

#include <cstdint>
#include <vector>

namespace scenebuild {

std::vector<uint8_t> BuildSampleScene();

}  // namespace scenebuild
