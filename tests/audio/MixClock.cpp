// The mixer's own clock (see MixClock.h).
#include "tests/audio/MixClock.h"

#include <SDL_mixer.h>

#include "platform/audio/AudioDevice.h"

namespace capture {

MixClock::MixClock() {
  const platform::audio::MixFormat format = platform::audio::AudioMixFormat();
  if (format.rate > 0) rate_ = format.rate;
  if (format.channels > 0) frameBytes_ = format.channels * static_cast<int>(SDL_AUDIO_BITSIZE(format.format) / 8);
  // Hooked last, because the audio thread may call Count at once and it divides by frameBytes_.
  Mix_SetPostMix(&MixClock::Count, this);
}

// The hook holds a bare pointer to this clock, so it must go before the members do.
MixClock::~MixClock() { Mix_SetPostMix(nullptr, nullptr); }

void MixClock::Count(void* self, uint8_t*, int bytes) {
  auto* clock = static_cast<MixClock*>(self);
  {
    std::lock_guard<std::mutex> lock(clock->mutex_);
    // With 4-byte frames, a 4096-byte chunk adds 1024.
    clock->frames_ += static_cast<uint64_t>(bytes / clock->frameBytes_);
  }
  clock->mixed_.notify_all();
}

double MixClock::Seconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<double>(frames_) / rate_;
}

double MixClock::WaitPast(double after, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Reads frames_ directly, since Seconds() would lock the mutex already held here. On a timeout
  // the returned time may equal `after`.
  mixed_.wait_for(lock, limit, [&] { return static_cast<double>(frames_) / rate_ > after; });
  return static_cast<double>(frames_) / rate_;
}

void MixClock::WaitUntil(double seconds, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  mixed_.wait_for(lock, limit, [&] { return static_cast<double>(frames_) / rate_ >= seconds; });
}

}  // namespace capture
