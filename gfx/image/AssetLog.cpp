// Asset log lines go to the graphics layer's log.
#include "gfx/image/AssetLog.h"

#include "gfx/Log.h"

namespace gfx {

void AssetLog(const std::string& line) { Log(line); }

}  // namespace gfx
