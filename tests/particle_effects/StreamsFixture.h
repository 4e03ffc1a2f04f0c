// Test support for the stream, vortex, ray and rain systems: a null device with our resource
// library, a 200 x 100 render context and the random stream at 1; a system run through its own
// render object (attached and reset as the player does).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/ParticleEffectClasses.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/TimeLines.h"
#include "screenfx/OffscreenSizeHint.h"

namespace streams_test {

class SystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterParticleEffectClasses();
    base::SRand(1);
    gfx::PresentParams params;
    params.backBufferWidth = 200;
    params.backBufferHeight = 100;
    gfx::NullOptions options;
    options.trace = false;
    device_ = gfx::Device::CreateNull(params, options);
    SetResourceDevice(device_.get());
    CurrentDocResManagerSlot() = &manager_;
    context_.sceneWidth = 200;
    context_.sceneHeight = 100;
    CurrentRenderContextSlot() = &context_;
    SetOffscreenSizeHint({200, 100, 1});
  }
  void TearDown() override {
    mech_.reset();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }

  // Our particle effect and library picture `image` (the soft dot by default), `size` wide.
  static void OurLook(ZQK_ParticleAppearance& look, int image = 2022, unsigned size = 8) {
    look.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
    VQ_NamedFileLinkData data;
    data.links.assign(1, VQ_ImageFileLink(image, kLibraryFileName));
    look.textureLink.Assign(data);
    look.size.Assign(size);
  }
  // The system attached and reset (pre-warmed only when asked).
  template <class System>
  System& Run(System* system, bool prewarm = false) {
    if (!prewarm) system->timing.value = 1;  // the reset clears instead of pre-warming
    mech_.reset(new ZQK_ParticleSystemMech(system));
    return *system;
  }
  ZQK_ParticleSystemMech& Mech() { return *mech_; }

  std::unique_ptr<gfx::Device> device_;
  VQ_DocResManager manager_;
  ZQK_RenderContext context_;
  std::unique_ptr<ZQK_ParticleSystemMech> mech_;
};

}  // namespace streams_test
