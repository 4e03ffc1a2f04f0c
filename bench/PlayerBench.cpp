// The scene player on a headless GL device: the CPU time of one steady-state frame of the
// demo scene at 1920 x 1080 (frame move, render, present), and what a paused player costs
// per frame-period wake-up (it renders nothing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/player/ScenePlayer.h"
#include "host/player/SlideShowSource.h"

namespace {

#ifndef GLIMVANE_SOURCE_DIR
#define GLIMVANE_SOURCE_DIR "."
#endif

bool MakePlayer(player::ScenePlayer& p, benchmark::State& state) {
  player::PlayerHost host;
  host.backend = devicekit::Backend::kHeadless;
  host.width = 1920;
  host.height = 1080;
  host.monitors = {{0, 0, 1920, 1080}};
  host.desktopRect = {0, 0, 1920, 1080};
  p.SetSceneSource(player::DefaultSceneSource());
  if (!p.Create(host, -1)) {
    state.SkipWithError("no headless GL 3.3 device");
    return false;
  }
  return true;
}

void DemoSceneFrame(benchmark::State& state) {
  player::ScenePlayer p(false);
  if (!MakePlayer(p, state)) return;
  if (player::DefaultSceneSource() == nullptr) {
    state.SkipWithError("built without the scene reader");
    return;
  }
  try {
    p.ShowBuiltInScene(107);
  } catch (...) {
  }
  p.StartLoad(std::string(GLIMVANE_SOURCE_DIR) + "/resources/scenes/demo.zeq");
  p.RequestSwitch();
  for (int i = 0; i < 400 && p.LoadInFlight(); ++i) {
    p.RenderOneFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (p.CurrentScene() == nullptr) {
    state.SkipWithError("the demo scene did not load");
    return;
  }
  for (int i = 0; i < 30; ++i) p.RenderOneFrame();  // warm up: every resource made
  for (auto _ : state) p.RenderOneFrame();
  state.counters["frames"] = static_cast<double>(p.Kit().FramesRendered());
}
BENCHMARK(DemoSceneFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void PausedWakeUp(benchmark::State& state) {
  player::ScenePlayer p(false);
  if (!MakePlayer(p, state)) return;
  p.Kit().Pause(true, true);
  const uint64_t before = p.Kit().FramesRendered();
  for (auto _ : state) p.RenderOneFrame();
  state.counters["frames_rendered"] =
      static_cast<double>(p.Kit().FramesRendered() - before);
}
BENCHMARK(PausedWakeUp)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
