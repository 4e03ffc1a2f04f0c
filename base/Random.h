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

}  // namespace base
