#include "host/sound/SceneMusic.h"

#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/VolumeScale.h"

void PrepareAudioFile(VQ_ResourceBlob& data, platform::audio::TempAudioFolder& folder) {
  if (!data.HasBytes()) return;
  std::string name = base::ToUtf8(data.Name());
  const std::string before = name;
  const auto* first = reinterpret_cast<const std::byte*>(data.bytes.data());
  std::vector<std::byte> bytes(first, first + data.bytes.size());
  platform::audio::PrepareAudioFile(name, bytes, folder);
  if (!bytes.empty()) return;  // refused or not written: unchanged
  if (name != before) {
    data.SetName(base::FromUtf8(name));  // a new name drops the bytes
  }
  data.bytes.clear();
  data.bytes.shrink_to_fit();
}

SceneMusic::SceneMusic(platform::audio::TempAudioFolder& folder) : folder_(folder) {}

SceneMusic::~SceneMusic() { music_.Stop(); }

bool SceneMusic::Open() { return platform::audio::OpenAudioDevice(); }

void SceneMusic::SetEventNotify(std::function<void()> notify) {
  music_.SetEventNotify(std::move(notify));
}

void SceneMusic::Play(const std::vector<VQ_ResourceBlob*>& files) {
  music_.Stop();
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (VQ_ResourceBlob* file : files) {
    if (file == nullptr) continue;
    PrepareAudioFile(*file, folder_);
    paths.push_back(base::ToUtf8(file->Name()));
  }
  hasScene_ = true;
  suspended_ = false;
  ApplyLevels();
  music_.PlayList(std::move(paths));
}

void SceneMusic::PlayScene(const std::vector<VQ_ResourceBlob*>& files) {
  builtIn_ = false;
  Play(files);
}

void SceneMusic::PlayBuiltInScene(const std::vector<VQ_ResourceBlob*>& files) {
  builtIn_ = true;
  Play(files);
}

void SceneMusic::SetVolume(int volume, bool mute) {
  volume_ = volume;
  muted_ = mute;
  ApplyLevels();
}

void SceneMusic::ApplyLevels() {
  platform::audio::SetVolume(volume_, muted_);
  if (builtIn_) platform::audio::SetMusicLevel(platform::audio::kSilent);
}

void SceneMusic::DispatchEvents() {
  if (hasScene_) {
    music_.DispatchEvents();
    return;
  }
  while (music_.ReadGraphEvent() != -1) {
  }
}

void SceneMusic::Stop() {
  music_.Stop();
  hasScene_ = false;
}

void SceneMusic::Suspend() {
  Stop();
  suspended_ = true;
}

void SceneMusic::Resume() {
  suspended_ = false;
  ApplyLevels();
}
