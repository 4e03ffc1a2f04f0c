// The desktop icon view's cost in the icon-view mode: one capture of a 1920 x 1080 view of 40
// icons (render, key colour, label bounds, bottom-up rows, handed to the player's overlay
// texture), to be read against one frame of the demo scene (DemoSceneFrame in player_bench),
// and the per-tick check on a desktop where nothing changed (no file read, no X request, no
// capture).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/desktop/VQ_Desktop.h"
#include "host/player/ScenePlayer.h"

namespace {

namespace fs = std::filesystem;

// Hands the pictures to a headless player's overlay, as the program does.
class OverlayHost : public desktop::IconViewHost {
 public:
  explicit OverlayHost(player::ScenePlayer* p) : player_(p) {}
  platform::Rect HostRect() const override { return {0, 0, 1920, 1080}; }
  std::vector<desktop::ServedMonitor> Monitors() const override {
    return {{0, {0, 0, 1920, 1080}}};
  }
  bool PlacesNewIcons() const override { return true; }
  desktop::OtherDesktop FindOtherDesktop() override { return {}; }
  bool IsWindowViewable(platform::WindowId) override { return true; }
  void SetInteractive(bool) override {}
  void UpdateIconTexture(std::vector<uint8_t> bits, uint32_t w, uint32_t h,
                         const platform::Rect& b) override {
    if (player_ != nullptr) {
      player_->UpdateIconTexture(std::move(bits), w, h, {b.left, b.top, b.right, b.bottom});
    }
    ++pictures;
  }
  void RenderFrame() override {}
  int pictures = 0;

 private:
  player::ScenePlayer* player_;
};

// A headless player with the overlay, as in the icon-view mode.
bool MakePlayer(player::ScenePlayer& p) {
  player::PlayerHost host;
  host.backend = devicekit::Backend::kHeadless;
  host.width = 1920;
  host.height = 1080;
  host.monitors = {{0, 0, 1920, 1080}};
  host.desktopRect = {0, 0, 1920, 1080};
  p.SetIconOverlay(true);
  return p.Create(host, -1);
}

// A desktop folder of 40 icons (files, folders, launchers) with their positions stored.
struct Desktop40 {
  Desktop40() {
    std::string pattern = (fs::temp_directory_path() / "iconbench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    folder = root + "/Desktop";
    fs::create_directories(folder);
    for (int i = 0; i < 40; ++i) {
      const std::string name = folder + "/item " + std::to_string(i);
      if (i % 5 == 0) {
        fs::create_directories(name);
      } else if (i % 5 == 1) {
        std::ofstream(name + ".desktop") << "[Desktop Entry]\nType=Application\nName=Program "
                                         << i << "\nIcon=accessories-text-editor\nExec=true\n";
      } else {
        std::ofstream(name + ".txt") << "text " << i << "\n";
      }
    }
  }
  ~Desktop40() { fs::remove_all(root); }
  std::string root, folder;
};

bool Attach(desktop::VQ_Desktop& view, OverlayHost& host, const Desktop40& d,
            benchmark::State& state) {
  if (!view.Attach(host, d.folder, d.root + "/state/desktop-icons.json")) {
    state.SkipWithError("no widget application");
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!view.Sync() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  for (int i = 0; i < 20; ++i) {  // icons load in the background: let them arrive
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    view.Sync();
  }
  if (!view.IconsShown()) {
    state.SkipWithError("the icons did not show");
    return false;
  }
  return true;
}

void IconCapture(benchmark::State& state) {
  player::ScenePlayer p(false);
  const bool device = MakePlayer(p);
  Desktop40 d;
  OverlayHost host(device ? &p : nullptr);
  desktop::VQ_Desktop view;
  if (!Attach(view, host, d, state)) return;
  for (auto _ : state) view.Capture();
  state.counters["uploaded"] = device ? 1 : 0;
  view.Detach();
}
BENCHMARK(IconCapture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void SyncUnchanged(benchmark::State& state) {
  Desktop40 d;
  OverlayHost host(nullptr);
  desktop::VQ_Desktop view;
  if (!Attach(view, host, d, state)) return;
  view.Capture();
  const int before = host.pictures;
  for (auto _ : state) benchmark::DoNotOptimize(view.Sync());
  state.counters["captures"] = host.pictures - before;
  view.Detach();
}
BENCHMARK(SyncUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Widgets without a display: Qt's off-screen platform.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
