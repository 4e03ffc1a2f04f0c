// libFuzzer target over the WAV reader: any bytes either give no sound with a reason, or samples
// that lie inside the input, hold whole frames and match the format read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  const platform::audio::WavParse parse = platform::audio::ParseWav(bytes);
  if (!parse.wav) {
    if (parse.error.empty()) std::abort();
    return 0;
  }
  const platform::audio::WavData& wav = *parse.wav;
  const auto* first = reinterpret_cast<const uint8_t*>(wav.samples.data());
  if (first < data || first + wav.samples.size() > data + size) std::abort();
  const auto& f = wav.format;
  if (f.channels < 1 || f.channels > 8 || f.blockAlign == 0 || f.avgBytesPerSec == 0) std::abort();
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) std::abort();
  if (wav.samples.empty() || wav.samples.size() % f.blockAlign != 0) std::abort();
  // Touch every sample byte, so a span past the input shows under the sanitizer.
  unsigned sum = 0;
  for (std::byte b : wav.samples) sum += std::to_integer<unsigned>(b);
  return static_cast<int>(sum & 0);
}
