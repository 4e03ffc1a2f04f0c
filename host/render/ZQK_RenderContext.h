// The drawing state every scene object draws through: the transforms that map the 2D scene
// (the background picture's pixels, y down; "scene units") onto the current render target, the
// camera zoom and per-object parallax, the scene size effects read, the picture-position mode
// in force and four black bands that hide what lies outside the picture.
//
// One context per scene. The thread that builds or renders a scene has that scene's context in
// its slot (CurrentRenderContextSlot, scene/registry/StartupObjects.h); drawing code reads the slot and is never handed the
// context. The slide show keeps the context alive through a shared handle. No locks: a context
// belongs to one thread at a time.
//
// Matrices are row-vector matrices (A * B applies A first).
#pragma once

#include <memory>

#include "base/Math.h"
#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_ScreenMapping.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_TexQuad.h"
#include "scene/resources/VQ_TextureRecords.h"

class ZQK_RenderContext {
 public:
  enum Border { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3 };

  ZQK_RenderContext();
  ~ZQK_RenderContext();
  ZQK_RenderContext(const ZQK_RenderContext&) = delete;
  ZQK_RenderContext& operator=(const ZQK_RenderContext&) = delete;

  // The camera's view set-up: `target` is the rectangle of the render target to fill (strip
  // order corners), `image` the background picture, `shown` the part the camera shows (its
  // size only). Sets the view rectangle, the scene size and refits the screen mapping.
  void SetImageView(const VQ_TexQuad& target, const VQ_TextureInfo& image,
                    const VQ_TextureInfo& shown, int picturePosition, bool keepSize);
  // Places a view window of scene units into a rectangle of target pixels under the mode.
  // An empty view or target (a size of 0, negative or not finite) leaves nothing visible:
  // the view collapses to a point and HasView() turns false.
  void SetViewRect(const VQ_RectF& target, const VQ_RectF& view, int picturePosition);
  // Where a view of the given size lands in a w x h target: mode 1 fits inside (bars), 2
  // fills (cropped, may extend past the target), others stretch. Empty sizes give an empty
  // rectangle.
  static VQ_RectF FitToTarget(float viewWidth, float viewHeight, float w, float h, int mode);
  // Whole-scene zoom about the view centre, shifted by offsets in view sizes; (1, 0, 0) is the
  // identity.
  void SetWorldZoom(float scale, float offsetX, float offsetY);
  // The camera: `centre` (scene units) moves to the middle of the view, which is then scaled
  // by zoom about its middle. Also sets the parallax offset from the scene centre.
  void SetZoom(unsigned sceneW, unsigned sceneH, const float centre[3], float zoom, bool enable);
  // The world transform an object's matrix is drawn with (mode 3 passes it through).
  base::Matrix& ComposeWorld(base::Matrix& out, const base::Matrix& objectWorld) const;
  // Device WORLD = ComposeWorld(objectWorld).
  void SetWorld(const base::Matrix& objectWorld) const;
  // parallaxMatrix = translate(k * parallaxOffset).
  void SetParallax(float k);
  // Parallax of an object at a depth percentage: k = 100 / depth - 1 in floating point, so
  // every depth has its own speed (50 moves twice as far as the picture's offset, 200 half as
  // far the other way). Depth 0 has no parallax (k = 0) instead of an infinite shift.
  void SetParallaxDepth(unsigned depth);
  static float ParallaxFactor(unsigned depth);
  // (Re)builds the four bands as opaque black quads (when the device objects are made).
  void CreateBorders();
  // Draws the bands under `world`, so camera and parallax never move them.
  void DrawBorders() const;
  // False while the view or the target rectangle is empty: there is nothing to draw.
  bool HasView() const { return hasView_; }

  base::Matrix projection = base::Matrix::Identity();
  base::Matrix view = base::Matrix::Identity();
  base::Matrix localView{};  // all zero until the first SetViewRect
  base::Matrix inverseView = base::Matrix::Identity();
  base::Matrix world = base::Matrix::Identity();
  base::Matrix inverseWorld = base::Matrix::Identity();
  base::Matrix zoomMatrix = base::Matrix::Identity();
  base::Matrix parallaxMatrix = base::Matrix::Identity();
  base::Vec3 parallaxOffset{0.0f, 0.0f, 0.0f};
  float viewWidth = 0.0f, viewHeight = 0.0f;
  float sceneWidth = 0.0f, sceneHeight = 0.0f;
  float targetWidth = 0.0f, targetHeight = 0.0f;
  float clipX = 0.0f;  // right edge of the target rectangle in scene units
  bool zoomEnabled = false;
  VQ_DiffuseQuad borders[4];
  int picturePosition = 1;
  std::unique_ptr<ZQK_ScreenMapping> screenMapping;

 private:
  void WriteBorders();
  bool hasView_ = false;
};

// Makes a context the thread's current one for a scope, restoring the previous one after.
class ScopedRenderContext {
 public:
  explicit ScopedRenderContext(ZQK_RenderContext* context)
      : previous_(CurrentRenderContextSlot()) {
    CurrentRenderContextSlot() = context;
  }
  ~ScopedRenderContext() { CurrentRenderContextSlot() = previous_; }
  ScopedRenderContext(const ScopedRenderContext&) = delete;
  ScopedRenderContext& operator=(const ScopedRenderContext&) = delete;

 private:
  ZQK_RenderContext* previous_;
};
