// The 2D camera of a slide's background layer: off, a random pan over a zoomed-in picture
// (scaled mode), or a flight back and forth along a path of stops that carry their own zoom and
// duration. It decides which part of the picture is shown (the view size handed to the render
// context) and, every frame, the pan centre and zoom that the render context turns into the
// camera transform. Moves between two positions are eased with a half cosine.
//
// Times are the camera's own clock: the slide time stepped through the speed parameter (steps
// clamped to 0.2 s, scaled by the speed factor), kept in double with the segment ends so that
// the flight keeps its pace after weeks of uptime. Positions are picture pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Math.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/params/MediaControls.h"
#include "scene/params/TimeParams.h"
#include "scene/paths/SplinePath.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_TexQuad.h"
#include "scene/resources/VQ_TextureRecords.h"

class VQM_Camera : public VQ_IOF_Item {
 public:
  enum Mode { kOff = 0, kScaled = 1, kPath = 2 };
  static constexpr int32_t kRecordVersion = 3;

  VQM_Camera();
  VQM_Camera(const VQM_Camera&) = delete;
  // Takes every persistent field (observers told, so the zoom and speed factors follow), shares
  // the path's points and copies the run-time state; the path cursor keeps its position.
  VQM_Camera& operator=(const VQM_Camera& other);
  ~VQM_Camera() override = default;

  // The body of a record whose class name and version were read. Reads past the end throw.
  bool Read(VQ_Archive& ar, int32_t version);
  // The whole record, class name first (version 3).
  bool Write(VQ_Archive& ar) override;

  // Sizes the shown part of the picture and hands the view to the thread's render context:
  // with the camera on and a mode other than 3, the scaled mode shows the picture divided by
  // the zoom factor and the path mode the path view size.
  void SetView(const VQ_TexQuad& target, const VQ_TextureInfo& picture, int mode, bool keepSize);
  // Path view = 80 % of the given picture size (each stored only when it changes).
  void SetPathViewSize(unsigned w, unsigned h);
  // Back to the start: centre of the picture, or the first path stop in path mode.
  void Reset();
  // Steps the clock to `slideTime`, moves along the current segment (starting the next one
  // when it is over) and sets the render context's zoom.
  void Update(double slideTime);
  // Starts the segment that follows at camera time `now`.
  void NextSegment(double now);

  bool IsOn() const { return onFlag.value == 1; }
  double Time() const { return speed.total; }
  // The centre and zoom the last Update handed to the render context.
  const base::Vec3& Centre() const { return centre_; }
  float CurrentZoom() const { return zoom_; }

  MediaParamT<int> mode;
  UINTSclaleTo<float> zoom;
  MediaSpeedParam speed;
  MediaParamTB<int> onFlag;
  VQ_ImageFileLink imageLink;
  MediaParamT<unsigned int> pathViewWidth;
  MediaParamT<unsigned int> pathViewHeight;
  CameraPath path;
  base::Vec3 start{0.0f, 0.0f, 0.0f};
  base::Vec3 target{0.0f, 0.0f, 0.0f};
  float startZoom = 1.0f;
  float targetZoom = 1.0f;
  double segmentStart = 0.0;
  double segmentEnd = 0.0;
  unsigned pictureWidth = 0;
  unsigned pictureHeight = 0;
  size_t pathCursor = 0;  // index into path.points
  bool forward = true;

 private:
  const DX_CamPathPnt* PointAt(size_t index) const;
  base::Vec3 centre_{0.0f, 0.0f, 0.0f};
  float zoom_ = 1.0f;
};
