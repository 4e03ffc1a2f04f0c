// Scenes of shader effects, written through the classes' own Write operations: one effect over
// a picture (the golden scenes) and "shaders1", a slide with every shader-effect class in the
// modes 0, 1 and 2, the light blends in all five blends and a two-frame pattern. Masks are made
// here (A8R8G8B8 DDS pictures) and stored under each object's mask key in the document's
// saved-target table, which is where a scene keeps them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

class VQ_FX_Constructor;
class VQ_SlideContainer;

namespace scenebuild {

// A w x h A8R8G8B8 DDS picture of pixel(x, y) (A8R8G8B8 values).
std::vector<uint8_t> PixelPicture(int w, int h, const std::function<uint32_t(int x, int y)>& pixel);
// A w x h A8R8G8B8 DDS picture: opaque white where `inside`, transparent black elsewhere.
std::vector<uint8_t> MaskPicture(int w, int h, const std::function<bool(int x, int y)>& inside);
// A w x h V8U8 DDS bump picture: the signed (du, dv) pair of each pixel, row by row.
std::vector<uint8_t> BumpPicture(int w, int h,
                                 const std::function<std::pair<int8_t, int8_t>(int x, int y)>& dudv);
// A w x h A8R8G8B8 DDS picture of two-colour checks of `cell` pixels (colours as A8R8G8B8).
std::vector<uint8_t> CheckPicture(int w, int h, int cell, uint32_t a, uint32_t b);

// Appends the effect (taking it) to the slide's objects, its quad covering the picture
// (width x height), with `mask` (DDS bytes; empty: no mask) stored under its mask key in the
// current manager's saved-target table (call inside WriteScene's `build`).
void AddEffect(VQ_SlideContainer& slide, VQ_FX_Constructor* effect, float width, float height,
               const std::vector<uint8_t>& mask);
// Embeds a one-frame pattern picture for a pattern brush (DDS bytes) and returns its link path.
// Gives the brush two frames (0.5 s each) when `second` is not empty.
void SetPattern(VQ_FX_Constructor& brush, const std::vector<uint8_t>& first,
                const std::vector<uint8_t>& second = {});

// One slide that stays on `picture` (its size width x height) with the effects `make` returns,
// each object i masked to the i-th of n equal horizontal stripes of the picture's right half
// (with `masked`; else without masks: everywhere).
std::vector<uint8_t> BuildEffectScene(
    const std::filesystem::path& picture, int width, int height,
    const std::function<std::vector<VQ_FX_Constructor*>()>& make, bool masked = true);

// "shaders1": one staying slide on `picture` with every shader-effect class in modes 0, 1 and
// 2, the light blends in all five blends and a two-frame pattern, each in its own stripe.
std::vector<uint8_t> BuildShaderScene(const std::filesystem::path& picture);

}  // namespace scenebuild
