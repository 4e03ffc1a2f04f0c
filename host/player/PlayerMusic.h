// The player's sound services on the sound layer: the music stream that plays the current
// scene's audio files one at a time, and the program-wide level that every sound of the
// scene (WAV and MP3 objects alike) follows, so the volume setting and mute reach them all.
//
// The scene player keeps the position in the list; when a file ends, the stream calls the
// notify function on the mixing thread, the owner posts to its UI thread, reads the event
// there (ReadGraphEvent) and hands it to ScenePlayer::PlayNextSound.
//
// UI thread only, except the notify function.
#pragma once

#include <functional>

#include "host/player/PlayerScene.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/TempAudioFolder.h"

namespace player {

class PlayerMusic final : public PlayerSound {
 public:
  explicit PlayerMusic(platform::audio::TempAudioFolder& folder =
                           platform::audio::TempAudioFolder::Instance());
  ~PlayerMusic() override;
  PlayerMusic(const PlayerMusic&) = delete;
  PlayerMusic& operator=(const PlayerMusic&) = delete;

  // Opens the audio device (the program plays silently without one, logged once).
  void CreateGraph() override;
  void ReleaseGraph() override;
  // Halts the music; the halt reports no end.
  void StopGraph() override;
  // Embedded bytes go to the private sound folder and the blob names the written file.
  void PrepareAudioFile(PlayerScene& scene, size_t index) override;
  void PlayAudioFile(PlayerScene& scene, size_t index) override;
  void SetGraphVolume(long volume) override;
  void SetPrimaryVolume(long volume) override;

  // Runs on the mixing thread whenever an event waits; it must only post and return.
  void SetEventNotify(std::function<void()> notify) { music_.SetEventNotify(std::move(notify)); }
  // The next event of the current file (1: it played to its end), or -1 when there is none.
  int ReadGraphEvent() { return music_.ReadGraphEvent(); }
  // The file that plays, empty when none does.
  const std::string& CurrentFile() const { return music_.CurrentFile(); }

 private:
  platform::audio::TempAudioFolder& folder_;
  platform::audio::MusicStream music_;
};

}  // namespace player
