// Effects on the whole screen quad that paint or copy: the pattern brush (a tiled, possibly
// animated pattern over the picture so far, inside the mask), its record twin VQ_PatternBrushC,
// and the background copy (the picture so far again, shifted).
//
// Records (each ends with the "VQ_FX_Constructor" record):
// - "VQ_PatternBrush" 1: pattern image link, flip vertical, flip horizontal (int32), rotation
//   (uint32, degrees), pattern scale, offset x, offset y (uint32).
// - "VQ_PatternBrushC" 1: a whole "VQ_PatternBrush" record.
// - "VQ_BackgroundCopy" 1: area (six int32; extra1, extra2 = offset in pixels), shift y,
//   shift x (int32).
#pragma once

#include <vector>

#include "screenfx/VQ_FX_Constructor.h"

class VQ_PatternBrush : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 78;

  VQ_PatternBrush();
  VQ_PatternBrush(const VQ_PatternBrush&) = default;
  ~VQ_PatternBrush() override = default;

  void Load(const VQ_Texture& maskSlot) override;
  // The pattern's frames from the thread's document resource manager (a ".dll" link in any
  // case: a library picture pack); frame 0.
  void LoadPattern();
  // The clock, then the frames step by their delays over the smaller of the frame and delay
  // counts.
  void Update(double localTime) override;
  void BindAndDraw(VQ_2D_Light& light) override;
  // False while no pattern is drawn (none loaded, a width of 0, a frame without texture).
  bool CoversTarget() const override;
  VQ_FX_Constructor* Clone() const override { return new VQ_PatternBrush(*this); }
  int FallbackEffectId() const override { return kEffectId; }

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // The pattern scale k (a stored 0 counts as 0.01).
  float PatternScale() const;

  VQ_ImageFileLink pattern;
  MediaParamT<int> flipVertical;
  MediaParamT<int> flipHorizontal;
  MediaParamT<unsigned int> rotation;
  UINTSclaleTo<float> patternScale;
  UINTSclaleTo<float> offsetX;
  UINTSclaleTo<float> offsetY;
  std::vector<VQ_Texture> frames;
  std::vector<float> delays;
  uint32_t patternWidth = 0, patternHeight = 0;
  float patternAspect = 1.0f;
  int frameIndex = 0;
  double lastChange = 0.0;

 protected:
  bool WritePatternBrush(VQ_Archive& ar);
  // The current frame's texture, or null (no frames, or a frame without texture).
  gfx::Texture* CurrentFrame() const;
  bool Drawable() const;
};

// The same effect under another class name: its record wraps a "VQ_PatternBrush" record, and
// its clone is a plain VQ_PatternBrush.
class VQ_PatternBrushC : public VQ_PatternBrush {
 public:
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
};

class VQ_BackgroundCopy : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 75;

  VQ_BackgroundCopy();
  VQ_BackgroundCopy(const VQ_BackgroundCopy&) = default;
  ~VQ_BackgroundCopy() override = default;

  // "offset" = (dx / W, dy / H), + 1 for each shift set.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_BackgroundCopy(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaRectangle area;
  MediaParamT<int> shiftY;
  MediaParamT<int> shiftX;
};
