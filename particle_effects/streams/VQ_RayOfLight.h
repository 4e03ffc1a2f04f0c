// Light rays falling through a four-cornered area (typically a trapezoid narrow at the top):
// each ray is a band from a point t of the top edge (corner 2 to corner 0) to the matching point
// of the bottom edge (corner 3 to corner 1), fading in at its head and out at its tail, drifting
// sideways and fading in and out over its lifetime. A ray is one particle whose position.x is t,
// velocity.x its drift, size sample its top width and opacity sample its life fade; the system
// writes three textured quads per ray itself (body, head, tail).
//
// The list is topped up to the ray count after every step, never past the pool's cap; layer 0
// holds 3 quads per ray of the list. Without a loaded texture frame nothing is written (quad
// count 0); an empty colour list draws white.
#pragma once

#include <cstdint>

#include "host/render/DX_V.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/params/GeometryParams.h"

class VQ_RayOfLight : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"VQ_RayOfLight";
  static constexpr int32_t kVersion = 1;
  static constexpr int kQuadsPerRay = 3;

  VQ_RayOfLight();
  VQ_RayOfLight(const VQ_RayOfLight& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_RayOfLight(*this); }
  // The base's attach, one layer; a newly placed ray object (keep-id clear) gets an area of 0.8
  // of the scene whose top edge is 0.6 of its bottom edge.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The clock step, the rays stepped twice (StepParticles, then Simulate's step and top-up),
  // then the quads of layer 0. The appearance's clocks stand still.
  void Update(double time) override;
  // Tops the list up to the ray count (stops at the pool's cap); hands back no newborns.
  void EmitParticles(float step, ZQK_Newborns& born) override;

  // The fade across the edges at t: t / e below e, (1 - t) / e above 1 - e, else 1; with e = 0,
  // 1 inside [0, 1] and 0 outside.
  float EdgeFade(float t) const;
  // The three quads (12 vertices) of one ray with texture extents U, V, the colour and the
  // opacity byte (alpha = byte x clamp(opacity sample x EdgeFade, 0, 1)).
  void WriteRay(const ZQK_Particle& ray, float U, float V, COLORREF color, float opacityByte,
                DX_V::PCT* v) const;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  MediaQuad area;
  MediaParamT<unsigned int> rayCount{0u};
  ZQK_JitterParam lifetime;           // value x 0.1 seconds
  ZQK_JitterParam width;              // pixels at the top edge
  ZQK_JitterParam drift;              // value x 0.0002 edge lengths per second
  UINTSclaleTo<float> bottomWidth;    // value x 0.05 + 1: bottom width over top width
  UINTSclaleTo<float> head;           // value x 0.01 of the length fading in below the top
  UINTSclaleTo<float> tail;           // value x 0.01 of the length fading out above the bottom
  UINTSclaleTo<float> edgeFade;       // value x 0.005 of the edges at either end
  MediaParamT<int> mode{0};           // stored and copied; nothing reads it

 private:
  void WriteQuads();
};
