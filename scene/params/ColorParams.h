// Colour parameters: a colour value 0x00BBGGRR with undo, a colour kept as hue, saturation and
// brightness, a colour with a transparency, and the colour gradient of a particle appearance.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "scene/params/MediaControls.h"

// A colour value: red in the low byte, then green and blue (0x00BBGGRR).
using COLORREF = uint32_t;

class SmartCOLORREF : public MediaParamT<COLORREF> {
 public:
  using MediaParamT<COLORREF>::MediaParamT;
  using MediaParamT<COLORREF>::operator=;
};

// A colour edited as hue (whole degrees), saturation and brightness (percent). The object
// observes its three parameters; every change recomputes `color` (r, g, b, a = 1).
class SmartColorHSB : public MediaControl {
 public:
  SmartColorHSB();
  // Three new parameters observed by the new object, then SetHSB with the source's values.
  SmartColorHSB(const SmartColorHSB& other);
  SmartColorHSB& operator=(const SmartColorHSB& other);
  ~SmartColorHSB() override;

  // Recomputes `color` from the three values.
  void OnChange(MediaControl* source) override;
  // Assigns the three values (each undo recorder is told, no other observer), then recomputes.
  void SetHSB(unsigned int h, unsigned int s, unsigned int b);

  MediaParamT<unsigned int> hue;
  MediaParamT<unsigned int> saturation;
  MediaParamT<unsigned int> brightness;
  base::Vec4 color;  // (0, 0, 0, 0) until the first computation
};

// A colour (default white) with a transparency in percent whose `result` is the alpha byte
// (0 -> 255, 100 -> 0).
class ColorAlphaParam {
 public:
  ColorAlphaParam();
  ColorAlphaParam(const ColorAlphaParam&) = default;
  ColorAlphaParam& operator=(const ColorAlphaParam&) = default;

  SmartCOLORREF color{0x00FFFFFFu};
  UINTSclaleTo<uint8_t> alpha;
};

// A vector parameter with a selected index (-1: none).
template <class T>
class ZQK_SmartVector : public MediaParamT<std::vector<T>> {
 public:
  ZQK_SmartVector() = default;
  ZQK_SmartVector(const ZQK_SmartVector&) = default;
  ZQK_SmartVector& operator=(const ZQK_SmartVector&) = default;
  using MediaParamT<std::vector<T>>::operator=;

  // Appends `v` and notifies with a null source.
  void Append(const T& v) {
    this->value.push_back(v);
    this->NotifyAll(nullptr);
  }

  MediaParamTB<int> selected{-1};
};

// The colour gradient of a particle appearance.
class ZQK_ColorList {
 public:
  ZQK_ColorList();
  ZQK_ColorList(const ZQK_ColorList&) = default;
  ZQK_ColorList& operator=(const ZQK_ColorList& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  // Copies mode, phase flag, colours, selection and the opacity's value, scale and offset,
  // telling each parameter's undo recorder and the opacity's observers.
  void Assign(const ZQK_ColorList& other);

  MediaParamT<int> colorMode;
  MediaParamT<int> randomPhase;
  ZQK_SmartVector<COLORREF> colors;
  UINTSclaleTo<uint8_t> opacity;
};
