// The scene player: owns the device side of an instance through the device kit, keeps the
// current scene and the one being loaded, advances and renders the current scene each frame
// (once over the host window, or once per monitor cut at the monitor's edges), draws the
// desktop-icon overlay over it, and recovers from device loss.
//
// Loading: every StartLoad makes a job of its own (path, result, cancel flag, done flag) run
// by a loader thread. The thread builds and prepares the scene with its own render context
// and resource manager current, fences the GL objects it made, and publishes the result with
// a release store of the job's done flag; the UI thread reads it with an acquire load and
// adopts the scene at the first frame move with a switch pending. An abandoned job is never
// adopted: it frees what it built itself. An exception on the loader thread is caught there
// and reported to the UI thread, which logs it once and keeps the current scene playing.
//
// UI thread only, except what the jobs do on their own threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/Device.h"
#include "host/devicekit/DeviceKit.h"
#include "host/player/PlayerScene.h"

class VQ_DocResManager;
class VQ_ResourceCache;

namespace player {

struct MonitorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Where the player draws: the host window (or none, headless), its size and the monitors
// the instance serves, all in root coordinates.
struct PlayerHost {
  void* xDisplay = nullptr;      // Xlib Display*; null: no window
  unsigned long window = 0;
  uint32_t width = 0, height = 0;  // the host window's size
  std::vector<MonitorRect> monitors;
  MonitorRect desktopRect;       // bounding rectangle of the monitors
  devicekit::Backend backend = devicekit::Backend::kWindow;
  gfx::NullOptions nullOptions;  // Backend::kNull only
};

// One load: its own path, result, flags and thread.
struct LoadJob {
  enum State : int { kRunning = 0, kDone = 1, kCancelled = 2 };
  std::string path;
  std::atomic<int> state{kRunning};  // kDone is stored with release ordering, last
  std::atomic<bool> cancel{false};   // tested by the thread between its steps
  std::atomic<bool> exited{false};   // the thread's last act
  std::unique_ptr<PlayerScene> scene;
  VQ_DocResManager* manager = nullptr;
  gfx::Fence fence;
  bool failed = false;
  std::string error;
  std::thread thread;
  // Frees the result with its manager current (on whichever thread holds the job).
  void FreeResult();
};

class ScenePlayer {
 public:
  using LogFn = std::function<void(bool error, const std::string& text)>;

  explicit ScenePlayer(bool iconOverlay);
  ~ScenePlayer();
  ScenePlayer(const ScenePlayer&) = delete;
  ScenePlayer& operator=(const ScenePlayer&) = delete;

  // Wiring (before Create).
  void SetSceneSource(SceneSource* source) { source_ = source; }
  void SetSound(PlayerSound* sound) { sound_ = sound ? sound : &noSound_; }
  void SetLog(LogFn log) { log_ = std::move(log); }
  // Called with the path of a scene whose load failed (UI thread).
  void SetLoadFailedHandler(std::function<void(const std::string&)> fn) {
    onLoadFailed_ = std::move(fn);
  }

  // Makes the device on the host and registers the callbacks. A second call keeps the device,
  // the cache, the overlay and the sound graph and re-creates nothing that exists.
  bool Create(const PlayerHost& host, int monitorIndex);
  // The host window was resized or the monitors it serves moved (a new monitor layout): the
  // frames follow the new layout at once; a new size resets the device at the next frame, which
  // shows the built-in scene and reloads the current one at the new size.
  void OnHostChanged(const PlayerHost& host);
  void OnFrameMove(double time);
  // False when there is no scene (nothing touched).
  bool OnFrameRender();
  void OnLostDevice();
  void OnResetDevice();
  void SetVolume(int volume, bool mute);
  // Copies the icon view's picture (32-bit rows, bytes B G R A, bottom row first) into the
  // overlay texture; pixels inside the label bounds that the icons drew opaque get alpha 255.
  void UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width, uint32_t height,
                         const MonitorRect& labelBounds);
  // Whether the icon overlay exists and is drawn (the icon-view mode); set before Create.
  void SetIconOverlay(bool on);
  // Called after a device reset made the overlay anew: the icon view's picture is needed again.
  void SetIconRepaintHandler(std::function<void()> handler) { onIconRepaint_ = std::move(handler); }
  // One frame through the kit; sleeps 50 ms while the device stays lost.
  void RenderOneFrame();

  void StartLoad(const std::string& path);
  std::unique_ptr<PlayerScene> TakeLoadedScene();
  void DiscardLoad();
  // Gives up a load in flight without waiting: it is never adopted and frees its own result.
  void AbandonLoad();
  void ShowBuiltInScene(int id);
  void PrepareScene();
  void PlayNextSound(int code);
  // Frees the current scene and its manager (stop).
  void DeleteScene();

  // The rotation and the start-up ask for the switch.
  void RequestSwitch() { switchPending = true; }
  bool LoadInFlight() const { return job_ != nullptr; }
  bool LoadDone() const;
  PlayerScene* CurrentScene() const { return scene_.get(); }
  devicekit::DeviceKit& Kit() { return kit_; }
  const OverlayQuad* IconQuad() const { return iconQuad_.get(); }

  // Fields.
  std::string scenePath;
  int picturePosition = 1;
  bool iconOverlay = false;
  uint32_t iconFilter = 1;
  int builtInSceneId = 0;
  bool switchPending = false;
  bool muted = true;
  int volume = 0;
  int monitorIndex = -1;
  size_t soundPosition = 0;
  std::vector<MonitorRect> monitors;
  MonitorRect desktopRect;
  MonitorRect hostRect;

 private:
  void Log(bool error, const std::string& text) const;
  void Adopt();
  void HandleFailedJob();
  void CreateOverlayTexture();
  void ReleaseOverlayTexture();
  void ReapAbandoned(bool wait);
  static void RunJob(std::shared_ptr<LoadJob> job, SceneSource* source, gfx::Device* device);

  devicekit::DeviceKit kit_;
  SceneSource* source_ = nullptr;
  PlayerSound noSound_;
  PlayerSound* sound_ = &noSound_;
  LogFn log_;
  std::function<void(const std::string&)> onLoadFailed_;
  std::function<void()> onIconRepaint_;

  std::unique_ptr<PlayerScene> scene_;
  std::unique_ptr<VQ_DocResManager> sceneManager_;
  std::shared_ptr<LoadJob> job_;
  std::vector<std::shared_ptr<LoadJob>> abandoned_;
  std::unique_ptr<VQ_ResourceCache> cache_;
  std::unique_ptr<OverlayQuad> iconQuad_;
  bool graphCreated_ = false;
  bool created_ = false;
  PlayerHost host_;
};

// The player the kit's callbacks act on (set at the end of Create, cleared by the destructor).
ScenePlayer* CurrentPlayer();

// Volume of the music stream and of the primary buffer, in hundredths of a decibel.
long GraphVolume(int volume, bool mute);
long PrimaryVolume(int volume, bool mute);

// The icon picture's alpha fix-up over the label bounds (inclusive, clipped to the picture):
// a pixel that is not the key colour (1, 1, 1) and has alpha 0 gets alpha 255. Rows are
// bottom-up in `bits`; `bounds` counts rows from the top of the picture.
void FixIconAlpha(std::vector<uint8_t>& bits, uint32_t width, uint32_t height,
                  const MonitorRect& bounds);

}  // namespace player
