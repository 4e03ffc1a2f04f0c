// The audio device, the program-wide levels and the channel pool.
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioLog.h"
#include "platform/audio/MixerChannels.h"
#include "platform/audio/VolumeScale.h"

namespace platform::audio {

namespace detail {
// Opens and closes the mixer, keeps the sound and music levels and hands out mixer channels. One
// Device record behind one mutex holds the state; this gain is atomic instead, so the mixing
// thread reads it without that lock. Each successful open and each close raises the generation,
// and a channel lease counts only while its generation matches.
std::atomic<float> g_primaryGain{1.0f};
}  // namespace detail

namespace {

enum class State { Closed, Open, Failed };

struct Device {
  std::mutex mutex;
  State state = State::Closed;
  uint64_t generation = 0;
  MixFormat mix;
  std::vector<bool> channelUsed;
  int primaryLevel = 0;
  int musicLevel = 0;
};

Device& TheDevice() {
  static Device d;
  return d;
}

constexpr int kInitialChannels = 16;

void ApplyMusicLevel(int level) {
  // The mixer's music volume has 128 steps; an audible level never rounds down to silence.
  const float gain = GainOfLevel(level);
  // A gain of 0.5 gives 64 steps; 0.003 gives 0.384, which rounds to 0 and is raised to 1 below.
  int steps = static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
  if (gain > 0 && steps == 0) steps = 1;
  Mix_VolumeMusic(steps);
}

}  // namespace

bool OpenAudioDevice() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  if (d.state == State::Open) return true;
  // A failure is remembered, so later calls neither retry nor log again until CloseAudioDevice
  // resets the state.
  if (d.state == State::Failed) return false;

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    AudioLog(std::string("no audio driver, sound stays silent: ") + SDL_GetError());
    d.state = State::Failed;
    return false;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // decoders that are missing only fail their files
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    AudioLog(std::string("no audio device, sound stays silent: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.state = State::Failed;
    return false;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The device may settle on another format than the one requested; sounds are converted to what
  // is reported here.
  Mix_QuerySpec(&rate, &format, &channels);
  d.mix = MixFormat{rate, channels, format};
  // The pool takes its size from the count the mixer really allocated.
  d.channelUsed.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), false);
  ++d.generation;
  d.state = State::Open;
  // A level set while the device was closed was only stored, so it takes effect here.
  ApplyMusicLevel(d.musicLevel);
  return true;
}

void CloseAudioDevice() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  if (d.state == State::Open) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  d.state = State::Closed;
  d.mix = MixFormat{};
  d.channelUsed.clear();
  // Leases from before the close no longer match, so buffers that outlive the device cannot touch
  // channels of a later opening. The levels are kept.
  ++d.generation;
}

void ReleaseAudioThreadState() { SDL_TLSCleanup(); }

bool IsAudioDeviceOpen() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  return d.state == State::Open;
}

MixFormat AudioMixFormat() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  return d.mix;
}

void SetPrimaryLevel(int hundredthsDb) {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  d.primaryLevel = hundredthsDb;
  // Stored under the lock, so concurrent setters cannot leave the gain and the level disagreeing.
  detail::g_primaryGain.store(GainOfLevel(hundredthsDb));
}

int PrimaryLevel() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  return d.primaryLevel;
}

void SetMusicLevel(int hundredthsDb) {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  d.musicLevel = hundredthsDb;
  if (d.state == State::Open) ApplyMusicLevel(hundredthsDb);
}

int MusicLevel() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  return d.musicLevel;
}

void SetVolume(int volume, bool mute) {
  // Each setter locks for itself; the mutex is not recursive, so it must not be held around these
  // calls.
  SetPrimaryLevel(audio::PrimaryLevel(volume, mute));
  SetMusicLevel(audio::MusicLevel(volume, mute));
}

namespace detail {

ChannelLease AcquireChannel() {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  if (d.state != State::Open) return {};
  for (size_t i = 0; i < d.channelUsed.size(); ++i) {
    if (!d.channelUsed[i]) {
      d.channelUsed[i] = true;
      return {static_cast<int>(i), d.generation};
    }
  }
  // Doubles the pool: with 16 channels taken it asks for 32, and channel 16 goes to this caller.
  const int wanted = static_cast<int>(std::max<size_t>(kInitialChannels, d.channelUsed.size() * 2));
  const int got = Mix_AllocateChannels(wanted);
  // The mixer gave no additional channel, so the caller gets an empty lease (channel -1).
  if (got <= static_cast<int>(d.channelUsed.size())) return {};
  const size_t first = d.channelUsed.size();
  d.channelUsed.resize(static_cast<size_t>(got), false);
  d.channelUsed[first] = true;
  return {static_cast<int>(first), d.generation};
}

void ReleaseChannel(const ChannelLease& lease) {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  // After a reopening the same index may belong to another buffer, and freeing it would let two
  // buffers share one channel.
  if (lease.channel < 0 || lease.generation != d.generation) return;
  if (static_cast<size_t>(lease.channel) < d.channelUsed.size()) {
    d.channelUsed[static_cast<size_t>(lease.channel)] = false;
  }
}

// The callback runs with the device lock held, so it must not call anything here that takes the
// lock again, such as ReleaseChannel or AudioMixFormat.
bool WithChannel(const ChannelLease& lease, const std::function<void(int channel)>& use) {
  Device& d = TheDevice();
  std::lock_guard lock(d.mutex);
  if (lease.channel < 0 || d.state != State::Open || lease.generation != d.generation) {
    return false;
  }
  use(lease.channel);
  return true;
}

}  // namespace detail
}  // namespace platform::audio
