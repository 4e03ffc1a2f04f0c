// Sound objects on the disk driver: a WAV object's volume and pan, an MP3 object's volume and
// balance, as they come out in the mixed samples; looping, playing once and stopping by the
// timeline; the slide switched away; mute reaching both kinds; an MP3 object's length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "host/sound/SoundClasses.h"
#include "host/sound/VQ_MP3_Constructor.h"
#include "host/sound/VQ_Sound.h"
#include "host/sound/VQ_WAV_Constructor.h"
#include "platform/audio/AudioDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/TimeLines.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/MixClock.h"
#include "tests/audio/WavBytes.h"

namespace {

using namespace std::chrono_literals;
using capture::FindSegments;
using capture::WaitFor;

constexpr int kRate = 44100;
constexpr double kAmplitude = 0.5;
const double kFullPeak = kAmplitude * 32767.0;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

std::string Fixture(const char* name) { return std::string(AUDIO_FIXTURES) + "/" + name; }
std::string OwnFixture(const char* name) { return std::string(SOUND_FIXTURES) + "/" + name; }

class SoundObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSoundClasses();
    path_ = capture::UseDiskDriver();
    ASSERT_TRUE(platform::audio::OpenAudioDevice());
    platform::audio::SetVolume(100, false);
    scope_ = std::make_unique<ScopedCurrentDocResManager>(&manager_);
  }
  void TearDown() override {
    scope_.reset();
    platform::audio::CloseAudioDevice();
    std::filesystem::remove(path_);
  }
  std::vector<int16_t> Mixed() {
    platform::audio::CloseAudioDevice();
    return capture::ReadStereo(path_);
  }

  // A WAV object whose sound is a sine of `seconds`; timeline type index `type` (0 loops).
  std::unique_ptr<VQ_Sound> Wav(double seconds, unsigned volume, unsigned pan, int type,
                                double freq = 1000) {
    VQ_WAV_Constructor wav;
    wav.link = VQ_FileLink3(VQ_LinkKey{u"tone.wav", ++serial_});
    const auto bytes = wavbytes::SineWav(kRate, freq, seconds, kAmplitude);
    VQ_ResourceItem item(wav.link.value.path);
    item.SetBytes(bytes.data(), bytes.size());
    manager_.GetTables().linkItems[wav.link.value].push_back(item);
    wav.volume = volume;
    wav.pan = pan;
    wav.timing.value = type;  // the kind of the timeline, no switch
    return std::unique_ptr<VQ_Sound>(static_cast<VQ_Sound*>(wav.CreateRenderObject()));
  }
  std::unique_ptr<VQ_Sound> Mp3(const std::string& file, unsigned volume, unsigned pan) {
    VQ_MP3_Constructor mp3;
    const auto bytes = ReadFile(file);
    mp3.audio.SetName(u"C:\\Music\\tone.mp3");
    mp3.audio.SetBytes(bytes.data(), bytes.size());
    mp3.volume = volume;
    mp3.pan = pan;
    return std::unique_ptr<VQ_Sound>(static_cast<VQ_Sound*>(mp3.CreateRenderObject()));
  }
  static void SetState(VQ_Sound& sound, int state) { sound.sound->timing.Current()->state = state; }
  static platform::audio::SoundBuffer& Buffer(VQ_Sound& sound) {
    if (auto* wav = dynamic_cast<VQ_WAV_Constructor*>(sound.sound)) return *wav->buffer;
    return *static_cast<VQ_MP3_Constructor*>(sound.sound)->buffer;
  }
  static void PlayToEnd(VQ_Sound& sound) {
    SetState(sound, ZQK_Timing::kOn);
    sound.Update(0);
    ASSERT_TRUE(Buffer(sound).IsPlaying());
    SetState(sound, ZQK_Timing::kFadingOut);
    ASSERT_TRUE(WaitFor([&] { return !Buffer(sound).IsPlaying(); }, 3s));
    std::this_thread::sleep_for(40ms);  // a gap before the next sound
  }

  std::string path_;
  VQ_DocResManager manager_;
  std::unique_ptr<ScopedCurrentDocResManager> scope_;
  int64_t serial_ = 0;
};

TEST_F(SoundObjects, WavVolumeAndPanShowInTheSamples) {
  struct Case { unsigned volume, pan; double left, right; };
  const Case cases[] = {
      {100, 50, 1, 1},
      {50, 50, 0.0562, 0.0562},  // -25 dB
      {100, 0, 1, 0.00316},      // full left: the right side 50 dB down
      {100, 80, 0.0316, 1},      // towards the right: the left side 30 dB down
      {76, 30, 0.251, 0.0251},   // -12 dB, the right side 20 dB further down
  };
  for (const Case& c : cases) {
    auto sound = Wav(0.1, c.volume, c.pan, 1);
    ASSERT_TRUE(static_cast<VQ_WAV_Constructor*>(sound->sound)->buffer);
    ASSERT_NO_FATAL_FAILURE(PlayToEnd(*sound));
  }
  const auto segments = FindSegments(Mixed(), kRate, 4);
  ASSERT_EQ(segments.size(), std::size(cases));
  for (size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(segments[i].peakLeft / kFullPeak, cases[i].left, cases[i].left * 0.03 + 0.0005);
    EXPECT_NEAR(segments[i].peakRight / kFullPeak, cases[i].right, cases[i].right * 0.03 + 0.0005);
    EXPECT_NEAR(segments[i].Seconds(kRate), 0.1, 0.005);
  }
}

TEST_F(SoundObjects, Mp3VolumeAndBalanceShowInTheSamples) {
  struct Case { unsigned volume, pan; double left, right; };
  const Case cases[] = {
      {100, 50, 1, 1},
      {50, 50, 0.1, 0.1},   // -20 dB
      {100, 100, 0.01, 1},  // balance full right: the left side 40 dB down
  };
  double full = 0;
  for (const Case& c : cases) {
    auto sound = Mp3(Fixture("short.mp3"), c.volume, c.pan);
    ASSERT_TRUE(static_cast<VQ_MP3_Constructor*>(sound->sound)->buffer);
    ASSERT_NO_FATAL_FAILURE(PlayToEnd(*sound));
  }
  const auto segments = FindSegments(Mixed(), kRate, 4);
  ASSERT_EQ(segments.size(), std::size(cases));
  full = segments[0].peakLeft;  // the decoder's own peak is the reference
  for (size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(segments[i].peakLeft / full, cases[i].left, cases[i].left * 0.05 + 0.001);
    EXPECT_NEAR(segments[i].peakRight / full, cases[i].right, cases[i].right * 0.05 + 0.001);
    EXPECT_NEAR(segments[i].frequency, 660, 20);
  }
}

// The always-on timeline loops the sound until the timeline is off; any other kind plays it
// once, to its end even when the timeline turns off meanwhile, and again at the next on phase.
// A slide switched away stops a sound, and a disabled object starts nothing.
TEST_F(SoundObjects, TimelineStartsLoopsAndStops) {
  auto looping = Wav(0.05, 100, 50, 0, 500);
  auto& loop = Buffer(*looping);
  SetState(*looping, ZQK_Timing::kOn);
  looping->Update(0);
  EXPECT_TRUE(loop.IsLooping());
  std::this_thread::sleep_for(250ms);
  looping->Update(0);
  EXPECT_TRUE(loop.IsPlaying());
  SetState(*looping, ZQK_Timing::kFadingOut);  // a fade does not stop it
  looping->Update(0);
  EXPECT_TRUE(loop.IsPlaying());
  SetState(*looping, ZQK_Timing::kOff);
  looping->Update(0);
  EXPECT_FALSE(loop.IsPlaying());
  std::this_thread::sleep_for(60ms);

  auto once = Wav(0.15, 100, 50, 1, 1000);
  auto& one = Buffer(*once);
  SetState(*once, ZQK_Timing::kOn);
  once->Update(0);
  EXPECT_FALSE(one.IsLooping());
  SetState(*once, ZQK_Timing::kOff);
  once->Update(0);
  EXPECT_TRUE(one.IsPlaying());  // runs to its end
  ASSERT_TRUE(WaitFor([&] { return !one.IsPlaying(); }, 2s));
  once->Update(0);  // off: not started again
  std::this_thread::sleep_for(60ms);
  EXPECT_FALSE(one.IsPlaying());
  SetState(*once, ZQK_Timing::kOn);
  once->Update(0);  // the next on phase
  EXPECT_TRUE(one.IsPlaying());
  std::this_thread::sleep_for(50ms);
  once->SetVisible(false);  // the slide is switched away
  EXPECT_FALSE(one.IsPlaying());
  once->Update(0);
  EXPECT_FALSE(one.IsPlaying());
  std::this_thread::sleep_for(60ms);

  const auto segments = FindSegments(Mixed(), kRate);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_NEAR(segments[0].frequency, 500, 20);
  EXPECT_GT(segments[0].Seconds(kRate), 0.12);  // more than two rounds of a 50 ms sound
  EXPECT_NEAR(segments[1].Seconds(kRate), 0.15, 0.005);
  EXPECT_LT(segments[2].Seconds(kRate), 0.14);  // cut when the slide went away
}

// Frames stepped through a manual timeline: on for 0.2 s of every 0.7 s. A 0.3 s sound plays
// once per on phase, whole, starting where the phase starts. Scene time is the mixer's: a
// frame follows each mixed chunk, so a late test thread does not move the starts in the mix.
TEST_F(SoundObjects, PlaysOncePerOnPhaseOfItsTimeline) {
  auto sound = Wav(0.3, 100, 50, 2, 800);
  auto* manual = new ZQK_ManualTimeLine();
  manual->SetPeriod(70);
  InsertInterval(manual->intervals, ZQK_TimeInterval{0.05f, 0.25f, 0.05f, 0.25f});
  sound->sound->timing.SetTiming(manual);
  {
    capture::MixClock clock;
    const double start = clock.Seconds();
    double mixed = start;
    for (;;) {
      const double next = clock.WaitPast(mixed);
      ASSERT_GT(next, mixed) << "the mixer stalled";
      mixed = next;
      if (mixed - start > 1.3) break;
      sound->Advance(mixed - start);
    }
    clock.WaitUntil(mixed + 0.15);  // the second sound's end reaches the mix
  }
  const auto segments = FindSegments(Mixed(), kRate);
  ASSERT_EQ(segments.size(), 2u);
  for (const auto& s : segments) EXPECT_NEAR(s.Seconds(kRate), 0.3, 0.005);
  EXPECT_NEAR(static_cast<double>(segments[1].start - segments[0].start) / kRate, 0.7, 0.08);
}

// The MP3 sound repeats from its start while the timeline is on, and stops when it is off.
TEST_F(SoundObjects, Mp3RepeatsWhileOnAndStopsWhenOff) {
  auto sound = Mp3(Fixture("short.mp3"), 100, 50);  // 0.12 s
  auto& buffer = Buffer(*sound);
  EXPECT_FALSE(buffer.IsPlaying());  // prepared silent
  SetState(*sound, ZQK_Timing::kFadingIn);
  sound->Update(0);
  EXPECT_FALSE(buffer.IsPlaying());  // not started while fading in
  SetState(*sound, ZQK_Timing::kOn);
  int starts = 0;
  const auto until = std::chrono::steady_clock::now() + 450ms;
  while (std::chrono::steady_clock::now() < until) {
    const bool was = buffer.IsPlaying();
    sound->Update(0);
    if (!was && buffer.IsPlaying()) ++starts;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(starts, 3);
  SetState(*sound, ZQK_Timing::kOff);
  sound->Update(0);
  EXPECT_FALSE(buffer.IsPlaying());
}

// Mute reaches WAV and MP3 objects alike: nothing of them is heard.
TEST_F(SoundObjects, MuteSilencesWavAndMp3Objects) {
  auto wav = Wav(0.1, 100, 50, 1);
  auto mp3 = Mp3(Fixture("short.mp3"), 100, 50);
  platform::audio::SetVolume(100, true);
  SetState(*wav, ZQK_Timing::kOn);
  SetState(*mp3, ZQK_Timing::kOn);
  wav->Update(0);
  mp3->Update(0);
  ASSERT_TRUE(Buffer(*wav).IsPlaying());
  ASSERT_TRUE(Buffer(*mp3).IsPlaying());
  std::this_thread::sleep_for(250ms);
  platform::audio::SetVolume(100, false);
  ASSERT_NO_FATAL_FAILURE(PlayToEnd(*mp3));
  const auto segments = FindSegments(Mixed(), kRate, 0);
  ASSERT_EQ(segments.size(), 1u);  // only the play after unmuting
  EXPECT_NEAR(segments[0].frequency, 660, 20);
}

// Copies of a started WAV object share its buffer; an MP3 object of 61.7 s is 61 whole seconds.
TEST_F(SoundObjects, SharedBufferAndMp3Length) {
  auto wav = Wav(0.1, 100, 50, 1);
  std::unique_ptr<VQ_Sound_Ctrl> copy(wav->sound->Clone());
  EXPECT_EQ(static_cast<VQ_WAV_Constructor*>(copy.get())->buffer,
            static_cast<VQ_WAV_Constructor*>(wav->sound)->buffer);

  auto mp3 = Mp3(OwnFixture("long61_7.mp3"), 100, 50);
  EXPECT_EQ(mp3->sound->soundLength, 6100u);
  EXPECT_FLOAT_EQ(mp3->sound->timing.onTime, 61.0f);
}

}  // namespace
