#include "host/player/ScenePlayer.h"

#include <chrono>
#include <cstring>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <mutex>
#include <sstream>

#include "base/VQ_Error.h"
#include "platform/audio/AudioDevice.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_ResourceCache.h"
#include "screenfx/OffscreenSizeHint.h"

namespace player {

namespace {

ScenePlayer* g_player = nullptr;

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}

// What a loader thread caught, as one line.
std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const VQ_Error& e) {
    return e.Describe();
  } catch (const std::exception& e) {
    return e.what();
  } catch (unsigned int code) {
    std::ostringstream s;
    s << "error 0x" << std::hex << code;
    return s.str();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

ScenePlayer* CurrentPlayer() { return g_player; }

long GraphVolume(int volume, bool mute) {
  if (mute) return -10000;
  return static_cast<long>((static_cast<double>(volume - 100) * 100.0) * 0.4);
}

long PrimaryVolume(int volume, bool mute) {
  if (mute) return -10000;
  return static_cast<long>(volume - 100) * 50;
}

void FixIconAlpha(std::vector<uint8_t>& bits, uint32_t width, uint32_t height,
                  const MonitorRect& bounds) {
  if (width == 0 || height == 0 || bits.size() < size_t{width} * height * 4) return;
  const int top = std::max(bounds.top, 0);
  const int bottom = std::min(bounds.bottom, static_cast<int>(height) - 1);
  const int right = std::min(bounds.right, static_cast<int>(width) - 1);
  for (int row = top; row <= bottom; ++row) {
    // The picture's rows are stored bottom-up.
    uint8_t* line = bits.data() + size_t(height - 1 - static_cast<uint32_t>(row)) * width * 4;
    for (int x = 0; x <= right; ++x) {
      uint8_t* p = line + size_t(x) * 4;
      const bool key = p[0] == 1 && p[1] == 1 && p[2] == 1;
      if (!key && p[3] == 0) p[3] = 255;
    }
  }
}

void LoadJob::FreeResult() {
  if (!scene && manager == nullptr) return;
  VQ_DocResManager*& slot = CurrentDocResManagerSlot();
  VQ_DocResManager* const previous = slot;
  slot = manager;
  if (scene) {
    scene->OnLostDevice();
    scene.reset();
  }
  delete manager;
  slot = previous == manager ? nullptr : previous;
  manager = nullptr;
  fence.reset();
}

ScenePlayer::ScenePlayer(bool overlay) : iconOverlay(overlay) {
  if (iconOverlay) iconQuad_ = std::make_unique<OverlayQuad>();
}

ScenePlayer::~ScenePlayer() {
  sound_->StopGraph();
  if (g_player == this) g_player = nullptr;
  if (graphCreated_) sound_->ReleaseGraph();
  DiscardLoad();
  ReapAbandoned(true);
  DeleteScene();
  iconQuad_.reset();
  cache_.reset();
  kit_.Shutdown();
}

void ScenePlayer::Log(bool error, const std::string& text) const {
  if (log_) log_(error, text);
}

bool ScenePlayer::Create(const PlayerHost& host, int index) {
  host_ = host;
  monitorIndex = index;
  monitors = host.monitors;
  desktopRect = host.desktopRect;
  if (!cache_) cache_ = std::make_unique<VQ_ResourceCache>();

  kit_.SetCallbackFrameMove([](double time, float, void*) {
    if (ScenePlayer* p = CurrentPlayer()) p->OnFrameMove(time);
  });
  kit_.SetCallbackDeviceCreated([](gfx::Device*, const gfx::SurfaceDesc&, void*) { return true; });
  kit_.SetCallbackFrameRender([](gfx::Device*, double, float, void*) {
    if (ScenePlayer* p = CurrentPlayer()) p->OnFrameRender();
  });
  kit_.SetCallbackDeviceChanging([](devicekit::DeviceSettings& settings, void*) {
    settings.multithreaded = true;
    settings.discardSwap = true;
    settings.params.presentInterval = 1;
    return true;
  });
  kit_.SetCallbackDeviceReset(
      [this](gfx::Device*, const gfx::SurfaceDesc&, void*) {
        // The scenes' off-screen targets follow the largest monitor served.
        ZQK_OffscreenSizeHint hint;
        for (const MonitorRect& m : host_.monitors) {
          hint.width = std::max(hint.width, m.Width());
          hint.height = std::max(hint.height, m.Height());
        }
        hint.factor = 1;
        SetOffscreenSizeHint(hint);
        if (ScenePlayer* p = CurrentPlayer()) p->OnResetDevice();
        return true;
      },
      &monitorIndex);
  kit_.SetCallbackDeviceLost([](void*) {
    if (ScenePlayer* p = CurrentPlayer()) p->OnLostDevice();
  });
  kit_.SetCallbackDeviceAcceptable(
      [](const gfx::Caps& caps, const gfx::Device& device, bool, void*) {
        return devicekit::IsDeviceAcceptable(caps, device);
      });

  if (!kit_.Init()) return false;
  if (host.backend == devicekit::Backend::kWindow && !kit_.SetWindow(host.xDisplay, host.window))
    return false;
  if (!kit_.CreateDevice(host.backend, host.width, host.height, host.nullOptions)) {
    Log(true, "The device could not be created");
    return false;
  }
  hostRect = MonitorRect{0, 0, static_cast<int>(host.width), static_cast<int>(host.height)};
  if (iconQuad_ && !iconQuad_->texture) CreateOverlayTexture();
  kit_.GetDevice()->SetRenderState(gfx::RenderState::ColorWriteEnable, 7);
  if (!graphCreated_) {
    sound_->CreateGraph();
    graphCreated_ = true;
  }
  g_player = this;
  created_ = true;
  return true;
}

void ScenePlayer::OnHostChanged(const PlayerHost& host) {
  monitors = host.monitors;
  desktopRect = host.desktopRect;
  host_.monitors = host.monitors;
  host_.desktopRect = host.desktopRect;
  if (host.width == 0 || host.height == 0) return;
  if (host.width == host_.width && host.height == host_.height) return;
  host_.width = host.width;
  host_.height = host.height;
  hostRect = MonitorRect{0, 0, static_cast<int>(host.width), static_cast<int>(host.height)};
  kit_.OnResize(host.width, host.height);
}

void ScenePlayer::CreateOverlayTexture() {
  gfx::Device* device = kit_.GetDevice();
  if (!device || !iconQuad_) return;
  const uint32_t w = NextPowerOfTwo(std::max(host_.width, 1u));
  const uint32_t h = NextPowerOfTwo(std::max(host_.height, 1u));
  gfx::Ptr<gfx::Texture> texture = device->CreateTexture(
      w, h, 1, gfx::kUsageDynamic, gfx::Format::A8R8G8B8, gfx::Pool::Default);
  if (!texture) {
    Log(true, "The icon overlay texture could not be created");
    return;
  }
  // Nothing may show through before the icon view paints: start fully transparent.
  gfx::LockedRect locked;
  if (texture->LockRect(0, &locked, nullptr, 0) == gfx::Result::Ok) {
    for (uint32_t y = 0; y < h; ++y)
      std::memset(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, 0, size_t(w) * 4);
    texture->UnlockRect(0);
  }
  iconQuad_->texture = texture;
  iconQuad_->width = w;
  iconQuad_->height = h;
  iconQuad_->corners = ViewQuad::FromRect(0, 0, static_cast<float>(w), static_cast<float>(h));
}

void ScenePlayer::ReleaseOverlayTexture() {
  if (iconQuad_) iconQuad_->texture = nullptr;
}

bool ScenePlayer::LoadDone() const {
  return job_ && job_->state.load(std::memory_order_acquire) == LoadJob::kDone;
}

void ScenePlayer::OnFrameMove(double time) {
  ReapAbandoned(false);
  if (LoadDone() && job_->failed) HandleFailedJob();
  if (switchPending && LoadDone()) {
    Adopt();
    switchPending = false;
  }
  if (scene_) scene_->Update(time);
}

void ScenePlayer::HandleFailedJob() {
  std::shared_ptr<LoadJob> job = std::move(job_);
  if (job->thread.joinable()) job->thread.join();
  job->FreeResult();
  Log(true, "The scene \"" + job->path + "\" could not be loaded: " + job->error);
  // The failure uses up the switch: the current scene plays on until the next one is due.
  switchPending = false;
  if (onLoadFailed_) onLoadFailed_(job->path);
}

void ScenePlayer::Adopt() {
  sound_->StopGraph();
  DeleteScene();
  scene_ = TakeLoadedScene();
  if (!scene_) return;
  scene_->SetPicturePosition(picturePosition);
  const size_t n = scene_->AudioFileCount();
  for (size_t i = 0; i < n; ++i) sound_->PrepareAudioFile(*scene_, i);
  soundPosition = 0;
  PlayNextSound(1);
  SetVolume(volume, muted);
}

std::unique_ptr<PlayerScene> ScenePlayer::TakeLoadedScene() {
  if (!LoadDone() || job_->failed) return nullptr;
  std::shared_ptr<LoadJob> job = std::move(job_);
  if (job->thread.joinable()) job->thread.join();
  gfx::Device* device = kit_.GetDevice();
  // The loader's GL objects are complete before this thread draws with them.
  if (device && job->fence) device->WaitFence(job->fence);
  job->fence.reset();
  std::unique_ptr<PlayerScene> scene = std::move(job->scene);
  if (job->manager) {
    sceneManager_.reset(job->manager);
    CurrentDocResManagerSlot() = job->manager;
    job->manager = nullptr;
  }
  if (scene) {
    scene->SetRenderContext(nullptr);
    // Device states belong to the thread that sets them: the states the scene's layer set
    // while it started on the loader thread are set again on this one, which draws it. Without
    // this a scene adopted before the built-in scene's first frame (a small scene, read before
    // the first frame move) drew with the thread's default states, lighting on: all black.
    scene->OnResetDevice();
  }
  return scene;
}

void ScenePlayer::RunJob(std::shared_ptr<LoadJob> job, SceneSource* source, gfx::Device* device) {
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  try {
    if (!job->cancel.load(std::memory_order_relaxed)) {
      job->scene = source->LoadSceneFile(job->path);
      job->manager = CurrentDocResManagerSlot();
    }
    if (job->scene && !job->cancel.load(std::memory_order_relaxed)) job->scene->Prepare();
    if (job->scene && !job->cancel.load(std::memory_order_relaxed)) job->scene->Update(0.0);
    if (device && job->scene) job->fence = device->InsertFence();
  } catch (...) {
    job->failed = true;
    job->error = DescribeCurrentException();
    if (!job->manager && CurrentDocResManagerSlot()) job->manager = CurrentDocResManagerSlot();
    job->FreeResult();
  }
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  int expected = LoadJob::kRunning;
  if (!job->state.compare_exchange_strong(expected, LoadJob::kDone, std::memory_order_release,
                                          std::memory_order_acquire)) {
    // Abandoned: nobody will take the result, so this thread frees it.
    job->FreeResult();
  }
  if (device) device->ReleaseThread();
  // Sound objects decode their sounds here; the sound libraries keep per-thread state.
  platform::audio::ReleaseAudioThreadState();
  job->exited.store(true, std::memory_order_release);
}

void ScenePlayer::StartLoad(const std::string& path) {
  ReapAbandoned(false);
  if (job_) AbandonLoad();
  scenePath = path;
  if (!source_) {
    Log(true, "No scene reader: \"" + path + "\" is not loaded");
    return;
  }
  auto job = std::make_shared<LoadJob>();
  job->path = path;
  job->thread = std::thread(&ScenePlayer::RunJob, job, source_, kit_.GetDevice());
  job_ = std::move(job);
}

void ScenePlayer::DiscardLoad() {
  if (!job_) return;
  std::shared_ptr<LoadJob> job = std::move(job_);
  // The thread stops at its next step; the wait has no limit, no thread is killed.
  job->cancel.store(true, std::memory_order_relaxed);
  if (job->thread.joinable()) job->thread.join();
  job->FreeResult();
}

void ScenePlayer::AbandonLoad() {
  if (!job_) return;
  std::shared_ptr<LoadJob> job = std::move(job_);
  job->cancel.store(true, std::memory_order_relaxed);
  int expected = LoadJob::kRunning;
  if (job->state.compare_exchange_strong(expected, LoadJob::kCancelled,
                                         std::memory_order_acq_rel)) {
    abandoned_.push_back(std::move(job));  // it frees its own result; joined later
    return;
  }
  // Finished already: the result is ours to free.
  if (job->thread.joinable()) job->thread.join();
  job->FreeResult();
}

void ScenePlayer::ReapAbandoned(bool wait) {
  for (auto it = abandoned_.begin(); it != abandoned_.end();) {
    LoadJob& job = **it;
    if (wait || job.exited.load(std::memory_order_acquire)) {
      if (job.thread.joinable()) job.thread.join();
      it = abandoned_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScenePlayer::DeleteScene() {
  if (!scene_ && !sceneManager_) return;
  VQ_DocResManager*& slot = CurrentDocResManagerSlot();
  // The scene's objects unregister from the current manager as they go.
  slot = sceneManager_.get();
  scene_.reset();
  sceneManager_.reset();
  slot = nullptr;
  CurrentRenderContextSlot() = nullptr;
}

void ScenePlayer::ShowBuiltInScene(int id) {
  builtInSceneId = id;
  DeleteScene();
  if (!source_) throw std::runtime_error("no scene reader for the built-in scene");
  scene_ = source_->LoadSceneResource(id);
  sceneManager_.reset(CurrentDocResManagerSlot());
  PrepareScene();
}

void ScenePlayer::PrepareScene() {
  if (!scene_) return;
  scene_->Prepare();
  const size_t n = scene_->AudioFileCount();
  for (size_t i = 0; i < n; ++i) sound_->PrepareAudioFile(*scene_, i);
  soundPosition = 0;
  if (n > 0) {
    sound_->PlayAudioFile(*scene_, 0);
    soundPosition = 1;
    if (soundPosition >= n) soundPosition = 0;
  }
  sound_->SetGraphVolume(-10000);  // the built-in scene is never heard
}

void ScenePlayer::PlayNextSound(int code) {
  if (code != 1 || !scene_) return;
  const size_t n = scene_->AudioFileCount();
  if (soundPosition < n) {
    sound_->PlayAudioFile(*scene_, soundPosition);
    ++soundPosition;
  }
  if (soundPosition >= n) soundPosition = 0;
}

void ScenePlayer::SetVolume(int newVolume, bool mute) {
  volume = newVolume;
  muted = mute;
  sound_->SetGraphVolume(GraphVolume(newVolume, mute));
  sound_->SetPrimaryVolume(PrimaryVolume(newVolume, mute));
}

bool ScenePlayer::OnFrameRender() {
  if (!scene_) return false;
  gfx::Device* d = kit_.GetDevice();
  if (!d) return false;
  if (d->BeginScene() == gfx::Result::Ok) {
    d->Clear(0, nullptr, gfx::kClearTarget, gfx::MakeArgb(255, 0, 0, 0), 1.0f, 0);
    if (monitors.size() >= 2 && picturePosition != 0) {
      for (const MonitorRect& m : monitors) {
        const ViewQuad quad = ViewQuad::FromRect(
            static_cast<float>(m.left - desktopRect.left), static_cast<float>(m.top - desktopRect.top),
            static_cast<float>(m.right - desktopRect.left),
            static_cast<float>(m.bottom - desktopRect.top));
        scene_->ApplyView(quad);
        d->SetRenderState(gfx::RenderState::ClipPlaneEnable, 3);
        const float left[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        const float right[4] = {-1.0f, 0.0f, 0.0f, scene_->ClipX()};
        d->SetClipPlane(0, left);
        d->SetClipPlane(1, right);
        scene_->Render(true);
        d->SetRenderState(gfx::RenderState::ClipPlaneEnable, 0);
      }
    } else {
      scene_->ResetZoom();
      scene_->ApplyView(ViewQuad::FromRect(0, 0, static_cast<float>(host_.width),
                                           static_cast<float>(host_.height)));
      scene_->Render(false);
    }
    if (iconQuad_ && iconOverlay && iconQuad_->texture) {
      d->SetSamplerState(0, gfx::SamplerState::MinFilter, iconFilter);
      d->SetSamplerState(0, gfx::SamplerState::MagFilter, iconFilter);
      scene_->DrawAlphaQuad(*iconQuad_);
      d->SetSamplerState(0, gfx::SamplerState::MinFilter, 2);
      d->SetSamplerState(0, gfx::SamplerState::MagFilter, 2);
    }
  }
  d->EndScene();
  return true;
}

void ScenePlayer::OnLostDevice() {
  ReleaseOverlayTexture();
  switchPending = false;
  DiscardLoad();
  if (scene_) {
    CurrentDocResManagerSlot() = sceneManager_.get();
    scene_->OnLostDevice();
  }
}

void ScenePlayer::SetIconOverlay(bool on) {
  iconOverlay = on;
  if (on && !iconQuad_) iconQuad_ = std::make_unique<OverlayQuad>();
  if (!on) iconQuad_.reset();
}

void ScenePlayer::OnResetDevice() {
  if (iconQuad_ && !iconQuad_->texture) {
    iconQuad_ = std::make_unique<OverlayQuad>();
    CreateOverlayTexture();
    if (onIconRepaint_) onIconRepaint_();
  }
  if (!scene_) return;
  try {
    ShowBuiltInScene(builtInSceneId);
  } catch (...) {
    Log(true, "The built-in scene could not be shown after a device reset: " +
                  DescribeCurrentException());
  }
  if (!scenePath.empty()) {
    StartLoad(scenePath);
    switchPending = true;
  }
}

void ScenePlayer::UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width, uint32_t height,
                                    const MonitorRect& labelBounds) {
  if (!iconQuad_ || !iconQuad_->texture) return;
  if (bits.size() < size_t{width} * height * 4) return;
  FixIconAlpha(bits, width, height, labelBounds);
  gfx::Ptr<gfx::Surface> level = iconQuad_->texture->GetSurfaceLevel(0);
  gfx::SurfaceDC dc;
  if (!level || level->GetDC(&dc) != gfx::Result::Ok) return;
  const uint32_t w = std::min({width, host_.width, dc.width});
  const uint32_t h = std::min({height, host_.height, dc.height});
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* src = bits.data() + size_t(height - 1 - y) * width * 4;
    std::memcpy(dc.bits + size_t(y) * dc.pitch, src, size_t(w) * 4);
  }
  level->ReleaseDC(dc);
}

void ScenePlayer::RenderOneFrame() {
  kit_.Render3DEnvironment();
  gfx::Device* d = kit_.GetDevice();
  if (d && d->TestCooperativeLevel() == gfx::Result::DeviceLost)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace player
