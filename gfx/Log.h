// Where the graphics layer reports problems (shader compile errors, refused calls, unknown
// values). The program points it at its log; by default lines go to standard error.
#pragma once

#include <functional>
#include <string>

namespace gfx {

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink (null restores standard error); returns the previous one. Thread-safe.
LogSink SetLogSink(LogSink sink);
void Log(const std::string& line);

}  // namespace gfx
