// Scene-builder helpers for the stream, smoke 2, vortex, ray and rain systems: one object of a
// kind laid out in a rectangle of the scene, and the streams scene with one of each. Used by
// scenebuild and by the streams goldens.
#pragma once

#include <filesystem>
#include <vector>

#include "base/Math.h"

class VQ_SlideContainer;
class ZQK_ParticleSystemCtrl;

namespace scenebuild {

enum class StreamsKind { kStream, kSmoke2, kVortex, kRays, kRain };

// The rectangle an object fills: its top-left corner and size, in scene pixels.
struct StreamsCell {
  float x = 0, y = 0, width = 0, height = 0;
};

// Appends to the slide the object of `kind` laid out in `cell`, with our library's look: a
// stream flowing down, a smoke 2 flowing up (its corners swapped here; with `likeStream` it is
// made exactly as the stream, corners and look), a turning three-arm vortex, rays in a
// trapezoid, rain running down.
ZQK_ParticleSystemCtrl* AddStreamsObject(VQ_SlideContainer& slide, StreamsKind kind,
                                         const StreamsCell& cell, bool likeStream = false);

// One slide on `picture` (our library's backdrop when empty) with one object of each kind, each
// in its own part of the picture.
std::vector<uint8_t> BuildStreamsScene(const std::filesystem::path& picture);

}  // namespace scenebuild
