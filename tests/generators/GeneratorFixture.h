// Test support for the generator bases: a concrete subclass of any base (the bases are
// abstract), and a recording device with a document, a render context and a 2D light, so that
// generators attach, lay out and draw as they do in a slide.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "generators/base/VQ_ParticleGenerator.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "generators/base/VQ_TexParticleGenerator.h"
#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

// A base made concrete: it draws nothing unless told how, and keeps the base's attach.
template <class Base>
class Concrete : public Base {
 public:
  Concrete() = default;
  Concrete(const Concrete&) = default;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override {
    if (render) render(*this, layer, object);
  }
  void AttachRenderObject(VQ_ParticlesObj* object) override {
    if constexpr (!std::is_same_v<Base, VQ_ParticleGenerator>) Base::AttachRenderObject(object);
    if (attach) attach(*this, object);
  }
  VQ_ParticleGenerator* Clone() const override { return new Concrete(*this); }

  std::function<void(Concrete&, VQ_2D_Light*, VQ_ParticlesObj*)> render;
  std::function<void(Concrete&, VQ_ParticlesObj*)> attach;
};

// The record a writer makes of an object, as bytes.
inline std::vector<uint8_t> Written(VQ_IOF_Item& item) {
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  item.Write(ar);
  return writer->Bytes();
}

// The bytes of our library's generator effect, from the source tree.
inline std::vector<uint8_t> GeneratorEffectBytes() {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/resources/library/effects/generator4011.fx",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A recording device 64 x 48 with a document, a render context and a plain 2D light.
class NullScene : public ::testing::Test {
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
  gfx::Device& Dev() { return *device_; }
  VQ_Effect GeneratorEffect() {
    const std::vector<uint8_t> bytes = GeneratorEffectBytes();
    return gfx::Effect::Create(*device_, bytes, "generator4011");
  }
  // A one-frame texture set.
  VQ_TextureSet TextureSet(int w = 4, int h = 4) {
    VQ_TextureSet set;
    set.frames.push_back(device_->CreateTexture(static_cast<uint32_t>(w),
                                                static_cast<uint32_t>(h), 1, 0,
                                                gfx::Format::A8R8G8B8, gfx::Pool::Managed));
    set.width = static_cast<uint32_t>(w);
    set.height = static_cast<uint32_t>(h);
    return set;
  }
  std::vector<std::string> Calls() { return device_->GetTrace().Calls(); }
  static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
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
