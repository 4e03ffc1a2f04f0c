// What every ribbon line shares: the strip point, the taper envelope, the line width, the three
// quad writers and their colour packing, the light-map count and the line layer renderer (plain
// blend, or the strip drawn into an off-screen surface and multiplied over the picture), and the
// records of the line appearance.
//
// A line keeps two appearances: the system's (its particles: the head or the shots' heads) and
// the line appearance (the strip's textures, effect, colours, opacity, glow and blend). The line
// appearance is loaded with our line effect as its fallback and is never ticked: its texture
// stays on its current frame.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "host/render/DX_V.h"
#include "host/render/ZQK_PrerenderSurface.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/MediaControls.h"
#include "scene/params/TimeParams.h"

class VQ_2D_Light;
class ZQK_ParticleAppearance;
class ZQK_ParticleSystemMech;

// Our library's line effect, the fallback of every line appearance.
inline constexpr int kLineEffectId = 3011;

// One point of a strip, filled by the strip builders and consumed by the quad writers.
struct ZQK_StripPoint {
  base::Vec3 position;
  base::Vec3 direction;  // unit
  base::Vec3 edgeA;      // position + perpendicular x half width
  base::Vec3 edgeB;      // position - perpendicular x half width
  float color[4] = {1, 1, 1, 1};
  float v = 0;           // texture coordinate along the strip
  float edgesReady = 0;  // 1 once edge A and B hold valid positions
};

// The envelope at t (0..1) of rise end r, fall start f, start level s, end level e: (t / r)
// (1 - s) + s while t < r, ((1 - t) / (1 - f)) (1 - e) + e past f, else 1. Past a fall start of
// 1 (t > 1) it keeps the end level.
float TaperEnvelope(const ZQK_TaperParams& envelope, float t);

// The strip width W (screen units, also the texture's length along the strip with the
// texture's aspect) and its envelope.
class ZQK_LineWidth {
 public:
  ZQK_LineWidth() { width.SetScale(1.0f, 0.0f); }
  ZQK_LineWidth(const ZQK_LineWidth&) = default;
  ZQK_LineWidth& operator=(const ZQK_LineWidth&) = delete;

  // E(t) x W.
  float At(float t) const { return TaperEnvelope(envelope, t) * width.result; }

  ZQK_TaperParams envelope;
  UINTSclaleTo<float> width;
};

// a << 24 | r << 16 | g << 8 | b, each channel 255 at >= 1, 0 at <= 0 (NaN too), else
// trunc(c x 255 + 0.5).
uint32_t PackStripColor(const float color[4]);

// The most a strip widens where its segment turns across the point's direction (1 / sqrt(1 -
// d^2) is held to this once 1 - d^2 < 1 / 256, a turn of more than about 86 degrees).
inline constexpr float kMaxMiter = 16.0f;

// Edge A and B of the point at `half` along the perpendicular (-d.y, d.x, 0) of its direction;
// edges ready.
void SetEdges(ZQK_StripPoint& p, float half);

// The quad writers: each sets the current point C's edges, then writes C's edge A, P's edge A,
// C's edge B, P's edge B (u 1, 1, 0, 0; v of C, P, C, P) in their colours.
// Mitred: the miter of the arriving segment against C's direction widens the half width w / 2
// (at most kMaxMiter times); an arriving segment of length 0 makes C a copy of P.
void WriteMitredQuad(DX_V::PCT* quad, const ZQK_StripPoint& previous, float width,
                     ZQK_StripPoint& current);
// Square: half width w / 2 across C's own direction (the closing quad of a shot).
void WriteSquareQuad(DX_V::PCT* quad, const ZQK_StripPoint& previous, float width,
                     ZQK_StripPoint& current);
// Segment: C's direction becomes the arriving segment's, half width w / 2; length 0 copies P.
void WriteSegmentQuad(DX_V::PCT* quad, const ZQK_StripPoint& previous, float width,
                      ZQK_StripPoint& current);

// The line appearance's first colour (white when its list is empty) as fractions, with alpha
// = opacity / 255 (opacity 0..255).
void StripColor(const ZQK_ParticleAppearance& look, float opacity, float color[4]);
// The texture length along the strip: W's stored value x the first loaded texture's aspect;
// 0 without a texture.
float StripTextureLength(const ZQK_ParticleAppearance& look, const UINTSclaleTo<float>& width);
// distance / length, or 0 for a length that is not positive.
inline float StripFraction(float distance, float length) {
  return length > 0.0f ? distance / length : 0.0f;
}

// Room for n quads in the strip layer (the framework's growth rule) and its quad count n;
// the lock of those quads, or null (no layer, nothing to write, no texture frame: the count
// is then 0 and nothing is drawn).
DX_V::PCT* LockStrip(ZQK_ParticleSystemMech& mech, int layer, int quads,
                     const ZQK_ParticleAppearance& look);

// How many times a line's Render switches the light map: line blend > 0, line glow 2, shown
// particles with system glow 2.
int LineLightMapCount(const ZQK_ParticleAppearance& line, int showParticles,
                      const ZQK_ParticleAppearance& system);

// The line appearance's effect (our line effect as the fallback) and the off-screen surface at
// the back buffer's size with its texture.
void PrepareLineLayer(ZQK_ParticleAppearance& line, ZQK_PrerenderSurface& surface);

// One strip layer: the light map first at line glow 2, the line's glow, then with blend <= 0
// "BlendNormal" over the picture; with blend > 0 the light map, the strip drawn into the surface
// with "BlendNormal" and the picture's screen quad drawn through "BlendMultiplay" with the
// surface ("Texture0") and the picture so far ("Background"). Without a counter no switch.
void RenderLineLayer(ZQK_ParticleAppearance& line, ZQK_PrerenderSurface& surface,
                     ZQK_ParticleSystemMech& mech, int layer, VQ_2D_Light& target, int* counter);

// The Render of every line: RenderLineLayer of the strip layer, then, with show particles, the
// system appearance's particles layer (after a replacing light-map switch at system glow 2).
void RenderLine(ZQK_ParticleAppearance& line, ZQK_PrerenderSurface& surface, int showParticles,
                ZQK_ParticleAppearance& system, ZQK_ParticleSystemMech* mech, int stripLayer,
                int particleLayer, VQ_2D_Light* target, int* counter);

// The line appearance in a line record: its version (11 when written), its shape name and its
// record.
void ReadLineAppearance(VQ_Archive& ar, ZQK_ParticleAppearance& look);
void WriteLineAppearance(VQ_Archive& ar, ZQK_ParticleAppearance& look);
// Old records stored the particle look first: the two appearances exchange their values
// (through a temporary copy).
void ExchangeAppearances(ZQK_ParticleAppearance& a, ZQK_ParticleAppearance& b);
