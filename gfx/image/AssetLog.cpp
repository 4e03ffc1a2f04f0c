// Log sink of the asset loaders.
#include "gfx/image/AssetLog.h"

#include <cstdio>
#include <mutex>

namespace gfx {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

AssetLogSink& Sink() {
  static AssetLogSink sink;
  return sink;
}

}  // namespace

void SetAssetLogSink(AssetLogSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink() = std::move(sink);
}

void AssetLog(const std::string& line) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  if (Sink()) {
    Sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace gfx
