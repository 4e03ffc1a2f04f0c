// A system under test on the null device: a 200 x 100 scene, the thread's resource manager and
// render context, our particle look, and a light that counts its light-map switches. Shared by
// the framework's own systems' tests and the particle effects' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"

namespace particle_test {

class CountingLight : public VQ_2D_Light {
 public:
  void SwitchLightMap(int& remaining, bool replace) override {
    ++switches;
    replaces += replace ? 1 : 0;
    lastReplace = replace;
    --remaining;
  }
  int switches = 0;
  int replaces = 0;
  bool lastReplace = true;
};

class NullSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::SRand(1);
    gfx::PresentParams params;
    params.backBufferWidth = 200;
    params.backBufferHeight = 100;
    gfx::NullOptions options;
    options.trace = Tracing();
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
    light_.reset();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }
  // Whether the device records its calls.
  virtual bool Tracing() const { return true; }

  // Our effect and the soft dot, 8 units wide.
  static void OurLook(ZQK_ParticleAppearance& look) {
    look.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
    VQ_NamedFileLinkData data;
    data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
    look.textureLink.Assign(data);
    look.size.Assign(8);
  }
  // The system's render object (attached and reset), kept until the test ends or the next Run.
  ZQK_ParticleSystemMech& Run(ZQK_ParticleSystemCtrl* system) {
    mech_.reset(new ZQK_ParticleSystemMech(system));
    return *mech_;
  }
  CountingLight& Light() {
    light_ = std::make_unique<CountingLight>();
    light_->OnResetDevice();
    return *light_;
  }
  // Frames of `step` seconds from `from` to `to` (both in slide time).
  static double Frames(ZQK_ParticleSystemMech& mech, double from, double to, double step) {
    double t = from;
    for (; t < to - 1e-9; t += step) mech.Update(t + step);
    return t;
  }

  std::unique_ptr<gfx::Device> device_;
  VQ_DocResManager manager_;
  ZQK_RenderContext context_;
  std::unique_ptr<ZQK_ParticleSystemMech> mech_;
  std::unique_ptr<CountingLight> light_;
};

}  // namespace particle_test
