// Scenes of the second group of shader effects and the flame light: "shaders2" and the helpers
// the golden tests build their one-class scenes with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/resources/VQ_FileLink3.h"

class VQ_FlameLight;
class VQ_SlideContainer;
class VQ_SlideShow_Light;

namespace scenebuild {

// The size of a PNG picture from its header; 2560 x 1600 (the demo pictures') for others.
void PictureSize(const std::filesystem::path& picture, int& width, int& height);

// A link to an effect file of the scene holding `text` (scene HLSL, which our device cannot
// run: the class's own library effect plays instead), embedded through the current manager.
VQ_HLSLEffectFile EmbeddedEffect(const std::u16string& name, const std::string& text);
// Short HLSL texts of our own for the scene-supplied effects (day-to-night, heat distortion,
// waterfall), in the form such scenes carry them.
std::string DayToNightHlsl();
std::string HeatDistortionHlsl();
std::string WaterfallHlsl();

// Appends a slide (default times) on a flame light showing `picture` (embedded).
VQ_SlideContainer* AddFlameSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                                 const std::filesystem::path& picture, VQ_FlameLight** light = nullptr);

// "shaders2": a flame-light slide (band and distortion) with a fire object over the picture's
// upper half, then a slide with day-to-night, heat distortion, move in modes 0 and 3 and a
// four-layer waterfall with noise, each in its own stripe; the scene-supplied effects are
// embedded as HLSL so that they play through our fallback. The quads follow the picture's size
// (read from a PNG's header; other pictures count as 2560 x 1600).
std::vector<uint8_t> BuildShaders2Scene(const std::filesystem::path& picture);

}  // namespace scenebuild
