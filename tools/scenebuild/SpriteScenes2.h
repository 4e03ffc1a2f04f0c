// The second sprite effects' scene: three slides over a picture (our night backdrop by
// default), each showing one family of sprite effects with the fixture pictures of
// resources/scenes/pictures:
//   "Ambient"   god rays, sparkles, fog, grass, flowers and a turned sign (a static object);
//   "Creatures" fish, ghosts on a random timeline and birds;
//   "Flashes"   lightning, discharge strips and an explosion on a random timeline.
// Each slide fades in for 0.5 s, shows 8 s and fades out for 0.5 s. The objects are laid out in
// fractions of the picture's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class VQ_SlideContainer;

namespace scenebuild {

std::vector<uint8_t> BuildSprites2Scene(const std::filesystem::path& picture);
// The scene's default picture (640 x 480).
std::filesystem::path Sprites2Backdrop();

// The objects of each slide over a scene of w x h pixels.
void AddAmbientSprites(VQ_SlideContainer& slide, float w, float h);
void AddCreatureSprites(VQ_SlideContainer& slide, float w, float h);
void AddFlashSprites(VQ_SlideContainer& slide, float w, float h);

}  // namespace scenebuild
