// The clock objects' wall clock (see WallClock.h).
#include "sprites/mesh/WallClock.h"

#include <atomic>

namespace {

// Supplies the local time through a replaceable function pointer, with the system clock as
// fallback. SetFixedLocalTime packs a time of day into one integer, which FixedLocalTime unpacks
// on each read.
std::atomic<LocalTimeSource> g_source{nullptr};
std::atomic<int> g_fixedSeconds{0};  // the fixed clock's time of day in seconds

bool FixedLocalTime(std::tm& out) {
  const int s = g_fixedSeconds.load(std::memory_order_relaxed);
  out = std::tm{};
  out.tm_hour = s / 3600;
  out.tm_min = s / 60 % 60;
  out.tm_sec = s % 60;
  out.tm_mday = 1;
  out.tm_year = 100;
  return true;
}

}  // namespace

bool SystemLocalTime(std::tm& out) {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return false;
  return localtime_r(&now, &out) != nullptr;
}

bool ReadLocalTime(std::tm& out) {
  // Loaded once, so the null test and the call see the same source.
  const LocalTimeSource source = g_source.load(std::memory_order_acquire);
  return source != nullptr ? source(out) : SystemLocalTime(out);
}

void SetLocalTimeSource(LocalTimeSource source) {
  g_source.store(source, std::memory_order_release);
}

bool SetFixedLocalTime(int hours, int minutes, int seconds) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
    return false;
  // Stored before the source is published, so a reader that picks up FixedLocalTime also sees
  // these seconds. 13:05:09 is kept as 47109.
  g_fixedSeconds.store(hours * 3600 + minutes * 60 + seconds, std::memory_order_relaxed);
  SetLocalTimeSource(&FixedLocalTime);
  return true;
}
