/*
 * Hands the sound layer a sink that captures the log by reference, so unroute before that log is
 * destroyed.
 */
#include "app/SoundLog.h"

#include <string>

#include "app/Log.h"
#include "platform/audio/AudioLog.h"

void RouteSoundLog(log_stream& log) {
  platform::audio::SetAudioLogSink(
      [&log](std::string_view line) { log.Error("Sound", "sound", std::string(line)); });
}

void UnrouteSoundLog() { platform::audio::SetAudioLogSink({}); }
