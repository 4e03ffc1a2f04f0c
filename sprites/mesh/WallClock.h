// The wall clock the clock objects read: the computer's local time of day by default
// (time() and localtime_r), replaceable for renders and tests that need a fixed or failing
// clock. The source is process-wide; swapping it while a scene plays is safe (one atomic).
#pragma once

#include <ctime>

// Fills `out` with the local time; false when the time cannot be read or converted.
using LocalTimeSource = bool (*)(std::tm& out);

// The installed source's local time (the system's when none is installed).
bool ReadLocalTime(std::tm& out);
// The system's local time: time() converted by localtime_r.
bool SystemLocalTime(std::tm& out);
// Installs `source`; null restores the system's.
void SetLocalTimeSource(LocalTimeSource source);
// Installs a clock that always reads hours:minutes:seconds (each in range: 0-23, 0-59, 0-59);
// false (nothing changed) when a value is out of range.
bool SetFixedLocalTime(int hours, int minutes, int seconds);
