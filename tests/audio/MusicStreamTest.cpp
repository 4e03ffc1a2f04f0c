// The music stream on the disk driver: only a file that plays to its end reports it; a new play
// or a halt (a new scene adopted, a suspension) reports nothing; an event left from an earlier
// play is dropped; an embedded file plays from the sound folder.
#include "platform/audio/MusicStream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/TempAudioFolder.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/Wakeups.h"

namespace {

using namespace platform::audio;
using test::Wakeups;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr double kA = 440, kB = 880;

std::string Fixture(const char* name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = capture::UseDiskDriver();
    ASSERT_TRUE(OpenAudioDevice());
    SetVolume(100, false);
    music_ = std::make_unique<MusicStream>();
    music_->SetEventNotify(wakeups_.Notify());
  }
  void TearDown() override {
    music_.reset();
    CloseAudioDevice();
    std::filesystem::remove(path_);
  }
  std::vector<capture::Segment> Segments() {
    music_.reset();
    CloseAudioDevice();
    return capture::FindTones(capture::ReadStereo(path_), kRate);
  }
  std::string path_;
  Wakeups wakeups_;
  std::unique_ptr<MusicStream> music_;
};

void ExpectTones(const std::vector<capture::Segment>& segments, std::vector<double> tones) {
  std::string found;
  for (const auto& s : segments) {
    found += std::to_string(s.start) + "-" + std::to_string(s.end) + ":" +
             std::to_string(static_cast<int>(s.frequency)) + " ";
  }
  ASSERT_EQ(segments.size(), tones.size()) << found;
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_NEAR(segments[i].frequency, tones[i], tones[i] * 0.08) << "segment " << i;
  }
}

// A new play and a halt (what adopting a scene and suspending do) end the play in progress
// without an end event: only a file that plays to its end reports one, once.
TEST_F(Music, OnlyAFileThatPlaysToItsEndReportsIt) {
  const std::string a = Fixture("a.mp3"), b = Fixture("b.mp3");
  ASSERT_TRUE(music_->PlayAudioFile(a));
  std::this_thread::sleep_for(120ms);
  ASSERT_TRUE(music_->PlayAudioFile(b));  // A is cut
  EXPECT_EQ(music_->CurrentFile(), b);
  ASSERT_TRUE(wakeups_.Wait());
  EXPECT_EQ(music_->ReadGraphEvent(), kEventComplete);
  EXPECT_EQ(music_->ReadGraphEvent(), -1);

  ASSERT_TRUE(music_->PlayAudioFile(a));
  std::this_thread::sleep_for(120ms);
  music_->Stop();
  EXPECT_EQ(music_->CurrentFile(), "");
  EXPECT_FALSE(wakeups_.Wait(200ms));
  EXPECT_EQ(music_->ReadGraphEvent(), -1);

  const auto segments = Segments();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(segments, {kA, kB, kA}));
  EXPECT_LT(segments[0].Seconds(kRate), 0.2);
  EXPECT_NEAR(segments[1].Seconds(kRate), 0.3, 0.025);  // the halt of A did not cut B
  EXPECT_LT(segments[2].Seconds(kRate), 0.2);
}

TEST_F(Music, EventOfAnEarlierPlayIsDropped) {
  ASSERT_TRUE(music_->PlayAudioFile(Fixture("short.mp3")));
  ASSERT_TRUE(wakeups_.Wait());  // it ended; the event waits in the queue
  ASSERT_TRUE(music_->PlayAudioFile(Fixture("a.mp3")));
  EXPECT_EQ(music_->ReadGraphEvent(), -1);
  ASSERT_TRUE(wakeups_.Wait());
  EXPECT_EQ(music_->ReadGraphEvent(), kEventComplete);
  EXPECT_EQ(music_->ReadGraphEvent(), -1);
}

// A scene's audio file that names a file missing on this machine but carries the bytes: they go
// to the sound-file folder under the file's name, and that file plays.
TEST_F(Music, EmbeddedAudioFilePlaysFromTheSoundFolder) {
  std::ifstream in(Fixture("b.mp3"), std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::byte> bytes(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) bytes[i] = std::byte(raw[i]);

  char parent[] = "/tmp/glimvane-music-test-XXXXXX";
  ASSERT_NE(mkdtemp(parent), nullptr);
  {
    TempAudioFolder folder(parent);
    std::string name = "C:\\Users\\someone\\Music\\b.mp3";
    PrepareAudioFile(name, bytes, folder);
    EXPECT_EQ(name, folder.Path() + "/b.mp3");
    EXPECT_TRUE(bytes.empty());
    ASSERT_TRUE(music_->PlayAudioFile(name));
    EXPECT_EQ(music_->CurrentFile(), name);
    ASSERT_TRUE(wakeups_.Wait());
  }
  std::filesystem::remove_all(parent);
  const auto segments = Segments();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(segments, {kB}));
  EXPECT_NEAR(segments[0].Seconds(kRate), 0.3, 0.025);
}

TEST_F(Music, MissingFileStartsNothing) {
  EXPECT_FALSE(music_->PlayAudioFile(Fixture("no-such-file.mp3")));
  EXPECT_EQ(music_->CurrentFile(), "");
  EXPECT_FALSE(wakeups_.Wait(100ms));
  EXPECT_EQ(music_->ReadGraphEvent(), -1);
}

}  // namespace
