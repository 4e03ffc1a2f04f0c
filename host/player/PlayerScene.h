// What the scene player needs of a scene and of the code that reads scenes. The slide show
// implements PlayerScene; the scene reader implements SceneSource. Both are called on the
// thread that owns the scene at the time (the loader thread while it is built, the UI thread
// once it plays), with the scene's document resource manager and render context current.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "gfx/Device.h"

class VQ_ResourceBlob;
class ZQK_RenderContext;

namespace player {

// A rectangle of the back buffer given as its four corners in strip order:
// (left, bottom), (left, top), (right, bottom), (right, top).
struct ViewQuad {
  float x[4] = {0, 0, 0, 0};
  float y[4] = {0, 0, 0, 0};
  static ViewQuad FromRect(float l, float t, float r, float b) {
    return ViewQuad{{l, l, r, r}, {b, t, b, t}};
  }
};

// The full-target quad that carries the desktop-icon overlay texture.
struct OverlayQuad {
  gfx::Ptr<gfx::Texture> texture;
  uint32_t width = 0, height = 0;  // the texture's size
  ViewQuad corners;                // (0, h), (0, 0), (w, h), (w, 0)
};

class PlayerScene {
 public:
  virtual ~PlayerScene() = default;
  // Builds the render objects of every slide.
  virtual void Prepare() = 0;
  // Steps the scene to `time` (seconds of the player's clock).
  virtual void Update(double time) = 0;
  virtual void ApplyView(const ViewQuad& quad) = 0;
  // The right edge of the view in scene units as the last ApplyView left it.
  virtual float ClipX() const = 0;
  // The scene's render context back to an unzoomed whole-target view (world zoom and the
  // screen mapping's frame zoom at scale 1, offset 0).
  virtual void ResetZoom() = 0;
  virtual void Render(bool severalTargets) = 0;
  virtual void DrawAlphaQuad(const OverlayQuad& quad) = 0;
  // Null keeps the scene's own context; either way the scene's context becomes the calling
  // thread's current one.
  virtual void SetRenderContext(ZQK_RenderContext* context) = 0;
  virtual void SetPicturePosition(int mode) = 0;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
  // The scene's audio files, played one after the other: each a name and, optionally, the
  // file's bytes (null past the end).
  virtual size_t AudioFileCount() const = 0;
  virtual VQ_ResourceBlob* AudioFile(size_t index) = 0;
};

// Reads scenes. Both calls leave the new scene's document resource manager as the calling
// thread's current one (the caller then owns it) and give the scene a render context of its
// own, current on the calling thread. Failures throw (anything).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual std::unique_ptr<PlayerScene> LoadSceneFile(const std::string& path) = 0;
  virtual std::unique_ptr<PlayerScene> LoadSceneResource(int id) = 0;
};

// The sound services the player drives: the music stream ("global graph") that plays a
// scene's audio files one at a time, and the primary buffer's volume. The player keeps the
// position in the list and starts the next file when told that one ended (PlayNextSound).
// The defaults do nothing; PlayerMusic.h has the real ones.
class PlayerSound {
 public:
  virtual ~PlayerSound() = default;
  // Made once, with the host window as the window its events go to.
  virtual void CreateGraph() {}
  virtual void ReleaseGraph() {}
  virtual void StopGraph() {}
  virtual void PrepareAudioFile(PlayerScene& /*scene*/, size_t /*index*/) {}
  virtual void PlayAudioFile(PlayerScene& /*scene*/, size_t /*index*/) {}
  // Hundredths of a decibel, -10000 is silence.
  virtual void SetGraphVolume(long /*volume*/) {}
  virtual void SetPrimaryVolume(long /*volume*/) {}
};

}  // namespace player
