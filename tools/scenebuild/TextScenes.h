// The texts scene: both text families (texts on a quad, text sprites), static, shadowed,
// scrolling in each direction and link texts, over a picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace scenebuild {

// One slide that stays on `picture` (made for 640 x 480): the quad texts in the left half, the
// text sprites in the right half, pictures from resources/scenes/pictures/texts_*.png.
std::vector<uint8_t> BuildTextsScene(const std::filesystem::path& picture);

}  // namespace scenebuild
