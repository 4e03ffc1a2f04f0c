// "lights1": the light layers' scene, one slide per case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class VQ_2D_Light;
class VQ_SlideShow_Light;

namespace scenebuild {

// Appends a slide on `picture` whose layer is `layer` (taken; it gets the picture's link) and
// returns the layer (call inside WriteScene's `build`).
VQ_2D_Light* AddLayerSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                           const std::filesystem::path& picture, VQ_2D_Light* layer);
// One slide that stays, on `picture`, with `layer` (taken) as its background layer; `adjust`
// (when given) is called once the layer holds the picture's link.
std::vector<uint8_t> BuildLayerScene(const std::filesystem::path& picture, VQ_2D_Light* layer,
                                     const std::function<void(VQ_2D_Light&)>& adjust = {});

// Four slides on `picture`: the glass ball over a gradient, wobbling; the glass ball over the
// picture as its backdrop, with black margins in fit mode; the matrix code over the picture;
// the matrix code on black, weighted by the picture's luminance.
std::vector<uint8_t> BuildLightsScene(const std::filesystem::path& picture);

}  // namespace scenebuild
