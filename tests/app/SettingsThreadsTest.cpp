// The settings caches fill once even when several threads ask at the same time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/Settings.h"

namespace {

// Twenty rounds point the settings store at one small file and select monitor 2's section, then
// let eight threads read the same number and the same string at once. The checks wait until every
// thread has joined.
TEST(SettingsThreads, ConcurrentFirstReadsAgree) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("glimvane-settings-threads-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Glimvane.ini").string();
  std::ofstream(path) << "[Monitor2]\nSoundVolume=33\nwallpaper=/x/y z.zeq\n";
  for (int round = 0; round < 20; ++round) {
    SettingsStore::Instance().UseFile(path);
    SettingsStore::Instance().SetKey(SettingsStore::KeyForMonitor(2));
    // Sized before the threads start, so thread i writes just its own element and needs no lock;
    // growing the vectors inside the threads would move elements under the others.
    std::vector<uint32_t> volumes(8);
    std::vector<std::string> wallpapers(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&, i] {
        volumes[i] = DWORD_KEY<RK_SoundVolume>().Get();
        wallpapers[i] = STR_KEY<RK_wallpaper>().Get();
      });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(volumes[i], 33u);
      EXPECT_EQ(wallpapers[i], "/x/y z.zeq");
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
