// The player's music on the disk driver: a scene's files chain A, B, A; a new scene or a
// suspension halts the music without skipping or starting a file; a suspended instance is
// silent; embedded files with hostile names land inside the private folder and play from there;
// the built-in scene and mute are silent.
#include "host/sound/SceneMusic.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/Wakeups.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::Wakeups;

constexpr int kRate = 44100;
constexpr double kA = 440, kB = 880;

std::string Fixture(const char* name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

VQ_ResourceBlob NamedFile(const std::string& path) {
  VQ_ResourceBlob blob;
  blob.SetName(base::FromUtf8(path));
  return blob;
}

class SceneMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = capture::UseDiskDriver();
    parent_ = fs::temp_directory_path() / ("glimvane-music-" + std::to_string(::getpid()));
    fs::create_directories(parent_);
    folder_ = std::make_unique<platform::audio::TempAudioFolder>(parent_.string());
    music_ = std::make_unique<SceneMusic>(*folder_);
    ASSERT_TRUE(music_->Open());
    music_->SetVolume(100, false);
    music_->SetEventNotify(wakeups_.Notify());
  }
  void TearDown() override {
    music_.reset();
    platform::audio::CloseAudioDevice();
    folder_.reset();
    fs::remove_all(parent_);
    fs::remove(path_);
  }
  std::vector<capture::Segment> Tones() {
    music_.reset();
    platform::audio::CloseAudioDevice();
    return capture::FindTones(capture::ReadStereo(path_), kRate);
  }
  void Turn() {
    ASSERT_TRUE(wakeups_.Wait());
    music_->DispatchEvents();
  }
  static void ExpectTones(const std::vector<capture::Segment>& segments,
                          const std::vector<double>& tones) {
    std::string found;
    for (const auto& s : segments) found += std::to_string(static_cast<int>(s.frequency)) + " ";
    ASSERT_EQ(segments.size(), tones.size()) << found;
    for (size_t i = 0; i < tones.size(); ++i)
      EXPECT_NEAR(segments[i].frequency, tones[i], tones[i] * 0.08) << "segment " << i;
  }

  std::string path_;
  fs::path parent_;
  Wakeups wakeups_;
  std::unique_ptr<platform::audio::TempAudioFolder> folder_;
  std::unique_ptr<SceneMusic> music_;
};

TEST_F(SceneMusicTest, FilesChainAndANewSceneSkipsNothing) {
  VQ_ResourceBlob a = NamedFile(Fixture("a.mp3")), b = NamedFile(Fixture("b.mp3"));
  music_->PlayScene({&a, &b});
  Turn();  // A ended: B
  Turn();  // B ended: A
  EXPECT_EQ(music_->Stream().CurrentFile(), Fixture("a.mp3"));
  std::this_thread::sleep_for(100ms);
  // The next scene is adopted while A plays: A is cut, the new list starts with its first file.
  VQ_ResourceBlob b2 = NamedFile(Fixture("b.mp3")), a2 = NamedFile(Fixture("a.mp3"));
  music_->PlayScene({&b2, &a2});
  EXPECT_EQ(music_->Stream().CurrentFile(), Fixture("b.mp3"));
  Turn();  // B ended: A
  EXPECT_EQ(music_->Stream().CurrentFile(), Fixture("a.mp3"));
  ASSERT_TRUE(wakeups_.Wait());
  const auto tones = Tones();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(tones, {kA, kB, kA, kB, kA}));
  EXPECT_LT(tones[2].Seconds(kRate), 0.25);  // the A that the new scene cut
  EXPECT_NEAR(tones[3].Seconds(kRate), 0.3, 0.025);
}

TEST_F(SceneMusicTest, SuspendSilencesTheInstanceUntilTheNextScene) {
  VQ_ResourceBlob a = NamedFile(Fixture("a.mp3")), b = NamedFile(Fixture("b.mp3"));
  music_->PlayScene({&a, &b});
  std::this_thread::sleep_for(100ms);
  music_->Suspend();
  EXPECT_TRUE(music_->IsSuspended());
  EXPECT_FALSE(music_->HasScene());
  EXPECT_EQ(music_->Stream().CurrentFile(), "");
  EXPECT_FALSE(wakeups_.Wait(500ms));  // no end reported, nothing started
  music_->DispatchEvents();
  EXPECT_EQ(music_->Stream().CurrentFile(), "");
  std::this_thread::sleep_for(200ms);

  music_->Resume();
  EXPECT_FALSE(music_->IsSuspended());
  EXPECT_EQ(music_->Stream().CurrentFile(), "");  // the music waits for the next scene
  music_->PlayScene({&a, &b});
  Turn();
  ASSERT_TRUE(wakeups_.Wait());
  const auto tones = Tones();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(tones, {kA, kA, kB}));
  EXPECT_LT(tones[0].Seconds(kRate), 0.25);  // cut by the suspension
  // The gap: silent from the suspension to the next scene.
  EXPECT_GT(static_cast<double>(tones[1].start - tones[0].end) / kRate, 0.4);
  EXPECT_NEAR(tones[1].Seconds(kRate), 0.3, 0.025);
}

TEST_F(SceneMusicTest, EmbeddedFilesAreWrittenInsideThePrivateFolder) {
  const auto bytes = ReadFile(Fixture("a.mp3"));
  struct Case {
    const char* name;
    const char16_t* stored;  // the scene's name for the file
    const char* written;     // the file name in the folder; null: refused, left as it was
  };
  const Case cases[] = {
      {"windows_path", u"C:\\Users\\maker\\music\\a.mp3", "a.mp3"},
      {"climbs_out", u"x\\..\\..\\.profile", ".profile"},
      {"slashes", u"../../etc/evil.mp3", "evil.mp3"},
      {"dot_dot", u"music\\..", nullptr},
      {"empty_last_part", u"C:\\music\\", nullptr},
  };
  std::vector<VQ_ResourceBlob> files(std::size(cases));
  std::vector<VQ_ResourceBlob*> list;
  for (size_t i = 0; i < std::size(cases); ++i) {
    files[i].SetName(cases[i].stored);
    files[i].SetBytes(bytes.data(), bytes.size());
    list.push_back(&files[i]);
  }
  music_->PlayScene(list);
  const fs::path folder = folder_->Path();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].written == nullptr) {
      EXPECT_EQ(files[i].Name(), cases[i].stored);
      EXPECT_EQ(files[i].Count(), static_cast<int>(bytes.size()));
      continue;
    }
    const fs::path written = base::ToUtf8(files[i].Name());
    EXPECT_EQ(written.parent_path(), folder);
    EXPECT_EQ(written.filename(), cases[i].written);
    EXPECT_FALSE(files[i].HasBytes());
    EXPECT_EQ(ReadFile(written.string()), bytes);
  }
  EXPECT_EQ(music_->Stream().CurrentFile(), base::ToUtf8(files[0].Name()));
  // Nothing was written beside the folder.
  size_t outside = 0;
  for (const auto& entry : fs::directory_iterator(parent_)) outside += entry.path() != folder;
  EXPECT_EQ(outside, 0u);
  Turn();  // the written file played to its end
  const auto tones = Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_NEAR(tones[0].frequency, kA, kA * 0.08);
  EXPECT_NEAR(tones[0].Seconds(kRate), 0.3, 0.025);
}

TEST_F(SceneMusicTest, BuiltInSceneAndMuteAreSilent) {
  VQ_ResourceBlob a = NamedFile(Fixture("a.mp3"));
  music_->PlayBuiltInScene({&a});
  music_->SetVolume(100, false);  // the tray's volume does not make it heard
  Turn();
  EXPECT_EQ(platform::audio::MusicLevel(), -10000);
  music_->SetVolume(80, true);
  music_->PlayScene({&a});
  EXPECT_EQ(platform::audio::MusicLevel(), -10000);
  EXPECT_EQ(platform::audio::PrimaryLevel(), -10000);
  Turn();
  music_->SetVolume(80, false);
  EXPECT_EQ(platform::audio::MusicLevel(), -800);
  EXPECT_EQ(platform::audio::PrimaryLevel(), -1000);
  music_->SetVolume(100, false);
  Turn();  // heard once
  const auto tones = Tones();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(tones, {kA}));
  EXPECT_NEAR(tones[0].Seconds(kRate), 0.3, 0.025);
}

}  // namespace
