// The sound layer's log sink.
#include "platform/audio/AudioLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform::audio {
namespace {

// Passes each line to the installed sink, or to standard error without one. One mutex covers both
// replacing and calling the sink, so a sink must not call AudioLog or SetAudioLogSink itself.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

}  // namespace

void SetAudioLogSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

void AudioLog(std::string_view line) {
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    Sink()(line);
  } else {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "audio: %.*s\n", static_cast<int>(line.size()), line.data());
  }
}

}  // namespace platform::audio
