// The process-wide random stream every random choice of the engine draws from. It gives the
// numbers the scenes were authored against: 0..32767 from the linear congruential step
// state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF, starting at state 1. One
// stream for the whole process; safe to call from any thread (the state is advanced
// atomically, so every caller gets a distinct step of the one sequence).
#pragma once

#include <cstdint>

namespace base {

inline constexpr int kRandMax = 32767;

// The next number of the stream, 0..kRandMax.
int Rand() noexcept;

// Restarts the stream at `seed` (1 is the state at process start).
void SRand(uint32_t seed) noexcept;

// A private stream with the same generator, for the objects that restart their own sequence
// from a seed of theirs (a seeded bolt, a fan of rays): drawing from it never moves the
// process stream, so other objects keep their patterns. Not shared between threads.
class LcgStream {
 public:
  explicit LcgStream(uint32_t seed = 1) noexcept : state_(seed) {}

  // The next number, 0..kRandMax, exactly as Rand() after SRand(seed) would give it.
  int Next() noexcept {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  // Next() / kRandMax, in 0..1.
  float NextUnit() noexcept { return static_cast<float>(Next()) / static_cast<float>(kRandMax); }
  void Seed(uint32_t seed) noexcept { state_ = seed; }

 private:
  uint32_t state_;
};

}  // namespace base
