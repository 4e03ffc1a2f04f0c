// Builds RIFF/WAVE bytes for tests, chunk by chunk, with sizes that may lie.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavbytes {

using Bytes = std::vector<std::byte>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(std::byte(v & 0xFF));
  b.push_back(std::byte((v >> 8) & 0xFF));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(std::byte(id[i]));
}

// One chunk; `statedSize` overrides the size field (to lie), the body is padded to even length.
inline Bytes Chunk(const char* id, const Bytes& body, int64_t statedSize = -1) {
  Bytes b;
  PutId(b, id);
  Put32(b, statedSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(statedSize));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(std::byte{0});
  return b;
}

// A "fmt " body of `size` bytes (16, 18 or shorter to cut it).
inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byteRate,
                 uint16_t blockAlign, uint16_t bits, size_t size = 16) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, byteRate);
  Put16(b, blockAlign);
  Put16(b, bits);
  if (size > 16) Put16(b, 0);
  b.resize(size);
  return b;
}

inline Bytes PcmFmt(uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return Fmt(1, channels, rate, rate * align, align, bits);
}

inline Bytes Riff(const std::vector<Bytes>& chunks, int64_t statedSize = -1) {
  Bytes body;
  PutId(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutId(b, "RIFF");
  Put32(b, statedSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(statedSize));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes Zeros(size_t n) { return Bytes(n, std::byte{0}); }

// A mono 16-bit sine at `freq` Hz and `amplitude` (0..1) as data bytes.
inline Bytes Sine16(uint32_t rate, double freq, double seconds, double amplitude) {
  Bytes b;
  const size_t frames = static_cast<size_t>(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2.0 * 3.14159265358979 * freq * i / rate);
    Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  return b;
}

// A complete mono 16-bit WAV file of a sine.
inline Bytes SineWav(uint32_t rate, double freq, double seconds, double amplitude) {
  return Riff({Chunk("fmt ", PcmFmt(1, rate, 16)), Chunk("data", Sine16(rate, freq, seconds, amplitude))});
}

}  // namespace wavbytes
