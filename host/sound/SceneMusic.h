// The player's music: the current scene's audio files played one after another on the music
// stream, starting over after the last, at the level of the volume setting. The player calls it
// when it shows a scene, when the volume or mute changes, when the stream reports an end, and
// when the program stops or is suspended for a preview.
//
// A scene's audio file is a blob: the name of the file it came from and, optionally, its bytes.
// Before the music starts, embedded bytes are written to the private sound folder (or dropped
// when the named file exists here) and the blob is renamed to the file that plays.
//
// Main thread only, except the notify function (see MusicStream).
#pragma once

#include <functional>
#include <vector>

#include "platform/audio/MusicStream.h"
#include "platform/audio/TempAudioFolder.h"
#include "scene/io/ResourceData.h"

// Gets one audio file ready to play: the bytes written to `folder` under the last part of the
// name and the name set to the written file, or the bytes dropped when the named file exists.
// A refused name or a failed write leaves the blob as it was.
void PrepareAudioFile(VQ_ResourceBlob& data, platform::audio::TempAudioFolder& folder);

class SceneMusic {
 public:
  explicit SceneMusic(platform::audio::TempAudioFolder& folder =
                          platform::audio::TempAudioFolder::Instance());
  ~SceneMusic();
  SceneMusic(const SceneMusic&) = delete;
  SceneMusic& operator=(const SceneMusic&) = delete;

  // Opens the audio device; false when there is none (everything then plays silently).
  bool Open();
  // Called on the mixing thread when an event waits; the owner posts DispatchEvents to its
  // own thread.
  void SetEventNotify(std::function<void()> notify);

  // A playlist scene was adopted: the music of the previous scene stops, the files are
  // prepared and the first one plays, at the level of the volume setting.
  void PlayScene(const std::vector<VQ_ResourceBlob*>& files);
  // The built-in scene: as PlayScene, but its music is never heard.
  void PlayBuiltInScene(const std::vector<VQ_ResourceBlob*>& files);
  // The volume setting (0..100) and mute, for the program-wide level and the music.
  void SetVolume(int volume, bool mute);
  // Drains the stream's events; a file that ended starts the next one while a scene is
  // current, and is ignored otherwise.
  void DispatchEvents();

  // The scene is gone (the program stops): the music halts and no end is acted on.
  void Stop();
  // Suspended for a preview: as Stop; a suspended instance is silent.
  void Suspend();
  // Back from suspension: the levels of the volume setting again. The music starts with the
  // next scene shown.
  void Resume();

  bool HasScene() const { return hasScene_; }
  bool IsSuspended() const { return suspended_; }
  platform::audio::MusicStream& Stream() { return music_; }

 private:
  void Play(const std::vector<VQ_ResourceBlob*>& files);
  void ApplyLevels();

  platform::audio::TempAudioFolder& folder_;
  platform::audio::MusicStream music_;
  int volume_ = 100;
  bool muted_ = false;
  bool hasScene_ = false;
  bool builtIn_ = false;
  bool suspended_ = false;
};
