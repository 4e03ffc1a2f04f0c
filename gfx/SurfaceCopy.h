// CPU copies between level shadows, with scaling and format conversion among the colour
// formats (A8R8G8B8, X8R8G8B8, A8). Used where the backend has no device-side copy (null
// backend, managed destinations) and by tests.
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace gfx {

struct PixelView {
  Format format = Format::Unknown;
  uint8_t* bits = nullptr;
  uint32_t pitch = 0, width = 0, height = 0;
};

// Whether CopyPixels can read or write a format.
bool CpuCopyable(Format f);
// filterLinear false: nearest. Shrinking by more than 2 with a linear filter averages boxes.
// Returns false for formats it cannot convert (same formats always copy 1:1 when unscaled).
bool CopyPixels(const PixelView& src, const Rect& srcRect, PixelView& dst, const Rect& dstRect,
                bool filterLinear);
// Fills a rectangle of a colour format with a colour.
bool FillPixels(PixelView& dst, const Rect& rect, Color color);

}  // namespace gfx
