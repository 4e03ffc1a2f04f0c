// Scenes of the third group of shader effects (cloud, expand, radial wave, rotation, bend, the
// three Kolvane flows, perspective and stretch): "shaders3" and the objects the golden tests
// draw one at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class VQ_FX_Constructor;

namespace scenebuild {

// A short HLSL text of our own for a scene-supplied effect with the given techniques'
// parameter names, in the form such scenes carry it (our device cannot run it: the class's
// library effect plays instead).
std::string SceneEffectHlsl(const std::vector<std::string>& floats);

// The ten classes, configured to show clearly over a width x height picture in `mode`, centred
// (and their lines drawn) through (cx, cy); the eight whose effect comes from the scene carry
// embedded HLSL (call inside WriteScene's `build`). The cloud uses library picture 8.
std::vector<VQ_FX_Constructor*> MakeShaders3Effects(int mode, float cx, float cy);

// "shaders3": one staying slide on `picture` with the ten classes in mode 1, each in its own
// stripe of the picture's right half, and a slide with the cloud in mode 0 and 2 and the
// radial wave, the vortical flow and the perspective in modes 0 and 2. The quads follow the
// picture's size (read from a PNG's header; other pictures count as 2560 x 1600).
std::vector<uint8_t> BuildShaders3Scene(const std::filesystem::path& picture);

// "screenfx", a scene of every background layer (the plain light, the flame light, the glass
// ball, the matrix code, the underwater light, the lake with a generated V8U8 normal map and
// the water ring over the light map, one per slide) and the 22 shader-effect classes spread
// over them in modes 0, 1 and 2, each with its mask in a stripe of the picture's right half;
// the scene-supplied effects are embedded as HLSL so that our fallbacks draw them.
std::vector<uint8_t> BuildScreenfxScene(const std::filesystem::path& picture);

}  // namespace scenebuild
