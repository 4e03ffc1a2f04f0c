// The process-wide resource device.
#include "scene/resources/ResourceDevice.h"

#include <atomic>

namespace {
std::atomic<gfx::Device*> g_device{nullptr};
}

gfx::Device* GetResourceDevice() { return g_device.load(std::memory_order_acquire); }

void SetResourceDevice(gfx::Device* device) { g_device.store(device, std::memory_order_release); }
