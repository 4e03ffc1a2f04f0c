// "bursts": the burst, fountain, splash and spray systems and their nine effects on one slide,
// each in a cell of a 4 x 4 grid over a 640 x 480 picture, each with a look of its own (a burst
// on a random timeline, a water jet under gravity, fire with a glow, smoke in a wind, aimed
// light beams, fog, ...). The objects are also made one at a time for the goldens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/Math.h"

class ZQK_ParticleSystemCtrl;

namespace scenebuild {

enum class BurstKind {
  kBurst, kFountain, kFire, kSmoke, kWaterJet, kLightBeams, kFireStream,
  kSplash, kSpray, kFog, kBokehLights, kSmoke3, kShimmer
};
inline constexpr int kBurstKinds = 13;

// kOwn: the object's own look; kParent: the classes that only rename their parent (water jet,
// light beams, fire stream; bokeh lights, smoke 3, shimmer) take the fountain's or the spray's
// look, the others their own.
enum class BurstLook { kOwn, kParent };

// A new placed object (keep-id set) of `kind` about `centre`, under the continuous timeline.
ZQK_ParticleSystemCtrl* MakeBurstObject(BurstKind kind, base::Vec3 centre,
                                        BurstLook look = BurstLook::kOwn);
// The centre of grid cell `which` (0..15) of 160 x 120 pixels.
base::Vec3 BurstCellCentre(int which);

// One slide that stays on `picture`, every kind once in its cell (the burst and the splash on
// random timelines).
std::vector<uint8_t> BuildBurstsScene(const std::filesystem::path& picture);
// The scene's own 640 x 480 backdrop in the source tree (the picture when none is given).
std::filesystem::path BurstsBackdrop();

}  // namespace scenebuild
