// A sound held in memory in the mix format, on a mixer channel of its own: the counterpart of a
// hardware-style sound buffer. It plays from its start once or looping, stops, reports whether
// it plays, and has a level and a pan that apply at once, also while it plays. Its samples pass
// through the program-wide level too (AudioDevice.h), so mute silences it.
//
// Buffers are shared between copies of a sound object (std::shared_ptr); one buffer plays one
// sound at a time. Made on any thread (scenes are prepared on loader threads); played, stopped
// and changed on the main thread; may be destroyed on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/MixerChannels.h"

struct Mix_Chunk;

namespace platform::audio {

class SoundBuffer {
 public:
  // Takes the chunk (in the mix format of the device the lease belongs to).
  SoundBuffer(Mix_Chunk* chunk, detail::ChannelLease lease);
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Attenuation in hundredths of a decibel: 0 full, -10000 silent.
  void SetLevel(int hundredthsDb);
  int Level() const { return level_; }
  // -10000 (right side silent) .. 0 centre .. +10000 (left side silent).
  void SetPan(int hundredthsDb);
  int Pan() const { return pan_; }

  // Plays from the start, replacing a play in progress.
  void Play(bool looping);
  void Stop();
  bool IsPlaying() const;
  bool IsLooping() const { return looping_; }

  // The decoded length in frames of the mix.
  uint64_t Frames() const { return frames_; }

  // The gains the channel effect reads on the mixing thread.
  struct Gains {
    std::atomic<float> left{1.0f}, right{1.0f};
    int channels = 2;       // of the mix, fixed at construction
    uint16_t format = 0;    // SDL audio format of the mix
  };

 private:
  void UpdateGains();

  Mix_Chunk* chunk_ = nullptr;
  detail::ChannelLease lease_;
  std::unique_ptr<Gains> gains_;
  int level_ = 0;
  int pan_ = 0;
  bool looping_ = false;
  uint64_t frames_ = 0;
};

// What loading a sound gives: the buffer (null when there is no sound: bad data, no device),
// and the sound's length in hundredths of a second when the data could be read.
struct SoundLoad {
  std::shared_ptr<SoundBuffer> buffer;
  bool parsed = false;      // the data was understood; soundLength is meaningful
  unsigned soundLength = 0;
  std::string error;        // why there is no buffer
};

// A WAV file's bytes, read by our own parser (WavFile.h) and converted to the mix format.
// soundLength = floor(data bytes * 100 / byte rate + 0.5), set whenever the file parses, also
// without a device.
SoundLoad LoadWavBuffer(std::span<const std::byte> bytes);

// A compressed sound file's bytes (MP3; a RIFF file goes through LoadWavBuffer), decoded whole
// into the mix format. soundLength = whole seconds of the decoded sound * 100.
SoundLoad LoadMp3Buffer(std::span<const std::byte> bytes);

}  // namespace platform::audio
