// The mixer's own clock for playback tests: frames mixed since the clock was made, counted by
// a post-mix hook on the audio thread. A test that steps scene time by this clock, right after
// each mixed chunk, starts its sounds at the same place of the mix however late the machine
// runs the test's thread or the driver's: wall time would drift from the mix under load.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace capture {

class MixClock {
 public:
  // Hooks the open device's mixer; one clock at a time. Unhooks at destruction, which must
  // come before the device closes.
  MixClock();
  ~MixClock();
  MixClock(const MixClock&) = delete;
  MixClock& operator=(const MixClock&) = delete;

  // Seconds of sound mixed so far.
  double Seconds() const;
  // Waits until at least one more chunk is mixed than when `after` seconds were read, or
  // `limit` passes (a stalled device); returns Seconds().
  double WaitPast(double after, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // Waits until `seconds` of sound are mixed (or `limit` passes).
  void WaitUntil(double seconds, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

 private:
  static void Count(void* self, uint8_t* stream, int bytes);

  mutable std::mutex mutex_;
  std::condition_variable mixed_;
  uint64_t frames_ = 0;
  int frameBytes_ = 4;
  int rate_ = 44100;
};

}  // namespace capture
