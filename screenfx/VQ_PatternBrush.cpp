// Pattern brush, its record twin and the background copy (see VQ_PatternBrush.h).
#include "screenfx/VQ_PatternBrush.h"

#include <algorithm>
#include <cmath>

#include "base/Math.h"
#include "gfx/effect/Effect.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

}  // namespace

// ---- pattern brush ----

VQ_PatternBrush::VQ_PatternBrush() {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50u);
  timing.timeMode.value = 1;  // the timeline fades the pattern
  timing.flags |= 1;
  patternScale.SetScale(0.01f, 0.0f);
  patternScale.SetValue(100u);
  offsetX.SetScale(-0.01f, 0.0f);
  offsetY.SetScale(0.01f, 0.0f);
}

void VQ_PatternBrush::Load(const VQ_Texture& maskSlot) {
  VQ_FX_Constructor::Load(maskSlot);
  LoadPattern();
}

void VQ_PatternBrush::LoadPattern() {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  const VQ_TextureSet& set = pattern.GetExtension() == u".dll"
                                 ? manager->GetResourceTextures(pattern)
                                 : manager->GetTextures(pattern);
  frames = set.frames;
  delays = set.delays;
  patternWidth = set.width;
  patternHeight = set.height;
  patternAspect = set.aspect;
  frameIndex = 0;
}

void VQ_PatternBrush::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const double t = EffectTime();
  if (t - lastChange < 0) lastChange = t;
  const int count = static_cast<int>(std::min(frames.size(), delays.size()));
  if (count == 0) return;
  if (frameIndex >= count || frameIndex < 0) frameIndex = 0;
  if (static_cast<double>(delays[static_cast<size_t>(frameIndex)]) < t - lastChange) {
    lastChange = t;
    frameIndex = (frameIndex + 1) % count;
  }
}

float VQ_PatternBrush::PatternScale() const {
  return patternScale.result != 0.0f ? patternScale.result : 0.01f;
}

gfx::Texture* VQ_PatternBrush::CurrentFrame() const {
  if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) return nullptr;
  return frames[static_cast<size_t>(frameIndex)].Get();
}

bool VQ_PatternBrush::Drawable() const {
  return patternHeight != 0 && patternWidth != 0 && CurrentFrame() != nullptr;
}

bool VQ_PatternBrush::CoversTarget() const {
  return VQ_FX_Constructor::CoversTarget() && Drawable();
}

void VQ_PatternBrush::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  const float a = timing.timeMode.value == 1 ? TimelineValue() : 1.0f;
  const float mix[4] = {1.0f, 1.0f, 1.0f, a};
  effect->SetFloatArray("mix_color", mix, 4);
  // Nothing loaded, or a frame without texture (the shared effect would still hold another
  // brush's pattern): nothing is drawn.
  if (!Drawable()) return;
  effect->SetTexture("Pattern", CurrentFrame());
  const float pw = static_cast<float>(patternWidth), ph = static_cast<float>(patternHeight);
  const float aspect[2] = {pw / ph, 1.0f};
  effect->SetFloatArray("scale", aspect, 2);
  const float offset[2] = {offsetX.result, offsetY.result};
  effect->SetFloatArray("offset", offset, 2);
  float w = 0, h = 0;
  LightSize(light, w, h);
  const float k = PatternScale();
  float sx = w / (pw * k), sy = h / (ph * k);
  if (flipHorizontal.value != 0) sx = -sx;
  if (flipVertical.value != 0) sy = -sy;
  const float angle = static_cast<float>(rotation.value % 360u) * static_cast<float>(M_PI) / 180.0f;
  const base::Matrix m = base::MatrixScaling(sx, sy, 1.0f) * base::MatrixRotationZ(angle);
  const float transform[4] = {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]};
  effect->SetFloatArray("coord_transf", transform, 4);
  DrawOnScreenQuad(light);
}

bool VQ_PatternBrush::WritePatternBrush(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_PatternBrush", 1);
  WriteImageLink(ar, pattern);
  ar->Write(static_cast<int32_t>(flipVertical.value));
  ar->Write(static_cast<int32_t>(flipHorizontal.value));
  ar->Write(rotation.value);
  ar->Write(patternScale.value);
  ar->Write(offsetX.value);
  ar->Write(offsetY.value);
  return WriteFXConstructor(ar, *this);
}

bool VQ_PatternBrush::Write(VQ_Archive& ar) { return WritePatternBrush(ar); }

bool VQ_PatternBrush::Read(VQ_Archive& ar, int32_t) {
  ReadFileLink(ar, pattern);
  int32_t i = 0;
  uint32_t u = 0;
  ar->Read(i);
  flipVertical.value = i;
  ar->Read(i);
  flipHorizontal.value = i;
  ar->Read(u);
  rotation.value = u;
  ar->Read(u);
  patternScale.SetValue(u);
  ar->Read(u);
  offsetX.SetValue(u);
  ar->Read(u);
  offsetY.SetValue(u);
  ReadFXRecord(ar);
  return true;
}

bool VQ_PatternBrushC::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_PatternBrushC", 1);
  return WritePatternBrush(ar);
}

bool VQ_PatternBrushC::Read(VQ_Archive& ar, int32_t) {
  // The wrapped "VQ_PatternBrush" record.
  return VQ_PatternBrush::Read(ar, ar->ReadRecordVersion());
}

// ---- background copy ----

VQ_BackgroundCopy::VQ_BackgroundCopy() {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
}

void VQ_BackgroundCopy::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  float w = 0, h = 0;
  LightSize(light, w, h);
  float offset[2] = {static_cast<float>(area.extra1.value) / w,
                     static_cast<float>(area.extra2.value) / h};
  if (shiftX.value != 0) offset[0] += 1.0f;
  if (shiftY.value != 0) offset[1] += 1.0f;
  effect->SetFloatArray("offset", offset, 2);
  DrawOnScreenQuad(light);
}

bool VQ_BackgroundCopy::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BackgroundCopy", 1);
  WriteMediaRectangle(ar, area);
  ar->Write(static_cast<int32_t>(shiftY.value));
  ar->Write(static_cast<int32_t>(shiftX.value));
  return WriteFXConstructor(ar, *this);
}

bool VQ_BackgroundCopy::Read(VQ_Archive& ar, int32_t) {
  ReadMediaRectangle(ar, area);
  int32_t i = 0;
  ar->Read(i);
  shiftY.value = i;
  ar->Read(i);
  shiftX.value = i;
  ReadFXRecord(ar);
  return true;
}
