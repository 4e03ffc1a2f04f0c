// Objects of a slide on the recording device, without a slide: a 64 x 48 recording device as
// the resource device, the thread's document and render context, and a plain 2D light with
// its device objects, so that an object attaches, lays out and draws as it does in a slide;
// the device's trace for the calls it made. The base of the sprite and generator fixtures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

// The record a writer makes of an object, as bytes.
inline std::vector<uint8_t> Written(VQ_IOF_Item& item) {
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  item.Write(ar);
  return writer->Bytes();
}

namespace test {

class NullSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScreenfxClasses();
    gfx::PresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 48;
    device_ = gfx::Device::CreateNull(params);
    SetResourceDevice(device_.get());
    CurrentDocResManagerSlot() = &manager_;
    CurrentRenderContextSlot() = &context_;
    light_ = std::make_unique<VQ_2D_Light>();
    light_->CreateDeviceObjects();
  }
  void TearDown() override {
    light_.reset();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
  }
  // The device calls traced so far.
  std::vector<std::string> Calls() { return device_->GetTrace().Calls(); }
  // The calls that contain `part`.
  static std::vector<std::string> Matching(const std::vector<std::string>& calls,
                                           const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.find(part) != std::string::npos) out.push_back(c);
    return out;
  }

  std::unique_ptr<gfx::Device> device_;
  VQ_DocResManager manager_;
  ZQK_RenderContext context_;
  std::unique_ptr<VQ_2D_Light> light_;
};

}  // namespace test
