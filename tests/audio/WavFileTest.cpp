// The WAV reader against hand-built headers: good files in their variants, then hostile and
// broken ones, each with the reason it gives.
#include "platform/audio/WavFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/audio/WavBytes.h"

namespace {

using namespace wavbytes;
using platform::audio::ParseWav;
using platform::audio::SampleType;

struct GoodCase {
  const char* name;
  Bytes file;
  SampleType sample;
  uint16_t channels;
  size_t sampleBytes;      // what the reader hands out
  unsigned soundLength;    // hundredths of a second
  friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
};

class WavGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(WavGood, ReadsFormatSamplesAndLength) {
  const GoodCase& c = GetParam();
  const auto parse = ParseWav(c.file);
  ASSERT_TRUE(parse.wav) << parse.error;
  EXPECT_EQ(parse.wav->format.sample, c.sample);
  EXPECT_EQ(parse.wav->format.channels, c.channels);
  EXPECT_EQ(parse.wav->samples.size(), c.sampleBytes);
  EXPECT_EQ(parse.wav->soundLength, c.soundLength);
  // The samples lie inside the file.
  EXPECT_GE(parse.wav->samples.data(), c.file.data());
  EXPECT_LE(parse.wav->samples.data() + parse.wav->samples.size(), c.file.data() + c.file.size());
}

Bytes Extensible(uint16_t code, uint16_t bits) {
  Bytes b = Fmt(0xFFFE, 2, 48000, 48000 * 2 * bits / 8, static_cast<uint16_t>(2 * bits / 8), bits, 18);
  b[16] = std::byte{22};  // cbSize
  Put16(b, bits);         // valid bits
  Put32(b, 3);            // channel mask
  Put16(b, code);
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  for (uint8_t t : tail) b.push_back(std::byte{t});
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavGood,
    ::testing::Values(
        // 441000 data bytes at 88200 bytes per second: 5 s.
        GoodCase{"stereo16_five_seconds",
                 Riff({Chunk("fmt ", PcmFmt(2, 22050, 16)), Chunk("data", Zeros(441000))}),
                 SampleType::S16, 2, 441000, 500},
        // A fmt chunk of 18 bytes (with cbSize) and a list chunk before the data.
        GoodCase{"fmt18_and_list_chunk",
                 Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8000, 1, 8, 18)), Chunk("LIST", Zeros(7)),
                       Chunk("data", Zeros(800))}),
                 SampleType::U8, 1, 800, 10},
        // data before fmt, as some writers do.
        GoodCase{"data_before_fmt",
                 Riff({Chunk("data", Zeros(4410)), Chunk("fmt ", PcmFmt(1, 44100, 16))}),
                 SampleType::S16, 1, 4410, 5},
        GoodCase{"pcm24", Riff({Chunk("fmt ", PcmFmt(1, 44100, 24)), Chunk("data", Zeros(300))}),
                 SampleType::S24, 1, 300, 0},
        GoodCase{"float32", Riff({Chunk("fmt ", Fmt(3, 1, 1000, 4000, 4, 32)), Chunk("data", Zeros(4000))}),
                 SampleType::F32, 1, 4000, 100},
        GoodCase{"extensible_pcm16", Riff({Chunk("fmt ", Extensible(1, 16)), Chunk("data", Zeros(1920))}),
                 SampleType::S16, 2, 1920, 1},
        // A data size past the end of the file is cut to the bytes present; the length follows.
        GoodCase{"data_size_lies",
                 Riff({Chunk("fmt ", PcmFmt(1, 1000, 16)), Chunk("data", Zeros(1000), 0x7FFFFFF0)}),
                 SampleType::S16, 1, 1000, 50},
        // A RIFF size past the end is cut too.
        GoodCase{"riff_size_lies",
                 Riff({Chunk("fmt ", PcmFmt(1, 1000, 16)), Chunk("data", Zeros(200))}, 0xFFFFFFF0),
                 SampleType::S16, 1, 200, 10},
        // A half frame at the end is left out of the samples, not of the length.
        GoodCase{"odd_data_bytes",
                 Riff({Chunk("fmt ", PcmFmt(1, 1000, 16)), Chunk("data", Zeros(201))}),
                 SampleType::S16, 1, 200, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// 50 MB of data at 8000 bytes per second: 625000 hundredths, although the data size times 100
// does not fit in 32 bits.
TEST(WavLength, ComputedIn64Bits) {
  const Bytes file = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8000, 1, 8)), Chunk("data", Zeros(50000000))});
  const auto parse = ParseWav(file);
  ASSERT_TRUE(parse.wav) << parse.error;
  EXPECT_EQ(parse.wav->soundLength, 625000u);
}

struct BadCase {
  const char* name;
  Bytes file;
  const char* error;
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class WavBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(WavBad, GivesNoSoundWithReason) {
  const BadCase& c = GetParam();
  const auto parse = ParseWav(c.file);
  EXPECT_FALSE(parse.wav);
  EXPECT_THAT(parse.error, ::testing::HasSubstr(c.error));
}

Bytes Truncated(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

const Bytes kGood = Riff({Chunk("fmt ", PcmFmt(1, 1000, 16)), Chunk("data", Zeros(100))});

INSTANTIATE_TEST_SUITE_P(
    Files, WavBad,
    ::testing::Values(
        BadCase{"empty", {}, "file too short: 12 bytes needed for the RIFF header, got 0"},
        BadCase{"not_riff", Truncated(Bytes(64, std::byte{'x'}), 64), "no RIFF chunk of form WAVE"},
        BadCase{"riff_of_other_form",
                [] { Bytes b = kGood; b[8] = std::byte{'A'}; return b; }(), "no RIFF chunk of form WAVE"},
        BadCase{"cut_in_fmt", Truncated(kGood, 30), "fmt chunk at offset 12 claims 16 bytes, 10 present"},
        BadCase{"cut_before_data", Truncated(kGood, 36), "no data chunk"},
        BadCase{"no_fmt", Riff({Chunk("data", Zeros(100))}), "no fmt chunk"},
        BadCase{"no_data", Riff({Chunk("fmt ", PcmFmt(1, 1000, 16))}), "no data chunk"},
        BadCase{"short_fmt", Riff({Chunk("fmt ", Fmt(1, 1, 1000, 2000, 2, 16, 14)), Chunk("data", Zeros(100))}),
                "fmt chunk at offset 12 is 14 bytes, 16 needed"},
        BadCase{"fmt_size_lies",
                Riff({Chunk("fmt ", PcmFmt(1, 1000, 16), 0x40000000), Chunk("data", Zeros(100))}),
                "claims 1073741824 bytes"},
        BadCase{"zero_byte_rate", Riff({Chunk("fmt ", Fmt(1, 1, 1000, 0, 2, 16)), Chunk("data", Zeros(100))}),
                "byte rate 0"},
        BadCase{"frame_size_lies", Riff({Chunk("fmt ", Fmt(1, 2, 1000, 4000, 1, 16)), Chunk("data", Zeros(100))}),
                "frame size 1 for 2 channels of 16 bits"},
        BadCase{"zero_channels", Riff({Chunk("fmt ", Fmt(1, 0, 1000, 2000, 0, 16)), Chunk("data", Zeros(100))}),
                "0 channels"},
        BadCase{"zero_rate", Riff({Chunk("fmt ", Fmt(1, 1, 0, 2000, 2, 16)), Chunk("data", Zeros(100))}),
                "sample rate 0"},
        BadCase{"adpcm", Riff({Chunk("fmt ", Fmt(2, 1, 1000, 2000, 2, 4)), Chunk("data", Zeros(100))}),
                "format tag 2 is not PCM or float"},
        BadCase{"pcm12", Riff({Chunk("fmt ", Fmt(1, 1, 1000, 2000, 2, 12)), Chunk("data", Zeros(100))}),
                "PCM with 12 bits per sample"},
        BadCase{"short_extensible", Riff({Chunk("fmt ", Fmt(0xFFFE, 1, 1000, 2000, 2, 16, 18)), Chunk("data", Zeros(100))}),
                "extensible fmt chunk is 18 bytes, 40 needed"},
        BadCase{"empty_data", Riff({Chunk("fmt ", PcmFmt(2, 1000, 16)), Chunk("data", Zeros(3))}),
                "no sample frames"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
