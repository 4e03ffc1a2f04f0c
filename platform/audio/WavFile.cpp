// The bounded RIFF/WAVE reader.
#include "platform/audio/WavFile.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::audio {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by the extensible sub-format GUIDs of PCM and float (after the 16-bit code).
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t U16(std::span<const std::byte> b, size_t at) {
  return static_cast<uint16_t>(std::to_integer<unsigned>(b[at]) |
                               (std::to_integer<unsigned>(b[at + 1]) << 8));
}

uint32_t U32(std::span<const std::byte> b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}

bool IsId(std::span<const std::byte> b, size_t at, const char (&id)[5]) {
  return std::memcmp(b.data() + at, id, 4) == 0;
}

WavParse Fail(std::string why) {
  WavParse out;
  out.error = std::move(why);
  return out;
}

std::string At(uint64_t offset) { return " at offset " + std::to_string(offset); }

}  // namespace

WavParse ParseWav(std::span<const std::byte> file) {
  const uint64_t size = file.size();
  if (size < 12) {
    return Fail("file too short: 12 bytes needed for the RIFF header, got " +
                std::to_string(size));
  }

  // The RIFF chunk of form WAVE among the top-level chunks; its body is cut to the bytes present.
  uint64_t body = 0, end = 0;
  bool found = false;
  for (uint64_t pos = 0; pos + 8 <= size;) {
    const uint64_t chunkSize = U32(file, pos + 4);
    if (IsId(file, pos, "RIFF") && pos + 12 <= size && IsId(file, pos + 8, "WAVE")) {
      body = pos + 12;
      end = std::min<uint64_t>(pos + 8 + chunkSize, size);
      found = true;
      break;
    }
    pos += 8 + chunkSize + (chunkSize & 1);
  }
  if (!found) return Fail("no RIFF chunk of form WAVE");

  std::optional<uint64_t> fmtAt, dataAt;
  uint64_t fmtSize = 0, dataSize = 0;
  for (uint64_t pos = body; pos + 8 <= end;) {
    const uint64_t chunkSize = U32(file, pos + 4);
    const uint64_t present = end - (pos + 8);
    if (!fmtAt && IsId(file, pos, "fmt ")) {
      if (chunkSize > present) {
        return Fail("fmt chunk" + At(pos) + " claims " + std::to_string(chunkSize) +
                    " bytes, " + std::to_string(present) + " present");
      }
      fmtAt = pos + 8;
      fmtSize = chunkSize;
    } else if (!dataAt && IsId(file, pos, "data")) {
      dataAt = pos + 8;
      dataSize = std::min(chunkSize, present);
    }
    pos += 8 + chunkSize + (chunkSize & 1);
  }
  if (!fmtAt) return Fail("no fmt chunk");
  if (!dataAt) return Fail("no data chunk");
  if (fmtSize < 16) {
    return Fail("fmt chunk" + At(*fmtAt - 8) + " is " + std::to_string(fmtSize) +
                " bytes, 16 needed");
  }

  WavFormat f;
  const uint64_t o = *fmtAt;
  f.formatTag = U16(file, o);
  f.channels = U16(file, o + 2);
  f.samplesPerSec = U32(file, o + 4);
  f.avgBytesPerSec = U32(file, o + 8);
  f.blockAlign = U16(file, o + 12);
  f.bitsPerSample = U16(file, o + 14);

  if (f.formatTag == kFormatExtensible) {
    // cbSize (2), valid bits (2), channel mask (4), sub-format GUID (16).
    if (fmtSize < 40 || U16(file, o + 16) < 22) {
      return Fail("extensible fmt chunk is " + std::to_string(fmtSize) + " bytes, 40 needed");
    }
    const uint64_t guid = o + 24;
    if (std::memcmp(file.data() + guid + 2, kSubFormatTail, sizeof kSubFormatTail) != 0) {
      return Fail("extensible fmt chunk with an unknown sub-format");
    }
    f.formatTag = U16(file, guid);
  }

  if (f.formatTag == kFormatPcm) {
    switch (f.bitsPerSample) {
      case 8: f.sample = SampleType::U8; break;
      case 16: f.sample = SampleType::S16; break;
      case 24: f.sample = SampleType::S24; break;
      case 32: f.sample = SampleType::S32; break;
      default:
        return Fail("PCM with " + std::to_string(f.bitsPerSample) + " bits per sample");
    }
  } else if (f.formatTag == kFormatFloat) {
    if (f.bitsPerSample != 32) {
      return Fail("float samples of " + std::to_string(f.bitsPerSample) + " bits");
    }
    f.sample = SampleType::F32;
  } else {
    return Fail("format tag " + std::to_string(f.formatTag) + " is not PCM or float");
  }

  if (f.channels < 1 || f.channels > 8) {
    return Fail(std::to_string(f.channels) + " channels");
  }
  if (f.samplesPerSec < 100 || f.samplesPerSec > 384000) {
    return Fail("sample rate " + std::to_string(f.samplesPerSec));
  }
  if (uint32_t{f.blockAlign} != uint32_t{f.channels} * f.bitsPerSample / 8) {
    return Fail("frame size " + std::to_string(f.blockAlign) + " for " +
                std::to_string(f.channels) + " channels of " +
                std::to_string(f.bitsPerSample) + " bits");
  }
  if (f.avgBytesPerSec == 0) return Fail("byte rate 0");

  const uint64_t frames = dataSize / f.blockAlign;
  if (frames == 0) return Fail("no sample frames in the data chunk" + At(*dataAt - 8));

  WavData wav;
  wav.format = f;
  wav.samples = file.subspan(static_cast<size_t>(*dataAt), static_cast<size_t>(frames * f.blockAlign));
  // The length the header's byte rate gives for the data chunk's stated bytes present.
  const double hundredths =
      std::floor(static_cast<double>(dataSize) * 100.0 / f.avgBytesPerSec + 0.5);
  wav.soundLength = hundredths >= std::numeric_limits<unsigned>::max()
                        ? std::numeric_limits<unsigned>::max()
                        : static_cast<unsigned>(hundredths);
  WavParse out;
  out.wav = wav;
  return out;
}

}  // namespace platform::audio
