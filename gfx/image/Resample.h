// Resizing 32-bit pixels (four 8-bit channels, each filtered on its own, straight alpha) with
// the triangle filter: separable, edges clamped, a pixel's centre at +0.5. Enlarging
// interpolates linearly between the nearest source pixels; shrinking by a factor s averages
// over a triangle s source pixels wide on each side. Weights are worked out once per column and
// per row and applied in fixed point, so results are within one step of a floating-point
// filter of the same kernel.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx {

// `src` holds `width` x `height` pixels, rows packed; the result `out_width` x `out_height`.
// Sizes of 0 give an empty result.
std::vector<uint8_t> ResampleTriangle(const std::vector<uint8_t>& src, uint32_t width,
                                      uint32_t height, uint32_t out_width, uint32_t out_height);

}  // namespace gfx
