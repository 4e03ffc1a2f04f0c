// Texture records and frame stepping.
#include "scene/resources/VQ_TextureRecords.h"

#include <algorithm>

namespace {

// One step of frame animation over `count` frames that have a delay. Returns the new index.
int Step(const std::vector<float>& delays, size_t frames, int index, double& lastChange,
         double time, bool forward) {
  if (time < lastChange) lastChange = time;
  const size_t count = std::min(delays.size(), frames);
  if (count == 0) return index;
  const int last = static_cast<int>(count) - 1;
  const int current = std::clamp(index, 0, last);
  if (!(delays[static_cast<size_t>(current)] < time - lastChange)) return index;
  lastChange = time;
  if (forward) return current == last ? 0 : current + 1;
  return current == 0 ? last : current - 1;
}

gfx::Texture* Current(const std::vector<VQ_Texture>& frames, int index) {
  if (frames.empty()) return nullptr;
  const int last = static_cast<int>(frames.size()) - 1;
  return frames[static_cast<size_t>(std::clamp(index, 0, last))].Get();
}

}  // namespace

void VQ_TextureInfo::Set(const VQ_Texture& t, uint32_t pictureWidth, uint32_t pictureHeight) {
  texture = t;
  width = pictureWidth;
  height = pictureHeight;
  aspect = width != 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
}

VQ_TextureSet& VQ_TextureSet::SetSingle(const VQ_TextureInfo& info) {
  frames.clear();
  frames.push_back(info.texture);
  width = info.width;
  height = info.height;
  aspect = info.aspect;
  lastChange = 0.0;
  return *this;
}

VQ_TextureInfo VQ_TextureSet::GetFirstFrame() const {
  VQ_TextureInfo info;
  if (!frames.empty()) info.texture = frames.front();
  info.width = width;
  info.height = height;
  info.aspect = aspect;
  return info;
}

void VQ_TextureSet::UpdateFrame(double time) {
  frameIndex = Step(delays, frames.size(), frameIndex, lastChange, time, true);
}

void VQ_TextureSet::StepBackward(double time) {
  frameIndex = Step(delays, frames.size(), frameIndex, lastChange, time, false);
}

gfx::Texture* VQ_TextureSet::CurrentFrame() const { return Current(frames, frameIndex); }

VQ_TextureFrames::VQ_TextureFrames(const VQ_TextureSet& set)
    : width(set.width),
      height(set.height),
      shownWidth(set.width),
      shownHeight(set.height),
      aspect(set.aspect),
      frames(set.frames),
      delays(set.delays) {}

void VQ_TextureFrames::StepForward(double time) {
  frameIndex = Step(delays, frames.size(), frameIndex, lastChange, time, true);
}

void VQ_TextureFrames::StepBackward(double time) {
  frameIndex = Step(delays, frames.size(), frameIndex, lastChange, time, false);
}

gfx::Texture* VQ_TextureFrames::CurrentFrame() const { return Current(frames, frameIndex); }
