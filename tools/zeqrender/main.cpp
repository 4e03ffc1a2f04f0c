// zeqrender: renders one frame of a scene headless to a PNG file.
//   zeqrender [--size WxH] [--time SECONDS] [--pos MODE] [--clock HH:MM:SS] -o OUT.png SCENE
// SCENE "builtin" renders the built-in scene. Exit status 0 written, 1 the scene could not be
// loaded or rendered, 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "sprites/mesh/WallClock.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zeqrender [--size WxH] [--time SECONDS] [--pos MODE] [--clock HH:MM:SS] -o "
               "OUT.png SCENE\n"
               "  --size   back buffer size (default 800x600)\n"
               "  --time   scene time in seconds (default 0)\n"
               "  --pos    picture position: 0 stretch, 1 fit inside, 2 fill (default), 3 plain\n"
               "  --clock  the local time of day the scene's clocks show, 24-hour (default: the\n"
               "           computer's)\n");
  return 2;
}

bool ParseTime(const char* text, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= 0.0) || v > 86400.0) return false;
  out = v;
  return true;
}

// "HH:MM:SS", two digits each (the ranges are the wall clock's to check).
bool ParseClock(const std::string& text, int& h, int& m, int& s) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  int v[3] = {};
  for (int i = 0; i < 3; ++i) {
    const char a = text[3 * i], b = text[3 * i + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    v[i] = (a - '0') * 10 + (b - '0');
  }
  h = v[0];
  m = v[1];
  s = v[2];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zeqrender::Options options;
  std::string output, scene;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--size" && hasValue) {
      if (!zeqrender::ParseSize(argv[++i], options.width, options.height)) return Usage();
    } else if (arg == "--time" && hasValue) {
      if (!ParseTime(argv[++i], options.time)) return Usage();
    } else if (arg == "--pos" && hasValue) {
      const std::string v = argv[++i];
      if (v.size() != 1 || v[0] < '0' || v[0] > '3') return Usage();
      options.picturePosition = v[0] - '0';
    } else if (arg == "--clock" && hasValue) {
      int h = 0, m = 0, s = 0;
      if (!ParseClock(argv[++i], h, m, s) || !SetFixedLocalTime(h, m, s)) return Usage();
    } else if (arg == "-o" && hasValue) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && scene.empty()) {
      scene = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty() || scene.empty()) return Usage();

  std::string error;
  auto context = gfx::gl::GlContext::CreateHeadless(&error);
  if (!context) {
    std::fprintf(stderr, "zeqrender: no headless OpenGL 3.3 context: %s\n", error.c_str());
    return 1;
  }
  gfx::PresentParams params;
  params.backBufferWidth = options.width;
  params.backBufferHeight = options.height;
  params.backBufferFormat = gfx::Format::X8R8G8B8;
  auto device = gfx::gl::CreateDevice(context, params);
  if (!device) {
    std::fprintf(stderr, "zeqrender: cannot create the device\n");
    return 1;
  }
  zeqrender::Picture picture;
  try {
    picture = scene == "builtin" ? zeqrender::RenderBuiltInScene(*device, options)
                                 : zeqrender::RenderScene(*device, scene, options);
  } catch (const VQ_Error& e) {
    std::fprintf(stderr, "zeqrender: %s: %s\n", scene.c_str(), e.Describe().c_str());
    return 1;
  } catch (unsigned int code) {
    std::fprintf(stderr, "zeqrender: %s: cannot open (code 0x%X)\n", scene.c_str(), code);
    return 1;
  }
  device.reset();
  if (!zeqrender::WritePng(output, picture)) {
    std::fprintf(stderr, "zeqrender: cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("zeqrender: wrote %s (%ux%u, time %.3f s)\n", output.c_str(), picture.width,
              picture.height, options.time);
  return 0;
}
