// The icon view's arithmetic, free of Qt widgets so that it can be tested alone: the bounding
// box of the labels the overlay fix-up walks, the icon-size match against the other program's
// icons, and the first free cell for an icon nobody has placed yet.
#pragma once

#include <functional>
#include <vector>

#include "platform/desktop/Geometry.h"

namespace desktop {

// The icon sizes Ctrl+wheel steps through, smallest first.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 192, 256};
// The next size up (direction > 0) or down from `size`; `size` itself at either end. A size
// between two steps goes to the nearer step in that direction.
int StepIconSize(int size, int direction);

// Bounding box of the labels that start inside the client area (left <= client right, top <=
// client bottom); each label counts down to twice its height below its top (the text's
// shadow and a second line). Starts from the inverted client rectangle, so with no label
// inside it stays inverted (right < left).
platform::Rect ComputeLabelBounds(const std::vector<platform::Rect>& labels,
                                  const platform::Rect& client);

// Steps our icon size from `start` towards `target` (the other program's size) with `step`
// (the Ctrl+wheel zoom: direction +1 or -1, returns the new size). Stops at the target, when
// a step changes nothing, when a step jumps over the target (that size stays), and after one
// pass through the sizes. A target of 0 or less leaves `start`. Returns the final size.
int MatchIconSize(int start, int target, const std::function<int(int direction)>& step);

// The first cell of `cell` size, counted column by column from `area`'s top-left, that
// overlaps none of `occupied`; `area`'s top-left when every cell is taken.
platform::Rect FirstFreeCell(const std::vector<platform::Rect>& occupied,
                             const platform::Rect& area, int cellWidth, int cellHeight);

}  // namespace desktop
