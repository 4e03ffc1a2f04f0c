// The headless renderer's work, apart from main() so tests can run it: one frame of a scene at
// a chosen scene time, rendered the way the player renders it, read back as RGBA pixels.
//
// For a scene it does what the player does: a new render context and the off-screen size hint,
// load, SetRenderContext, prepare every slide, Update(0), world and frame zoom reset; then it
// advances in fixed steps of 1/60 s up to the time (clocks clamp each step, so one jump would
// not get there) and renders one frame: begin, clear to black, the show over the whole back
// buffer, end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gfx {
class Device;
}

namespace zeqrender {

struct Options {
  uint32_t width = 800;
  uint32_t height = 600;
  double time = 0.0;        // scene time in seconds
  int picturePosition = 2;  // 0 stretch, 1 fit inside, 2 fill, 3 plain
  // Frames drawn, the first at `time` and each further one a step later; the last is read
  // back (layers that step once per drawn frame need several).
  int frames = 1;
};

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

// Renders `scene` on `device` (its back buffer must have the options' size; the device becomes
// the resource device for the call). Throws what the loader throws.
Picture RenderScene(gfx::Device& device, const std::filesystem::path& scene,
                    const Options& options);
// The same for the built-in scene of the program's own resources.
Picture RenderBuiltInScene(gfx::Device& device, const Options& options);

// Reads the back buffer as RGBA.
Picture ReadBackBuffer(gfx::Device& device);
// Writes an RGBA picture as PNG; false on failure.
bool WritePng(const std::filesystem::path& path, const Picture& picture);

// Parses "WxH"; false when it is not two positive numbers up to 16384.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height);

}  // namespace zeqrender
