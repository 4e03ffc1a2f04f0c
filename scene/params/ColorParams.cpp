// Colour parameters (see ColorParams.h).
#include "scene/params/ColorParams.h"

#include <cmath>

namespace {

void ObserveAll(SmartColorHSB* self) {
  self->hue.AppendControl(self);
  self->saturation.AppendControl(self);
  self->brightness.AppendControl(self);
}

}  // namespace

SmartColorHSB::SmartColorHSB() { ObserveAll(this); }

SmartColorHSB::SmartColorHSB(const SmartColorHSB& other) : MediaControl() {
  ObserveAll(this);
  SetHSB(other.hue.value, other.saturation.value, other.brightness.value);
}

SmartColorHSB& SmartColorHSB::operator=(const SmartColorHSB& other) {
  if (this != &other) SetHSB(other.hue.value, other.saturation.value, other.brightness.value);
  return *this;
}

SmartColorHSB::~SmartColorHSB() {
  brightness.Detach(this);
  saturation.Detach(this);
  hue.Detach(this);
}

void SmartColorHSB::OnChange(MediaControl*) {
  const float h = static_cast<float>(hue.value);
  const float s = static_cast<float>(saturation.value) * 0.01f;
  const float v = static_cast<float>(brightness.value) * 0.01f;
  float r, g, b;
  if (s == 0.0f) {
    r = g = b = v;
  } else {
    const float hh = h / 60.0f;
    const int i = static_cast<int>(std::floor(hh));
    const float f = hh - static_cast<float>(i);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (i) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;  // 5 and above (a hue of 360 lands here)
    }
  }
  color = {r, g, b, 1.0f};
}

void SmartColorHSB::SetHSB(unsigned int h, unsigned int s, unsigned int b) {
  hue = h;
  saturation = s;
  brightness = b;
  OnChange(nullptr);
}

ColorAlphaParam::ColorAlphaParam() {
  alpha.SetScale(-2.55f, 255.0f);
  alpha.SetValue(0, nullptr);
}

ZQK_ColorList::ZQK_ColorList() {
  colors.Append(0x00FFFFFFu);
  colors.Append(0x00000000u);
  opacity.SetScale(-2.55f, 255.0f);
  opacity.SetValue(0, nullptr);
}

void ZQK_ColorList::Assign(const ZQK_ColorList& other) {
  colorMode = other.colorMode.value;
  randomPhase = other.randomPhase.value;
  colors = other.colors.value;
  colors.selected.value = other.colors.selected.value;
  opacity = other.opacity;
}
