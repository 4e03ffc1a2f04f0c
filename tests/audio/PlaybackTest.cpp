// Sound buffers and the device on the disk driver: level, pan and mute as they come out in the
// mixed samples, playing once and looping, MP3 decoding, hostile WAV files, and the silent mode
// without a driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/SoundBuffer.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/WavBytes.h"

namespace {

using namespace platform::audio;
using namespace std::chrono_literals;
using capture::FindSegments;
using capture::Segment;
using capture::WaitFor;

constexpr int kRate = 44100;
constexpr double kAmplitude = 0.5;
const double kFullPeak = kAmplitude * 32767.0;

std::vector<std::byte> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> out(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) out[i] = std::byte(raw[i]);
  return out;
}

std::string Fixture(const char* name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = capture::UseDiskDriver();
    ASSERT_TRUE(OpenAudioDevice());
    const MixFormat mix = AudioMixFormat();
    ASSERT_EQ(mix.rate, kRate);
    ASSERT_EQ(mix.channels, 2);
    SetVolume(100, false);
  }
  void TearDown() override {
    CloseAudioDevice();
    std::filesystem::remove(path_);
  }
  // Closes the device and returns what it mixed.
  std::vector<int16_t> Mixed() {
    CloseAudioDevice();
    return capture::ReadStereo(path_);
  }
  static void PlayToEnd(SoundBuffer& b) {
    b.Play(false);
    ASSERT_TRUE(WaitFor([&] { return !b.IsPlaying(); }, 3s));
    std::this_thread::sleep_for(40ms);  // a gap of silence before the next sound
  }

  std::string path_;
};

TEST_F(Playback, LevelAndPanShowInTheSamples) {
  auto load = LoadWavBuffer(wavbytes::SineWav(kRate, 1000, 0.1, kAmplitude));
  ASSERT_TRUE(load.buffer) << load.error;
  SoundBuffer& b = *load.buffer;
  struct Case { int level, pan; double left, right; };
  const Case cases[] = {
      {0, 0, 1, 1},
      {-600, 0, 0.501, 0.501},    // -6 dB on both sides
      {0, -2000, 1, 0.1},         // towards the left: the right side 20 dB down
      {0, 10000, 0, 1},           // full right
      {-600, 600, 0.251, 0.501},  // both at once
  };
  for (const Case& c : cases) {
    b.SetLevel(c.level);
    b.SetPan(c.pan);
    PlayToEnd(b);
  }
  PlayToEnd(b);  // played again without setting anything: the pan still holds
  const auto segments = FindSegments(Mixed(), kRate);
  ASSERT_EQ(segments.size(), std::size(cases) + 1);
  for (size_t i = 0; i < segments.size(); ++i) {
    const Case& c = cases[std::min(i, std::size(cases) - 1)];
    SCOPED_TRACE(i);
    EXPECT_NEAR(segments[i].peakLeft / kFullPeak, c.left, 0.01);
    EXPECT_NEAR(segments[i].peakRight / kFullPeak, c.right, 0.01);
    EXPECT_NEAR(segments[i].Seconds(kRate), 0.1, 0.005);
    EXPECT_NEAR(segments[i].frequency, 1000, 20);
  }
}

TEST_F(Playback, MuteSilencesBuffersMusicAndDecodedSounds) {
  auto wav = LoadWavBuffer(wavbytes::SineWav(kRate, 1000, 0.1, kAmplitude));
  auto mp3 = LoadMp3Buffer(ReadFile(Fixture("short.mp3")));
  ASSERT_TRUE(wav.buffer) << wav.error;
  ASSERT_TRUE(mp3.buffer) << mp3.error;
  MusicStream music;

  SetVolume(100, true);
  wav.buffer->Play(false);
  mp3.buffer->Play(false);
  ASSERT_TRUE(music.PlayAudioFile(Fixture("a.mp3")));
  std::this_thread::sleep_for(400ms);
  music.Stop();

  SetVolume(50, false);  // -25 dB on buffers
  PlayToEnd(*wav.buffer);
  const auto mixed = Mixed();
  const auto segments = FindSegments(mixed, kRate, 0);
  ASSERT_EQ(segments.size(), 1u);  // only the unmuted play made any sound at all
  EXPECT_NEAR(segments[0].peakLeft / kFullPeak, 0.0562, 0.002);
  EXPECT_NEAR(segments[0].Seconds(kRate), 0.1, 0.005);
}

TEST_F(Playback, PlaysOnceOrLooping) {
  auto load = LoadWavBuffer(wavbytes::SineWav(kRate, 500, 0.05, kAmplitude));
  ASSERT_TRUE(load.buffer);
  SoundBuffer& b = *load.buffer;
  b.Play(false);
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_FALSE(b.IsLooping());
  EXPECT_TRUE(WaitFor([&] { return !b.IsPlaying(); }, 2s));
  std::this_thread::sleep_for(40ms);

  b.Play(true);
  EXPECT_TRUE(b.IsLooping());
  std::this_thread::sleep_for(300ms);  // six times its length
  EXPECT_TRUE(b.IsPlaying());
  b.Stop();
  EXPECT_FALSE(b.IsPlaying());

  const auto segments = FindSegments(Mixed(), kRate);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_NEAR(segments[0].Seconds(kRate), 0.05, 0.003);
  EXPECT_GT(segments[1].Seconds(kRate), 0.25);  // the loop ran on without a gap
}

TEST_F(Playback, Mp3DecodesIntoABufferWithItsLength) {
  // 1.57 s: whole seconds count, as hundredths.
  auto longer = LoadMp3Buffer(ReadFile(Fixture("long.mp3")));
  ASSERT_TRUE(longer.buffer) << longer.error;
  EXPECT_EQ(longer.soundLength, 100u);
  EXPECT_NEAR(static_cast<double>(longer.buffer->Frames()) / kRate, 1.57, 0.03);

  auto shorter = LoadMp3Buffer(ReadFile(Fixture("short.mp3")));
  ASSERT_TRUE(shorter.buffer) << shorter.error;
  EXPECT_EQ(shorter.soundLength, 0u);
  shorter.buffer->SetPan(-10000);
  PlayToEnd(*shorter.buffer);
  const auto segments = FindSegments(Mixed(), kRate);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_NEAR(segments[0].frequency, 660, 15);
  EXPECT_EQ(segments[0].peakRight, 0);

  auto garbage = LoadMp3Buffer(std::vector<std::byte>(5000, std::byte{0x55}));
  EXPECT_FALSE(garbage.buffer);
  EXPECT_FALSE(LoadMp3Buffer({}).buffer);
}

TEST_F(Playback, HostileWavFilesGiveNoSoundAndNoCrash) {
  using namespace wavbytes;
  const Bytes good = SineWav(kRate, 1000, 0.05, kAmplitude);
  const std::vector<Bytes> bad = {
      Bytes(good.begin(), good.begin() + 20),  // cut inside the fmt chunk
      Bytes(good.begin(), good.begin() + 36),  // cut before the data chunk
      Riff({Chunk("fmt ", Fmt(1, 1, kRate, 0, 2, 16)), Chunk("data", Zeros(100))}),       // byte rate 0
      Riff({Chunk("fmt ", Fmt(1, 1, kRate, 88200, 2, 16, 12)), Chunk("data", Zeros(100))}),  // short fmt
      Riff({Chunk("fmt ", PcmFmt(1, kRate, 16), 0x7FFFFFFF), Chunk("data", Zeros(100))}),   // fmt lies
      Riff({Chunk("fmt ", Fmt(1, 8, kRate, 0xFFFFFFFF, 0xFFFF, 0xFFFF)), Chunk("data", Zeros(64))}),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    const SoundLoad load = LoadWavBuffer(bad[i]);
    EXPECT_FALSE(load.buffer);
    EXPECT_FALSE(load.parsed);
    EXPECT_FALSE(load.error.empty());
  }
  // A data size that lies is cut to the samples present, which play.
  Bytes lying = Riff({Chunk("fmt ", PcmFmt(1, kRate, 16)), Chunk("data", Sine16(kRate, 1000, 0.05, kAmplitude), 0x7FFFFF00)});
  const SoundLoad load = LoadWavBuffer(lying);
  ASSERT_TRUE(load.buffer) << load.error;
  EXPECT_EQ(load.buffer->Frames(), static_cast<uint64_t>(kRate * 0.05));
  // A tiny sample rate that would convert to gigabytes of mix is refused.
  const SoundLoad huge = LoadWavBuffer(Riff({Chunk("fmt ", PcmFmt(2, 100, 16)), Chunk("data", Zeros(4000000))}));
  EXPECT_FALSE(huge.buffer);
  EXPECT_TRUE(huge.parsed);
  EXPECT_THAT(huge.error, ::testing::HasSubstr("too long"));
}

TEST_F(Playback, FormatsConvertToTheMix) {
  using namespace wavbytes;
  // A stereo 8-bit file at 22050 Hz with its left side loud and its right side silent.
  Bytes data;
  for (int i = 0; i < 2205; ++i) {
    data.push_back(std::byte(i % 22 < 11 ? 0xC0 : 0x40));  // left: square wave, 1002 Hz
    data.push_back(std::byte{0x80});                       // right: silence
  }
  auto load = LoadWavBuffer(Riff({Chunk("fmt ", PcmFmt(2, 22050, 8)), Chunk("data", data)}));
  ASSERT_TRUE(load.buffer) << load.error;
  EXPECT_EQ(load.soundLength, 10u);
  EXPECT_NEAR(static_cast<double>(load.buffer->Frames()), 4410, 4);
  PlayToEnd(*load.buffer);
  const auto segments = FindSegments(Mixed(), kRate);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_GT(segments[0].peakLeft, 12000);
  EXPECT_LT(segments[0].peakRight, 200);
  EXPECT_NEAR(segments[0].frequency, 1002, 30);
}

TEST(AudioDevice, LeavesSignalHandlersAlone) {
  capture::UseDiskDriver();
  struct sigaction before[2], after[2];
  sigaction(SIGINT, nullptr, &before[0]);
  sigaction(SIGTERM, nullptr, &before[1]);
  ASSERT_TRUE(OpenAudioDevice());
  sigaction(SIGINT, nullptr, &after[0]);
  sigaction(SIGTERM, nullptr, &after[1]);
  CloseAudioDevice();
  EXPECT_EQ(after[0].sa_handler, before[0].sa_handler);
  EXPECT_EQ(after[1].sa_handler, before[1].sa_handler);
}

TEST(AudioDevice, WithoutADriverPlaysSilentlyAndLogsOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> lines;
  SetAudioLogSink([&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(OpenAudioDevice());
  EXPECT_FALSE(OpenAudioDevice());
  EXPECT_FALSE(IsAudioDeviceOpen());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::HasSubstr("silent"));

  // Everything still works, without sound; a WAV still knows its length.
  SetVolume(30, false);
  const SoundLoad wav = LoadWavBuffer(wavbytes::SineWav(8000, 440, 0.5, 0.5));
  EXPECT_TRUE(wav.parsed);
  EXPECT_EQ(wav.soundLength, 50u);
  EXPECT_FALSE(wav.buffer);
  EXPECT_FALSE(LoadMp3Buffer(ReadFile(Fixture("a.mp3"))).buffer);
  MusicStream music;
  EXPECT_FALSE(music.PlayAudioFile(Fixture("a.mp3")));
  EXPECT_EQ(music.ReadGraphEvent(), -1);
  music.Stop();
  EXPECT_EQ(lines.size(), 1u);
  SetAudioLogSink(nullptr);
  CloseAudioDevice();
}

}  // namespace
