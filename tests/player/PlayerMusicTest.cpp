// The scene player's music on SDL's disk driver, the player keeping the position in the list as
// the program does: a scene's files chain A, B, A and an adoption cuts the music without
// skipping or starting a file; a stop (the instance suspended for a preview) is silent until the
// next scene; embedded files with hostile names play from inside the private folder; mute
// silences the music and every other sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/player/PlayerMusic.h"
#include "host/player/ScenePlayer.h"
#include "platform/audio/AudioDevice.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/Wakeups.h"
#include "tests/player/FakeScene.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kA = 440, kB = 880;

std::string Fixture(const char* name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

class PlayerMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = capture::UseDiskDriver();
    parent_ = fs::temp_directory_path() / ("glimvane-player-music-" + std::to_string(::getpid()));
    fs::create_directories(parent_);
    folder_ = std::make_unique<platform::audio::TempAudioFolder>(parent_.string());
    music_ = std::make_unique<player::PlayerMusic>(*folder_);
    music_->SetEventNotify(wakeups_.Notify());
  }
  void TearDown() override {
    End();
    folder_.reset();
    fs::remove_all(parent_);
    fs::remove(path_);
  }
  void End() {
    player_.reset();
    music_.reset();
    platform::audio::CloseAudioDevice();
  }

  player::ScenePlayer& Make() {
    player_ = std::make_unique<player::ScenePlayer>(false);
    player_->SetSceneSource(&source_);
    player_->SetSound(music_.get());
    EXPECT_TRUE(player_->Create(test::NullHost({{0, 0, 64, 32}}), -1));
    EXPECT_TRUE(platform::audio::IsAudioDeviceOpen());
    player_->SetVolume(100, false);
    player_->ShowBuiltInScene(107);
    return *player_;
  }
  // Loads `path` and adopts it at the next frames, as the rotation's switch does.
  void Show(const std::string& path) {
    player_->StartLoad(path);
    player_->RequestSwitch();
    for (int i = 0; i < 400 && !player_->LoadDone(); ++i) std::this_thread::sleep_for(2ms);
    player_->RenderOneFrame();
    ASSERT_FALSE(player_->LoadInFlight());
  }
  // One turn of the UI loop: the post arrives, the events go to the player (WM_APP).
  void Turn() {
    ASSERT_TRUE(wakeups_.Wait());
    for (int code = music_->ReadGraphEvent(); code != -1; code = music_->ReadGraphEvent())
      player_->PlayNextSound(code);
  }
  std::vector<capture::Segment> Tones() {
    End();
    return capture::FindTones(capture::ReadStereo(path_), kRate);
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
  test::Wakeups wakeups_;
  test::FakeSource source_;
  std::unique_ptr<platform::audio::TempAudioFolder> folder_;
  std::unique_ptr<player::PlayerMusic> music_;
  std::unique_ptr<player::ScenePlayer> player_;
};

TEST_F(PlayerMusicTest, FilesChainAndAnAdoptionSkipsNothing) {
  source_.sceneAudio = {{"one.zeq", test::AudioNamed({Fixture("a.mp3"), Fixture("b.mp3")})},
                        {"two.zeq", test::AudioNamed({Fixture("b.mp3"), Fixture("a.mp3")})}};
  Make();
  ASSERT_NO_FATAL_FAILURE(Show("one.zeq"));
  EXPECT_EQ(music_->CurrentFile(), Fixture("a.mp3"));
  Turn();  // A ended: B
  EXPECT_EQ(music_->CurrentFile(), Fixture("b.mp3"));
  Turn();  // B ended: A again
  EXPECT_EQ(music_->CurrentFile(), Fixture("a.mp3"));
  std::this_thread::sleep_for(100ms);
  // The next scene is adopted while A plays: A is cut, the new list starts with its first file.
  ASSERT_NO_FATAL_FAILURE(Show("two.zeq"));
  EXPECT_EQ(music_->CurrentFile(), Fixture("b.mp3"));
  Turn();  // B ended: A
  EXPECT_EQ(music_->CurrentFile(), Fixture("a.mp3"));
  ASSERT_TRUE(wakeups_.Wait());
  const auto tones = Tones();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(tones, {kA, kB, kA, kB, kA}));
  EXPECT_NEAR(tones[0].Seconds(kRate), 0.3, 0.025);
  EXPECT_LT(tones[2].Seconds(kRate), 0.25);  // the A that the new scene cut
  EXPECT_NEAR(tones[3].Seconds(kRate), 0.3, 0.025);
}

// What the program does when a preview suspends the instance: load abandoned, scene deleted,
// music halted. Nothing plays until the instance resumes and shows a scene again.
TEST_F(PlayerMusicTest, AStoppedInstanceIsSilentUntilItsNextScene) {
  source_.audioFiles = test::AudioNamed({Fixture("a.mp3"), Fixture("b.mp3")});
  player::ScenePlayer& p = Make();
  ASSERT_NO_FATAL_FAILURE(Show("one.zeq"));
  std::this_thread::sleep_for(100ms);
  p.AbandonLoad();
  p.DeleteScene();
  music_->StopGraph();
  EXPECT_EQ(music_->CurrentFile(), "");
  EXPECT_FALSE(wakeups_.Wait(500ms));  // the halt reports no end, nothing starts
  p.PlayNextSound(1);                  // and a stray end without a scene plays nothing
  EXPECT_EQ(music_->CurrentFile(), "");

  p.ShowBuiltInScene(107);
  ASSERT_NO_FATAL_FAILURE(Show("one.zeq"));
  Turn();
  ASSERT_TRUE(wakeups_.Wait());
  const auto tones = Tones();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(tones, {kA, kA, kB}));
  EXPECT_LT(tones[0].Seconds(kRate), 0.25);  // cut by the stop
  EXPECT_GT(static_cast<double>(tones[1].start - tones[0].end) / kRate, 0.4);
  EXPECT_NEAR(tones[1].Seconds(kRate), 0.3, 0.025);
}

TEST_F(PlayerMusicTest, EmbeddedFilesArePlayedFromInsideThePrivateFolder) {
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
  for (size_t i = 0; i < std::size(cases); ++i) {
    files[i].SetName(cases[i].stored);
    files[i].SetBytes(bytes.data(), bytes.size());
  }
  source_.audioFiles = files;
  Make();
  ASSERT_NO_FATAL_FAILURE(Show("one.zeq"));
  player::PlayerScene* scene = player_->CurrentScene();
  ASSERT_NE(scene, nullptr);
  const fs::path folder = folder_->Path();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const VQ_ResourceBlob* file = scene->AudioFile(i);
    ASSERT_NE(file, nullptr);
    if (cases[i].written == nullptr) {
      EXPECT_EQ(file->Name(), cases[i].stored);
      EXPECT_EQ(file->Count(), static_cast<int>(bytes.size()));
      continue;
    }
    const fs::path written = base::ToUtf8(file->Name());
    EXPECT_EQ(written.parent_path(), folder);
    EXPECT_EQ(written.filename(), cases[i].written);
    EXPECT_FALSE(file->HasBytes());
    EXPECT_EQ(ReadFile(written.string()), bytes);
  }
  EXPECT_EQ(music_->CurrentFile(), base::ToUtf8(scene->AudioFile(0)->Name()));
  size_t outside = 0;  // nothing was written beside the folder
  for (const auto& entry : fs::directory_iterator(parent_)) outside += entry.path() != folder;
  EXPECT_EQ(outside, 0u);
  ASSERT_TRUE(wakeups_.Wait());  // the written file played to its end
  const auto tones = Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_NEAR(tones[0].frequency, kA, kA * 0.08);
  EXPECT_NEAR(tones[0].Seconds(kRate), 0.3, 0.025);
}

TEST_F(PlayerMusicTest, TheBuiltInSceneAndMuteAreSilent) {
  source_.builtInAudio = test::AudioNamed({Fixture("b.mp3")});
  source_.audioFiles = test::AudioNamed({Fixture("a.mp3")});
  player::ScenePlayer& p = Make();
  EXPECT_EQ(platform::audio::MusicLevel(), -10000);
  Turn();  // the built-in scene's B ended unheard and plays again
  p.SetVolume(80, true);
  ASSERT_NO_FATAL_FAILURE(Show("one.zeq"));  // adopted muted
  EXPECT_EQ(platform::audio::MusicLevel(), -10000);
  EXPECT_EQ(platform::audio::PrimaryLevel(), -10000);
  Turn();  // A ended unheard and starts again
  p.SetVolume(80, false);
  EXPECT_EQ(platform::audio::MusicLevel(), -800);
  EXPECT_EQ(platform::audio::PrimaryLevel(), -1000);
  ASSERT_TRUE(wakeups_.Wait());  // the second A, heard
  const auto tones = Tones();
  ASSERT_NO_FATAL_FAILURE(ExpectTones(tones, {kA}));
  EXPECT_NEAR(tones[0].Seconds(kRate), 0.3, 0.025);
}

}  // namespace
