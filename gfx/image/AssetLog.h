// One log line per refused picture, mesh or effect, through the graphics layer's log (which the
// program points at its HTML log). The asset loaders run on loader threads and never throw for
// bad input: they return an empty result and report here.
#pragma once

#include <string>

namespace gfx {

void AssetLog(const std::string& line);

}  // namespace gfx
