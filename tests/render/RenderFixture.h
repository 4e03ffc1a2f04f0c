// A recording device installed as the resource device for each test, with a back buffer of
// a chosen size; helpers to read back vertex and index buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"

namespace render_test {

class NullDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDevice(800, 600); }
  void TearDown() override {
    SetResourceDevice(nullptr);
    device_.reset();
  }
  void MakeDevice(uint32_t w, uint32_t h) {
    SetResourceDevice(nullptr);
    gfx::PresentParams p;
    p.backBufferWidth = w;
    p.backBufferHeight = h;
    device_ = gfx::Device::CreateNull(p);
    SetResourceDevice(device_.get());
  }
  gfx::Device& Dev() { return *device_; }

  std::unique_ptr<gfx::Device> device_;
};

// What a buffer holds, as an array of T.
template <class T, class B>
std::vector<T> ReadBuffer(B& buffer) {
  std::vector<T> out(buffer.Size() / sizeof(T));
  void* data = nullptr;
  if (buffer.Lock(0, 0, &data, gfx::kLockReadOnly) != gfx::Result::Ok) return {};
  std::memcpy(out.data(), data, out.size() * sizeof(T));
  buffer.Unlock();
  return out;
}

}  // namespace render_test
