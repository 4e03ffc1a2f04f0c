// Our own bounded reader of RIFF/WAVE files. Sounds come from scene files, which people
// download, so nothing in the header is trusted: every chunk is bounded by the bytes present,
// sizes are computed in 64 bits, and a file that cannot be played as described yields an error
// text instead of a sound. The reader allocates nothing; the samples stay in the caller's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::audio {

// How the samples of one channel are stored.
enum class SampleType { U8, S16, S24, S32, F32 };

struct WavFormat {
  uint16_t formatTag = 0;       // 1 PCM, 3 IEEE float, 0xFFFE extensible (resolved to 1 or 3)
  uint16_t channels = 0;        // 1 to 8
  uint32_t samplesPerSec = 0;   // frames per second
  uint32_t avgBytesPerSec = 0;  // as the header states it; only the sound's length uses it
  uint16_t blockAlign = 0;      // bytes per frame, channels * bits / 8
  uint16_t bitsPerSample = 0;
  SampleType sample = SampleType::S16;
};

struct WavData {
  WavFormat format;
  std::span<const std::byte> samples;  // whole frames only, inside the parsed bytes
  unsigned soundLength = 0;            // hundredths of a second, from the stated byte rate
};

struct WavParse {
  std::optional<WavData> wav;  // empty: no sound
  std::string error;           // why not, with the offset where it matters
};

// Finds the RIFF chunk of form "WAVE", then its first "fmt " and first "data" chunks (in either
// order). "fmt " is read by its own size (at least 16 bytes); "data" is cut to the bytes
// present and to whole frames. A zero byte rate, a format other than 8/16/24/32-bit PCM or
// 32-bit float, a frame size that disagrees with the channels and bits, or no sample frame at
// all give no sound.
WavParse ParseWav(std::span<const std::byte> file);

}  // namespace platform::audio
