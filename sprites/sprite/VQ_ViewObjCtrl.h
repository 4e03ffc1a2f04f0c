// The base of every scene object that sits inside a rectangular view area of the scene and runs
// its own clock: the sprite effects, the FX sprites, the texts and the 3D mesh objects.
//
// The view area is kept twice: as fractions of the scene size (left, right, top, bottom) and as
// a pixel rectangle whose four edges are observed. Both constructors end by syncing the pixels
// from the fractions and binding one callback per edge, which writes the fraction back from the
// pixels at once: a new object's fractions are whole pixels of the scene size current on the
// constructing thread (the scene frame of the thread's document resource manager). A scene of
// size 0 keeps the fractions.
//
// Record "VQ_ViewObjCtrl", version 2: the pixel rectangle (six int32), left, right, top, bottom
// (float32), a flag byte, the clock speed (uint32, from version 2; 50 before), then the
// "VQ_ABObj_Constructor" record. Rectangle and fractions are read without notifying.
//
// The view clock: every step is |t - last time| capped at 0.2 s, times speed x 0.02; its total is
// a double so that a view moves after weeks of uptime as it did at start.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/MediaControls.h"
#include "scene/resources/VQ_TexQuad.h"

struct VQ_Sprite;

class VQ_ViewObjCtrl : public VQ_ABObj_Constructor {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr unsigned kDefaultSpeed = 50;

  VQ_ViewObjCtrl();
  // Copies every stored value; the view clock starts at 0, the rect callbacks are bound anew
  // (so the copy's fractions become whole pixels of the current scene size).
  VQ_ViewObjCtrl(const VQ_ViewObjCtrl& other);
  ~VQ_ViewObjCtrl() override;

  // The "VQ_ViewObjCtrl" record (WriteViewObjCtrl).
  bool Write(VQ_Archive& ar) override;
  // View step, view total and last time = 0.
  void Reset() override;
  // A default quad with the corners (L, B), (L, T), (R, B), (R, T) of the view in scene pixels.
  virtual VQ_TexQuad GetViewQuad();
  // Whether scene point (x, y) hits the object; never here.
  virtual bool HitTest(float x, float y);

  // The body of the record at `version` (class name and version read), its base record too.
  bool Read(VQ_Archive& ar, int32_t version);

  // x uniform across the view, then y; z = 0 (one draw of the process stream each, x first).
  void RandomPointInView(base::Vec3& out) const;
  // As RandomPointInView, inset by the sprite's half width and half height.
  void RandomPointInViewInset(base::Vec3& out, const VQ_Sprite& sprite) const;
  // Each edge's pixel value from its fraction and the scene size (truncated); a changed value is
  // stored and its observers told.
  void SyncPixelRect();
  // SyncPixelRect, then one callback per pixel edge (each runs once at once).
  void BindRectCallbacks();

  // The view in scene pixels of the current scene frame, all four edges at once.
  struct Bounds {
    float left, right, top, bottom;
  };
  Bounds ViewBounds() const;
  // The view in scene pixels of the current scene frame.
  float ViewLeft() const;
  float ViewRight() const;
  float ViewTop() const;
  float ViewBottom() const;
  // The clock factor: speed x 0.02.
  float SpeedFactor() const { return static_cast<float>(speed.value) * 0.02f; }

  MediaRectangle pixelRect;
  MediaParamT<unsigned int> speed{kDefaultSpeed};
  uint8_t flag = 0;
  float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
  float viewStep = 0.0f;   // the last step of the view clock (seconds x factor)
  double viewTotal = 0.0;  // the accumulated view time
  double lastTime = 0.0;   // the time handed to the previous clock step
  // The view in scene pixels as of the last clock step (the sprite effects' StepClocks): what
  // the per-sprite updates of that frame measure against.
  Bounds frameView{0.0f, 0.0f, 0.0f, 0.0f};

 private:
  void OnLeftChanged(int pixels);
  void OnRightChanged(int pixels);
  void OnTopChanged(int pixels);
  void OnBottomChanged(int pixels);

  MediaCtrlHolder<VQ_ViewObjCtrl> rectControls_{this};
};

// The quad with the corners (left, bottom), (left, top), (right, bottom), (right, top), the
// corner order of every view quad.
VQ_TexQuad EdgeQuad(float left, float right, float top, float bottom);
// The same of a pixel rectangle's edges.
VQ_TexQuad EdgeQuad(const MediaRectangle& rect);

// The current scene frame's width and height as floats (0 without a document).
float SceneWidth();
float SceneHeight();

// Maps a point in the scene frame's own coordinates to those of the thread's 2D camera, with the
// render context's screen mapping. False (out untouched) without a render context or when the
// scene frame's quad has no width or height.
bool ProjectToView(base::Vec3& out, float x, float y, float z);
