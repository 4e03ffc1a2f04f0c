// The quads the sprite generators write into their layers, and the one colour rule they all
// use. A quad is four position-colour-texture vertices in strip order Q0..Q3 with the texture
// coordinates (0, 1), (0, 0), (1, 1), (1, 0). Scene y grows downwards, so with the standard
// coordinates Q0 is the bottom-left corner on screen, Q1 the top-left, Q2 the bottom-right and
// Q3 the top-right; nothing is flipped. Every builder makes white vertices.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "host/render/DX_V.h"

class MediaQuad;

struct VQ_GenQuad {
  DX_V::PCT v[4];

  void SetColor(uint32_t color) {
    for (DX_V::PCT& vertex : v) vertex.color = color;
  }
};

// The vertex colour of a COLORREF (red in the low byte) and an alpha: A<<24 | R<<16 | G<<8 | B,
// each channel c / 255 clamped to [0, 1] and rounded as (int)(x * 255 + 0.5). NaN gives 0.
uint32_t GenVertexColor(uint32_t colorref, float alpha);
// The vertex colour of four channels in 0..255 units, by the same rule.
uint32_t GenColor(float r, float g, float b, float a);

// Centred on (x, y, z): Q0 = (x - w/2, y + h/2), Q1 = (x - w/2, y - h/2), Q2 = (x + w/2, y + h/2),
// Q3 = (x + w/2, y - h/2).
void QuadCentred(VQ_GenQuad& out, float x, float y, float z, float width, float height);
// From the corner (x, y): Q0 = (x, y + h), Q1 = (x, y), Q2 = (x + w, y + h), Q3 = (x + w, y).
void QuadFromCorner(VQ_GenQuad& out, float x, float y, float z, float width, float height);
// With k = scale / 2: Q0 = c - u k + v k, Q1 = c - u k - v k, Q2 = c + u k + v k,
// Q3 = c + u k - v k.
void QuadFromAxes(VQ_GenQuad& out, base::Vec3 centre, base::Vec3 u, base::Vec3 v, float scale);
// A segment from `start` along d (of the given length) widening from start width to end width;
// the texture coordinates stay as the caller set them. A zero length puts all four corners at
// the start.
void QuadAlongSegment(VQ_GenQuad& out, base::Vec3 start, base::Vec3 d, float length,
                      float startWidth, float endWidth);
// Q0 = corner 1, Q1 = corner 0, Q2 = corner 3, Q3 = corner 2.
void QuadFromMediaQuad(VQ_GenQuad& out, const MediaQuad& quad);
