#include "host/player/PlayerMusic.h"

#include <algorithm>

#include "host/sound/AudioFiles.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/VolumeScale.h"

namespace player {

namespace {

int ClampLevel(long level) {
  return static_cast<int>(std::clamp<long>(level, platform::audio::kSilent, 0));
}

}  // namespace

PlayerMusic::PlayerMusic(platform::audio::TempAudioFolder& folder) : folder_(folder) {}

PlayerMusic::~PlayerMusic() {
  music_.SetEventNotify(nullptr);
  music_.Stop();
}

void PlayerMusic::CreateGraph() { platform::audio::OpenAudioDevice(); }

void PlayerMusic::ReleaseGraph() { music_.Stop(); }

void PlayerMusic::StopGraph() { music_.Stop(); }

void PlayerMusic::PrepareAudioFile(PlayerScene& scene, size_t index) {
  if (VQ_ResourceBlob* file = scene.AudioFile(index)) ::PrepareAudioFile(*file, folder_);
}

void PlayerMusic::PlayAudioFile(PlayerScene& scene, size_t index) {
  const VQ_ResourceBlob* file = scene.AudioFile(index);
  if (file == nullptr) return;
  music_.PlayAudioFile(base::ToUtf8(file->Name()));
}

void PlayerMusic::SetGraphVolume(long volume) {
  platform::audio::SetMusicLevel(ClampLevel(volume));
}

void PlayerMusic::SetPrimaryVolume(long volume) {
  platform::audio::SetPrimaryLevel(ClampLevel(volume));
}

}  // namespace player
