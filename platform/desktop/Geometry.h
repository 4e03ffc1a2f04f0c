// Rectangles in root-window (virtual desktop) coordinates, shared by the monitor list, the host
// window's placement and the log.
#pragma once

#include <cstdint>

namespace platform {

// X window id (an XID). 0 means no window.
using WindowId = uint32_t;

// Left and top are inside, right and bottom just outside, as on the desktop the program's
// settings and logs were written for.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

}  // namespace platform
