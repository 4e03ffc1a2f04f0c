// The glimvane executable. Every instance draws with the scene player: a normal instance its
// playlist, a preview ("-f SCENE") that one scene.
#include <memory>

#include "app/BQApplication.h"
#include "app/ScenePlayerBridge.h"
#include "app/WinMain.h"

#if defined(__SANITIZE_ADDRESS__)
#define GLIMVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMVANE_ASAN 1
#endif
#endif

#ifdef GLIMVANE_ASAN
// Address-sanitizer builds only. The sanitizer runtime of GCC up to 13 guesses the bounds of a
// dynamic TLS block from a header that glibc has not written since 2.25: a block that happens
// to start 16 bytes into a page (the GL driver's, in every process that draws) is recorded
// with garbage bounds, the leak check at exit crashes scanning them and the program ends with
// exit code 1 however it was closed. Without the interception the leak check does not scan
// dynamic TLS, which none of our own pointers live in (our code is in the executable, whose
// TLS is static). ASAN_OPTIONS still overrides this.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  BQApplication::Instance().SetPlayer(std::make_unique<ScenePlayerBridge>());
  return WinMain(argc, argv);
}
