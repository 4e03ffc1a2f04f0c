// Fuzz target: one generator record read through the scene-object registry, where a test
// generator (tests/generators/SquareGenerator.h) stands for the concrete generators and carries
// the whole chain of base records (static, textured, generator, scene object); then attached,
// stepped and drawn on the recording device, with and without our library's generator effect.
// Any input must end in a generator or a VQ_Error, never in a crash, a leak or undefined
// behaviour.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/generators/SquareGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<gfx::Device> device = [] {
    RegisterScreenfxClasses();
    test::SquareGenerator::Register();
    gfx::PresentParams p;
    p.backBufferWidth = 32;
    p.backBufferHeight = 24;
    return gfx::Device::CreateNull(p);
  }();
  static const VQ_Effect effect = [] {
    std::ifstream in(GLIMVANE_SOURCE_DIR "/resources/library/effects/generator4011.fx",
                     std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return gfx::Effect::Create(*device, bytes, "generator4011");
  }();
  SetResourceDevice(device.get());
  {
    VQ_DocResManager manager;
    ScopedCurrentDocResManager current(&manager);
    ZQK_RenderContext context;
    ScopedRenderContext currentContext(&context);
    try {
      ResourceBuffer buffer;
      buffer.SetMemory(data, size);
      VQ_Archive ar(new VQ_IOF_R<ResourceBuffer>(&buffer));
      std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(ar));
      if (object) {
        VQ_2D_Light light;
        light.CreateDeviceObjects();
        for (const bool withEffect : {false, true}) {
          std::unique_ptr<ZQK_RenderObj> render(object->CreateRenderObject());
          auto* generator = static_cast<VQ_ParticlesObj*>(render.get())->Generator();
          if (withEffect) static_cast<VQ_TexParticleGenerator*>(generator)->effect = effect;
          for (int frame = 0; frame < 3; ++frame) {
            render->Update(frame * 0.25);
            render->Draw(&light);
          }
        }
      }
    } catch (const VQ_Error&) {
    }
  }
  device->GetTrace().Clear();
  SetResourceDevice(nullptr);
  return 0;
}
