// A centred generator that draws one picture on one quad given by four corners, in the primary
// colour, mirrored as its flags say.
//
// Record "VQ_SingleRectGN", version 2: the rectangle (12 float32, corners 0 to 3); version 1
// follows it with two float32 that are read and dropped; then the "VQ_StaticGenerator" record.
#pragma once

#include "generators/base/VQ_StaticGenerator.h"
#include "scene/params/GeometryParams.h"

class VQ_SingleRectGN : public VQ_StaticGenerator {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_SingleRectGN() = default;
  VQ_SingleRectGN(const VQ_SingleRectGN& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The centred attach; then one layer of one quad, laid out.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  // Writes the rectangle's quad: corners from the rectangle, u swapped for mirror
  // horizontally, v for mirror vertically, every vertex in the primary colour and alpha.
  void LayOutRectangle();

  MediaQuad rectangle;
};
