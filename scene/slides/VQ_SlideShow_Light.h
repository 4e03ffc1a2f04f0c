// The root of every scene: the slides in show order and the scene's audio files. The show
// decides which slide is current, switches when a timed slide's fade-in, show and fade-out
// times are over, fades through black at each switch with a screen-sized overlay, and relays
// drawing, device events, picture position and view changes to the current slide.
//
// The show has no clock of its own: Update takes the scene time its caller passes. The loader
// starts a prepared show with Update(0); the player then passes its own clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/VQ_SafePtr.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/resources/VQ_TexQuad.h"
#include "scene/slides/VQ_AudioFile.h"
#include "scene/slides/VQ_SlideContainer.h"

class VQ_ColorQuad;
class VQ_ScreenQuad;
class ZQK_RenderContext;

class VQ_SlideShow_Light : public VQ_IOF_Item {
 public:
  static constexpr int32_t kRecordVersion = 1;

  VQ_SlideShow_Light();
  VQ_SlideShow_Light(const VQ_SlideShow_Light&) = delete;
  VQ_SlideShow_Light& operator=(const VQ_SlideShow_Light&) = delete;
  ~VQ_SlideShow_Light() override;

  bool Write(VQ_Archive& ar) override;
  // Draws the current slide, then the fade overlay over it (nothing without a current slide).
  virtual void Render(bool severalTargets);
  virtual void OnLostDevice();
  virtual void OnResetDevice();
  // Advances the show to scene time `now` (seconds); see SlideTiming.h for the timetable. A
  // show without slides does nothing (the loader refuses such scenes).
  virtual void Update(double now);
  // Makes the current slide ready to play from its beginning.
  virtual void Start();
  virtual VQ_TexQuad& GetScreenQuad(VQ_TexQuad& out);

  // The body of the root record (the class name and version were read): the slides, then the
  // audio files. A slide of an unknown class throws VQ_Error.
  bool Read(VQ_Archive& ar, int32_t version);

  void SetPicturePosition(int mode);
  // Takes ownership of `context` (when not null) and makes the show's context the calling
  // thread's current one.
  void SetRenderContext(ZQK_RenderContext* context);
  void DrawAlphaQuad(VQ_ScreenQuad* quad);
  void ApplyView(const VQ_TexQuad& quad);
  // Prepares every slide (on the thread whose resource manager and render context are the
  // scene's).
  void PrepareSlides();

  // The overlay's alpha after the last Update (0 before the first).
  float OverlayAlpha() const { return overlayAlpha_; }
  VQ_SlideContainer* Current() const { return current.Get(); }

  VQ_SafePtr<VQ_SlideContainer> current;
  std::vector<VQ_SafePtr<VQ_SlideContainer>> slides;
  std::vector<VQ_SafePtr<VQ_AudioFile>> audioFiles;
  double slideStart = 0.0;  // scene time at which the current slide began
  int nextIndex = 1;
  std::unique_ptr<VQ_ColorQuad> overlay;
  VQ_SafePtr<ZQK_RenderContext> context;

 private:
  float overlayAlpha_ = 0.0f;
};

bool WriteSlideShow(VQ_Archive& ar, VQ_SlideShow_Light& show);
