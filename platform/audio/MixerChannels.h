// Inside the sound layer: the pool of mixer channels that sound buffers own one each, the
// program-wide gain their channel effect applies, and the device generation that tells a buffer
// whether its channel still belongs to the open device.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace platform::audio::detail {

struct ChannelLease {
  int channel = -1;         // -1: no device, the buffer stays silent
  uint64_t generation = 0;  // the device opening the channel belongs to
};

// A free channel of the open device, growing the mixer's channel count when all are taken.
// Any thread.
ChannelLease AcquireChannel();
// Returns a channel; ignored when the device was closed since (the pool went with it).
void ReleaseChannel(const ChannelLease& lease);
// Runs `use` with the lease's channel under the device lock, so the device cannot close meanwhile;
// does nothing and returns false when the lease's device opening is gone. Any thread.
bool WithChannel(const ChannelLease& lease, const std::function<void(int channel)>& use);

// Linear gain of the program-wide level, read by every channel effect on the mixing thread.
extern std::atomic<float> g_primaryGain;

}  // namespace platform::audio::detail
