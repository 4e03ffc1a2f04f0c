// Fuzz target: whole scenes read by the scene loader from a file (the form chosen by the first
// byte: even the current form, odd the older form), then prepared and played a few frames on
// the recording device, sound objects included (silent: no audio device is opened). Any input must end in a loaded scene or a VQ_Error / code, never in a
// crash, a leak or undefined behaviour.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "tests/particles/ParticleRig.h"
#include "scene/slides/VQ_SlideShow_Light.h"

// Scenes embed meshes: the importer's text parser leaks the mesh it was building when a file
// ends early (inside the library, a few hundred bytes); only that library's leaks are ignored.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterAllSceneClasses(), RegisterParticleRig(), true);
  (void)registered;
  static std::unique_ptr<gfx::Device> device = [] {
    gfx::PresentParams p;
    p.backBufferWidth = 32;
    p.backBufferHeight = 24;
    return gfx::Device::CreateNull(p);
  }();
  if (size == 0) return 0;
  static const std::string base = std::filesystem::temp_directory_path() /
                                  ("glimvane_fuzz_scene_" + std::to_string(::getpid()));
  const std::string path = base + ((data[0] & 1) == 0 ? ".zeq" : ".jov");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  SetResourceDevice(device.get());
  try {
    std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
    VQ_DocResManager* manager = CurrentDocResManagerSlot();
    show->SetRenderContext(new ZQK_RenderContext());
    show->PrepareSlides();
    for (int frame = 0; frame < 4; ++frame) {
      show->Update(static_cast<float>(frame) * 0.25f);
      show->Render(false);
    }
    device->GetTrace().Clear();
    show.reset();
    delete manager;
  } catch (const VQ_Error&) {
  } catch (unsigned int) {
  }
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
  std::remove(path.c_str());
  return 0;
}
