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
#include "tests/support/NullSceneTest.h"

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

// The bytes of our library's generator effect, from the source tree.
inline std::vector<uint8_t> GeneratorEffectBytes() {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/resources/library/effects/generator4011.fx",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A recording device 64 x 48 with a document, a render context and a plain 2D light.
class NullScene : public test::NullSceneTest {
 protected:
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
  static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};
