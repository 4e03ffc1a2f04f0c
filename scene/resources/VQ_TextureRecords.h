// The texture records scene objects receive for their pictures, and frame animation.
//
// `VQ_TextureInfo` is one texture with its picture's size; `VQ_TextureSet` is what the document
// resources keep per image link (every frame with its delay); `VQ_TextureFrames` is a scene
// object's own copy of a set with its own playback position. Each record holds one counted
// reference per texture; copies add references.
//
// Frame stepping advances at most one frame per call, when the current frame's delay (seconds)
// is less than the time since the last change; a time earlier than the last change (a restarted
// slide) only moves the last change back. The index runs over the frames that have a delay (the
// smaller of the two counts), so a record with more delays than frames, or none of either, never
// indexes past its frames.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/Resource.h"

using VQ_Texture = gfx::Ptr<gfx::Texture>;

struct VQ_TextureInfo {
  VQ_Texture texture;
  uint32_t width = 0;
  uint32_t height = 0;
  float aspect = 1.0f;  // height / width of the source picture

  // Takes the texture and the source picture's size; aspect = height / width.
  void Set(const VQ_Texture& t, uint32_t pictureWidth, uint32_t pictureHeight);
};

struct VQ_TextureSet {
  std::vector<VQ_Texture> frames;
  std::vector<float> delays;  // seconds each frame stays
  uint32_t width = 0;
  uint32_t height = 0;
  float aspect = 1.0f;
  double lastChange = 0.0;  // owner time of the last frame change
  int frameIndex = 0;

  // Makes the info's texture the only frame and takes its size; lastChange = 0. The delays and
  // the index stay as they were.
  VQ_TextureSet& SetSingle(const VQ_TextureInfo& info);
  // The first frame with the set's size (no texture for an empty set).
  VQ_TextureInfo GetFirstFrame() const;
  // Steps forwards by the delays (time: the owner's running time in seconds).
  void UpdateFrame(double time);
  // Steps backwards by the same rule, from the first frame to the last that has a delay.
  void StepBackward(double time);
  // The texture of the current frame, null when there is none.
  gfx::Texture* CurrentFrame() const;
};

struct VQ_TextureFrames {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t shownWidth = 0;
  uint32_t shownHeight = 0;
  float factorX = 1.0f;  // the part of the texture the picture covers
  float factorY = 1.0f;
  float aspect = 1.0f;
  std::vector<VQ_Texture> frames;
  std::vector<float> delays;
  int frameIndex = 0;
  double lastChange = 0.0;  // owner time of the last frame change

  VQ_TextureFrames() = default;
  // A scene object's copy of a set: its frames and delays, both sizes the set's, from frame 0.
  explicit VQ_TextureFrames(const VQ_TextureSet& set);

  void StepForward(double time);
  void StepBackward(double time);
  gfx::Texture* CurrentFrame() const;
};

// The step a scene object keeps to play its animation forwards or backwards.
using VQ_FrameStep = void (VQ_TextureFrames::*)(double);
