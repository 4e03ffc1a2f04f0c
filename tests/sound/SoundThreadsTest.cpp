// Sound objects prepared on loader threads, each with its own document, then played, switched
// away and destroyed on the main thread while the next scene's objects are prepared elsewhere.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "host/sound/SoundClasses.h"
#include "host/sound/VQ_MP3_Constructor.h"
#include "host/sound/VQ_Sound.h"
#include "host/sound/VQ_WAV_Constructor.h"
#include "platform/audio/AudioDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/audio/DiskCapture.h"
#include "tests/audio/WavBytes.h"

namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

// One prepared scene: its document and the render objects of its sounds.
struct Prepared {
  std::unique_ptr<VQ_DocResManager> manager;
  std::vector<std::unique_ptr<ZQK_RenderObj>> sounds;
};

Prepared PrepareOnThisThread(int index, const std::vector<uint8_t>& mp3Bytes) {
  Prepared out;
  out.manager = std::make_unique<VQ_DocResManager>();
  ScopedCurrentDocResManager scope(out.manager.get());
  for (int i = 0; i < 3; ++i) {
    VQ_WAV_Constructor wav;
    wav.link = VQ_FileLink3(VQ_LinkKey{u"tone.wav", index * 10 + i});
    const auto bytes = wavbytes::SineWav(44100, 400 + 100 * i, 0.05, 0.2);
    VQ_ResourceItem item(wav.link.value.path);
    item.SetBytes(bytes.data(), bytes.size());
    out.manager->GetTables().linkItems[wav.link.value].push_back(item);
    out.sounds.emplace_back(wav.CreateRenderObject());
  }
  VQ_MP3_Constructor mp3;
  mp3.audio.SetName(u"tone.mp3");
  mp3.audio.SetBytes(mp3Bytes.data(), mp3Bytes.size());
  out.sounds.emplace_back(mp3.CreateRenderObject());
  return out;
}

TEST(SoundThreads, PreparedOnLoaderThreadsPlayedOnTheMainThread) {
  RegisterSoundClasses();
  const std::string mix = capture::UseDiskDriver();
  ASSERT_TRUE(platform::audio::OpenAudioDevice());
  const auto mp3Bytes = ReadFile(std::string(AUDIO_FIXTURES) + "/short.mp3");
  ASSERT_FALSE(mp3Bytes.empty());

  Prepared current;
  for (int round = 0; round < 4; ++round) {
    Prepared next[2];
    std::thread loaders[2];
    for (int t = 0; t < 2; ++t)
      loaders[t] = std::thread([&, t] {
        next[t] = PrepareOnThisThread(round * 2 + t, mp3Bytes);
        platform::audio::ReleaseAudioThreadState();
      });
    // Meanwhile the main thread plays the current scene.
    for (int frame = 0; frame < 20; ++frame) {
      for (auto& sound : current.sounds) sound->Advance(frame * 0.01f);
      std::this_thread::sleep_for(2ms);
    }
    for (auto& sound : current.sounds) sound->SetVisible(false);
    for (auto& loader : loaders) loader.join();
    for (const auto& sound : next[0].sounds) {
      auto* ctrl = static_cast<VQ_Sound*>(sound.get())->sound;
      if (dynamic_cast<VQ_WAV_Constructor*>(ctrl) != nullptr) EXPECT_EQ(ctrl->soundLength, 5u);
      else EXPECT_TRUE(static_cast<VQ_MP3_Constructor*>(ctrl)->buffer);
    }
    // Adoption: the old scene goes, its objects first, then its document.
    current.sounds.clear();
    current.manager.reset();
    current = std::move(next[0]);
    // The other one was abandoned: freed on this thread.
    next[1].sounds.clear();
    next[1].manager.reset();
  }
  current.sounds.clear();
  current.manager.reset();
  platform::audio::CloseAudioDevice();
  std::remove(mix.c_str());
}

}  // namespace
