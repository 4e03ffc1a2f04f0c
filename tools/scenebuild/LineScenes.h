// The lines scene: one slide over a picture (laid out for 256 x 256 scene units) with a growing
// line (retract, manual timeline, line glow 2) at the top, a sliding line (mode 1, multiply
// blend, random timeline) below it, a shooting line (waving shots, glowing heads shown) and a
// waving line with its head at the bottom. Each Add function puts one of them on a slide.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

class VQ_SlideContainer;

namespace scenebuild {

void AddGrowingLine(VQ_SlideContainer& slide);
void AddSlidingLine(VQ_SlideContainer& slide);
void AddShootingLine(VQ_SlideContainer& slide);
void AddWavingLine(VQ_SlideContainer& slide);

std::vector<uint8_t> BuildLinesScene(const std::filesystem::path& picture);

}  // namespace scenebuild
