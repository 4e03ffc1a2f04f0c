// Scenes are prepared on loader threads: their sound buffers are made there (and an abandoned
// scene's are destroyed there) while the main thread plays, stops and levels others and the
// mixing thread runs the channel effects and the music hook.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/SoundBuffer.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/WavBytes.h"

namespace {

using namespace platform::audio;
using namespace std::chrono_literals;

TEST(AudioThreads, LoaderThreadsMakeAndDropBuffersWhileTheMainThreadPlays) {
  const std::string path = capture::UseDiskDriver();
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ASSERT_TRUE(OpenAudioDevice());
  {
    const auto wav = wavbytes::SineWav(44100, 700, 0.02, 0.3);
    auto playing = LoadWavBuffer(wav).buffer;
    ASSERT_TRUE(playing);
    MusicStream music;
    music.SetEventNotify([] {});

    std::atomic<int> made{0};
    std::vector<std::thread> loaders;
    for (int t = 0; t < 3; ++t) {
      loaders.emplace_back([&] {
        for (int i = 0; i < 40; ++i) {
          std::vector<std::shared_ptr<SoundBuffer>> scene;
          for (int k = 0; k < 6; ++k) {
            auto load = LoadWavBuffer(wav);
            if (load.buffer) {
              ++made;
              scene.push_back(load.buffer);
            }
          }
          // Some of a scene's buffers are played once by the main thread before it is dropped.
          scene.front()->SetLevel(-600);
        }
      });
    }
    int turns = 0;
    while (made.load() < 3 * 40 * 6 && turns < 5000) {
      playing->Play(turns % 2 == 0);
      playing->SetLevel(-(turns % 10) * 100);
      playing->SetPan((turns % 3 - 1) * 1000);
      SetVolume(turns % 100, turns % 7 == 0);
      if (turns % 50 == 0) music.Stop();
      (void)playing->IsPlaying();
      std::this_thread::sleep_for(1ms);
      ++turns;
    }
    for (auto& l : loaders) l.join();
    EXPECT_EQ(made.load(), 3 * 40 * 6);
    playing->Play(true);
    EXPECT_TRUE(playing->IsPlaying());
    // The pool still hands out channels after all that.
    EXPECT_TRUE(LoadWavBuffer(wav).buffer);
  }
  CloseAudioDevice();
  std::filesystem::remove(path);
}

}  // namespace
