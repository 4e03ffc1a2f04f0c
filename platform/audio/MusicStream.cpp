// The music stream and its completion events.
#include "platform/audio/MusicStream.h"

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLog.h"

namespace platform::audio {
namespace {

std::atomic<MusicStream*> g_stream{nullptr};

}  // namespace

MusicStream::MusicStream() {
  g_stream.store(this);
  Mix_HookMusicFinished(&MusicStream::OnMusicFinished);
}

MusicStream::~MusicStream() {
  Stop();
  MusicStream* self = this;
  if (g_stream.compare_exchange_strong(self, nullptr)) {
    // The hook is replaced under the mixer's lock, so no call of it is under way afterwards.
    Mix_HookMusicFinished(nullptr);
  }
  Release();
}

void MusicStream::SetEventNotify(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
}

void MusicStream::OnMusicFinished() {
  if (MusicStream* s = g_stream.load()) s->Finished();
}

// The mixer calls this both when a file ends and when the stream is halted. Only a play that was
// in progress queues its token; Stop and a new play clear it first.
void MusicStream::Finished() {
  const uint64_t token = playing_.exchange(0);
  if (token == 0) return;
  std::function<void()> notify;
  {
    std::lock_guard lock(mutex_);
    events_.push_back(token);
    notify = notify_;
  }
  if (notify) notify();
}

void MusicStream::Release() {
  if (music_ != nullptr) {
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }
  currentFile_.clear();
}

void MusicStream::Stop() {
  playing_.store(0);
  current_ = 0;
  if (IsAudioDeviceOpen()) Mix_HaltMusic();
  Release();
}

bool MusicStream::PlayAudioFile(const std::string& path) {
  Stop();
  if (!IsAudioDeviceOpen()) return false;
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (music == nullptr) {
    AudioLog("cannot open audio file " + path + ": " + Mix_GetError());
    return false;
  }
  // The hook again: closing the device may have cleared it.
  Mix_HookMusicFinished(&MusicStream::OnMusicFinished);
  const uint64_t token = ++nextToken_;
  current_ = token;
  playing_.store(token);
  if (Mix_PlayMusic(music, 0) != 0) {
    playing_.store(0);
    current_ = 0;
    AudioLog("cannot play audio file " + path + ": " + Mix_GetError());
    Mix_FreeMusic(music);
    return false;
  }
  music_ = music;
  currentFile_ = path;
  return true;
}

int MusicStream::ReadGraphEvent() {
  std::lock_guard lock(mutex_);
  while (!events_.empty()) {
    const uint64_t token = events_.front();
    events_.pop_front();
    if (token == current_ && token != 0) {
      current_ = 0;  // one end per play
      return kEventComplete;
    }
  }
  return -1;
}

}  // namespace platform::audio
