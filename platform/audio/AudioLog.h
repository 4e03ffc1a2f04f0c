// Where the sound layer reports what went wrong (a missing device, an unreadable sound). The
// program routes these lines into its log; until it does, they go to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace platform::audio {

// Replaces the sink; an empty function restores standard error. Thread-safe: lines may come from
// loader threads.
void SetAudioLogSink(std::function<void(std::string_view)> sink);

// One line to the sink.
void AudioLog(std::string_view line);

}  // namespace platform::audio
