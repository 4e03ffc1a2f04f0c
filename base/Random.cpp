// The process-wide random stream (see Random.h).
#include "base/Random.h"

#include <atomic>

namespace base {
namespace {

std::atomic<uint32_t> g_state{1};

constexpr uint32_t Step(uint32_t s) { return s * 214013u + 2531011u; }

}  // namespace

int Rand() noexcept {
  uint32_t old = g_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = Step(old);
  } while (!g_state.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

void SRand(uint32_t seed) noexcept { g_state.store(seed, std::memory_order_relaxed); }

}  // namespace base
