#include "host/desktop/IconGeometry.h"

#include <algorithm>
#include <iterator>

namespace desktop {

namespace {

bool Overlaps(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

int StepIconSize(int size, int direction) {
  if (direction > 0) {
    for (int s : kIconSizes) {
      if (s > size) return s;
    }
  } else if (direction < 0) {
    for (auto it = std::rbegin(kIconSizes); it != std::rend(kIconSizes); ++it) {
      if (*it < size) return *it;
    }
  }
  return size;
}

platform::Rect ComputeLabelBounds(const std::vector<platform::Rect>& labels,
                                  const platform::Rect& client) {
  platform::Rect bounds{client.right, client.bottom, client.left, client.top};
  for (const platform::Rect& label : labels) {
    if (label.left > client.right || label.top > client.bottom) continue;
    bounds.left = std::min(bounds.left, label.left);
    bounds.top = std::min(bounds.top, label.top);
    bounds.right = std::max(bounds.right, label.right);
    bounds.bottom = std::max(bounds.bottom, 2 * label.bottom - label.top);
  }
  return bounds;
}

int MatchIconSize(int start, int target, const std::function<int(int direction)>& step) {
  if (target <= 0) return start;
  int size = start;
  // One pass through the sizes is as far as any start can be from any target.
  for (size_t i = 0; i < std::size(kIconSizes) && size != target; ++i) {
    const int before = size - target;
    size = step(before > 0 ? -1 : 1);
    const int after = size - target;
    if (size - target == before) break;                 // the zoom is at its end
    if ((before > 0) != (after > 0) && after != 0) break;  // jumped over: that size stays
  }
  return size;
}

platform::Rect FirstFreeCell(const std::vector<platform::Rect>& occupied,
                             const platform::Rect& area, int cellWidth, int cellHeight) {
  if (cellWidth <= 0 || cellHeight <= 0) return {area.left, area.top, area.left, area.top};
  for (int x = area.left; x + cellWidth <= area.right; x += cellWidth) {
    for (int y = area.top; y + cellHeight <= area.bottom; y += cellHeight) {
      const platform::Rect cell{x, y, x + cellWidth, y + cellHeight};
      if (std::none_of(occupied.begin(), occupied.end(),
                       [&](const platform::Rect& r) { return Overlaps(r, cell); })) {
        return cell;
      }
    }
  }
  return {area.left, area.top, area.left + cellWidth, area.top + cellHeight};
}

}  // namespace desktop
