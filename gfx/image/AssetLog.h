// One log line per refused picture, mesh or effect. The asset loaders run on loader threads
// and never throw for bad input: they return an empty result and report here. The program
// routes the sink into its HTML log; tests capture it. Default: standard error.
#pragma once

#include <functional>
#include <string>

namespace gfx {

using AssetLogSink = std::function<void(const std::string& line)>;

// Replaces the sink (an empty function restores standard error). Thread-safe.
void SetAssetLogSink(AssetLogSink sink);

// Writes one line through the current sink. Thread-safe; the sink is called under a lock.
void AssetLog(const std::string& line);

}  // namespace gfx
