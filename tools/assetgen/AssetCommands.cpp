// The table of assetgen's commands. A new resource adds its generator (in the file of its
// family) and one line here, and records the command in docs/resources.md.
#include "tools/assetgen/AssetCommands.h"

#include "tools/assetgen/Pictures.h"

namespace assetgen {

std::span<const Command> Commands() {
  static const Command kCommands[] = {
      {"backdrop5", "resources/library/pictures/backdrop5.png",
       "picture 5: neutral backdrop, a vertical blue-grey gradient, 256 x 256", &Backdrop5},
      {"bump62", "resources/library/pictures/bump62.png",
       "picture 62: tileable bump map, smooth noise around 128 in red and green, 128 x 128",
       &Bump62},
      {"waterbump89", "resources/library/pictures/waterbump89.png",
       "picture 89: tileable water bump, the slopes of a rippled surface around 128 in red and "
       "green, 256 x 256",
       &WaterBump89},
  };
  return kCommands;
}

}  // namespace assetgen
