// A slide on the recording device, the base of the 2D lights' and the shader effects' tests: a
// recording device as the resource device, the thread's document and render context, the
// offscreen size hint of the device's size, and one slide whose layer the tests make (a
// picture under a link, a layer shown over the whole back buffer); the device calls of a
// render. TearDown lets go of the slide, the view stack and everything the thread was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"

namespace test {

class NullSlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSlideClasses();
    StartDevice(64, 48);
  }
  void TearDown() override {
    slide_.runObjects.clear();
    slide_.content.Release();
    GetViewQuadStack().clear();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }
  // A new recording device of w x h (the slide's layer let go of first) with the document,
  // the render context and a size hint of w x h.
  void StartDevice(uint32_t w, uint32_t h) {
    slide_.content.Release();
    params_.backBufferWidth = w;
    params_.backBufferHeight = h;
    device_ = gfx::Device::CreateNull(params_);
    SetResourceDevice(device_.get());
    CurrentDocResManagerSlot() = &manager_;
    CurrentRenderContextSlot() = &context_;
    SetOffscreenSizeHint({static_cast<int>(w), static_cast<int>(h), 1});
  }
  // A picture of w x h under the link (w or h 0: a missing one).
  void Picture(const VQ_FileLink3& link, uint32_t w, uint32_t h) {
    VQ_TextureInfo info;
    if (w > 0 && h > 0)
      info.Set(device_->CreateTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed), w,
               h);
    manager_.GetTextures(link).SetSingle(info);
  }
  // `layer` as the slide's layer, prepared, its device objects made and its view the whole
  // back buffer, as the slide show does.
  template <class Layer>
  Layer* Show(Layer* layer, VQ_SlideContainer& slide) {
    slide.content = VQ_SafePtr<VQ_2D_Light>(layer);
    slide.Prepare();
    layer->OnResetDevice();
    VQ_TexQuad screen;
    layer->ApplyView(screen.FromBackBuffer());
    return layer;
  }
  template <class Layer>
  Layer* Show(Layer* layer) {
    return Show(layer, slide_);
  }
  // The device calls of one render of the slide.
  std::vector<std::string> Render(bool severalTargets = true) {
    device_->GetTrace().Clear();
    slide_.Render(severalTargets);
    return device_->GetTrace().Calls();
  }
  // The calls that start with `prefix`.
  static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  gfx::PresentParams params_;
  std::unique_ptr<gfx::Device> device_;
  VQ_DocResManager manager_;
  ZQK_RenderContext context_;
  VQ_SlideContainer slide_;
};

}  // namespace test
