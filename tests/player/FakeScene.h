// A scene and a scene reader for the player's tests: the scene records what the player asks
// of it and holds one default-pool texture (made when prepared, dropped on device loss), so a
// reset with the scene still holding it is refused; the reader makes each scene with a
// manager of its own, fails for paths containing "corrupt", and takes its time for paths
// containing "slow". Live scenes and managers are counted.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/String.h"
#include "base/VQ_Error.h"
#include "host/player/PlayerScene.h"
#include "host/player/ScenePlayer.h"
#include "scene/io/ResourceData.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"

namespace test {

inline std::atomic<int> g_liveScenes{0};
inline std::atomic<int> g_liveManagers{0};

class CountedManager : public VQ_DocResManager {
 public:
  CountedManager() { ++g_liveManagers; }
  ~CountedManager() override { --g_liveManagers; }
};

class FakeScene : public player::PlayerScene {
 public:
  explicit FakeScene(std::string name, std::vector<VQ_ResourceBlob> audio = {})
      : name_(std::move(name)), audio_(std::move(audio)), manager_(CurrentDocResManagerSlot()) {
    ++g_liveScenes;
  }
  ~FakeScene() override {
    // The player deletes a scene with the scene's own manager current.
    managerCurrentAtDelete = CurrentDocResManagerSlot() == manager_;
    if (!managerCurrentAtDelete) ++g_wrongManagerDeletes;
    --g_liveScenes;
  }

  void Prepare() override {
    ++prepared;
    if (gfx::Device* d = GetResourceDevice())
      texture_ = d->CreateTexture(4, 4, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8,
                                  gfx::Pool::Default);
  }
  void Update(double time) override {
    lastTime = time;
    ++updates;
  }
  void ApplyView(const player::ViewQuad& quad) override {
    views.push_back(quad);
    clipX_ = quad.x[2] - quad.x[0];
  }
  float ClipX() const override { return clipX_; }
  void ResetZoom() override { ++zoomResets; }
  void Render(bool several) override { renders.push_back(several); }
  void DrawAlphaQuad(const player::OverlayQuad& quad) override { overlayDraws.push_back(quad.texture.Get()); }
  void SetRenderContext(ZQK_RenderContext*) override {}
  void SetPicturePosition(int mode) override { picturePosition = mode; }
  void OnLostDevice() override {
    ++lost;
    texture_ = nullptr;
  }
  void OnResetDevice() override { resetThreads.push_back(std::this_thread::get_id()); }
  size_t AudioFileCount() const override { return audio_.size(); }
  VQ_ResourceBlob* AudioFile(size_t index) override {
    return index < audio_.size() ? &audio_[index] : nullptr;
  }

  const std::string& Name() const { return name_; }

  int prepared = 0, updates = 0, lost = 0, zoomResets = 0, picturePosition = -1;
  double lastTime = -1.0;
  std::vector<player::ViewQuad> views;
  std::vector<bool> renders;
  std::vector<gfx::Texture*> overlayDraws;
  std::vector<std::thread::id> resetThreads;  // where OnResetDevice ran
  bool managerCurrentAtDelete = false;
  static inline std::atomic<int> g_wrongManagerDeletes{0};

 private:
  std::string name_;
  std::vector<VQ_ResourceBlob> audio_;
  VQ_DocResManager* manager_;
  gfx::Ptr<gfx::Texture> texture_;
  float clipX_ = 0.0f;
};

class FakeSource : public player::SceneSource {
 public:
  std::unique_ptr<player::PlayerScene> LoadSceneFile(const std::string& path) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fileLoads.push_back(path);
    }
    if (path.find("slow") != std::string::npos)
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (path.find("corrupt") != std::string::npos)
      throw VQ_Error::BadData("slide show", 12, "read past the end");
    if (path.find("throws-int") != std::string::npos) throw 0x8200000Bu;
    CurrentDocResManagerSlot() = new CountedManager();
    return std::make_unique<FakeScene>(path, AudioFor(path));
  }
  std::unique_ptr<player::PlayerScene> LoadSceneResource(int id) override {
    ++resourceLoads;
    CurrentDocResManagerSlot() = new CountedManager();
    return std::make_unique<FakeScene>("built-in " + std::to_string(id), builtInAudio);
  }
  std::vector<std::string> FileLoads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileLoads;
  }

  // Every scene's audio files, unless `sceneAudio` has the scene's own (each scene a copy).
  std::vector<VQ_ResourceBlob> audioFiles;
  std::vector<std::pair<std::string, std::vector<VQ_ResourceBlob>>> sceneAudio;
  std::vector<VQ_ResourceBlob> builtInAudio;
  int resourceLoads = 0;

 private:
  std::vector<VQ_ResourceBlob> AudioFor(const std::string& path) const {
    for (const auto& [scene, files] : sceneAudio)
      if (scene == path) return files;
    return audioFiles;
  }

  std::mutex mutex_;
  std::vector<std::string> fileLoads;
};

// A host on the recording backend serving `monitors`, as large as their bounding rectangle.
inline player::PlayerHost NullHost(const std::vector<player::MonitorRect>& monitors) {
  player::PlayerHost host;
  host.backend = devicekit::Backend::kNull;
  host.monitors = monitors;
  host.desktopRect = monitors.front();
  for (const auto& m : monitors) {
    host.desktopRect.left = std::min(host.desktopRect.left, m.left);
    host.desktopRect.top = std::min(host.desktopRect.top, m.top);
    host.desktopRect.right = std::max(host.desktopRect.right, m.right);
    host.desktopRect.bottom = std::max(host.desktopRect.bottom, m.bottom);
  }
  host.width = static_cast<uint32_t>(host.desktopRect.Width());
  host.height = static_cast<uint32_t>(host.desktopRect.Height());
  return host;
}

// Audio files named `names`, without bytes.
inline std::vector<VQ_ResourceBlob> AudioNamed(const std::vector<std::string>& names) {
  std::vector<VQ_ResourceBlob> files(names.size());
  for (size_t i = 0; i < names.size(); ++i) files[i].SetName(base::FromUtf8(names[i]));
  return files;
}

// The sound services as a list of calls.
class FakeSound : public player::PlayerSound {
 public:
  void CreateGraph() override { calls.push_back("create"); }
  void ReleaseGraph() override { calls.push_back("release"); }
  void StopGraph() override { calls.push_back("stop"); }
  void PrepareAudioFile(player::PlayerScene&, size_t i) override {
    calls.push_back("prepare " + std::to_string(i));
  }
  void PlayAudioFile(player::PlayerScene&, size_t i) override {
    calls.push_back("play " + std::to_string(i));
  }
  void SetGraphVolume(long v) override { calls.push_back("graph " + std::to_string(v)); }
  void SetPrimaryVolume(long v) override { calls.push_back("primary " + std::to_string(v)); }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
  std::vector<std::string> calls;
};

}  // namespace test
