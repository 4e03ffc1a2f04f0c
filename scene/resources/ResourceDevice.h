// The device the document resources create their textures, buffers, effects and render targets
// on: the application's device, installed by whoever creates it (the device kit, the tools, the
// tests) and cleared before it is destroyed. Without one, every creation fails and the getters
// leave their resources null.
#pragma once

namespace gfx {
class Device;
}

gfx::Device* GetResourceDevice();
void SetResourceDevice(gfx::Device* device);
