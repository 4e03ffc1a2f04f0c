// The graphics layer's log sink (see Log.h).
#include "gfx/Log.h"

#include <cstdio>
#include <mutex>

namespace gfx {
namespace {
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(SinkMutex());
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

void Log(const std::string& line) {
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    Sink()(line);
  } else {
    std::fprintf(stderr, "gfx: %s\n", line.c_str());
  }
}

}  // namespace gfx
