// The strip geometry, the line layer renderer and the line appearance's records.
#include "particle_effects/lines/LineStrip.h"

#include <cmath>

#include "gfx/effect/Effect.h"
#include "particles/system/RecordFields.h"
#include "particles/system/ZQK_ParticleAppearance.h"
#include "particles/system/ZQK_ParticleSystemMech.h"
#include "scene/resources/TextureUtilities.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

uint32_t Channel(float c) {
  if (c >= 1.0f) return 255;
  if (!(c > 0.0f)) return 0;
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// A quarter turn in the screen plane: (1, 0) becomes (0, 1). The result has the length of d only
// when d.z is 0.
base::Vec3 Perpendicular(const base::Vec3& d) { return {-d.y, d.x, 0.0f}; }

void SetEdgesAlong(ZQK_StripPoint& p, const base::Vec3& n, float half) {
  p.edgeA = {p.position.x + n.x * half, p.position.y + n.y * half, p.position.z};
  p.edgeB = {p.position.x - n.x * half, p.position.y - n.y * half, p.position.z};
  p.edgesReady = 1.0f;
}

void WriteVertex(DX_V::PCT& v, const base::Vec3& at, uint32_t color, float u, float tv) {
  v.x = at.x;
  v.y = at.y;
  v.z = at.z;
  v.color = color;
  v.u = u;
  v.v = tv;
}

// The edges of both points are taken as they stand and edgesReady is not looked at, so the first
// point of a strip needs its edges set before it is passed as the previous one.
void WriteQuad(DX_V::PCT* quad, const ZQK_StripPoint& p, const ZQK_StripPoint& c) {
  const uint32_t cc = PackStripColor(c.color), pc = PackStripColor(p.color);
  WriteVertex(quad[0], c.edgeA, cc, 1.0f, c.v);
  WriteVertex(quad[1], p.edgeA, pc, 1.0f, p.v);
  WriteVertex(quad[2], c.edgeB, cc, 0.0f, c.v);
  WriteVertex(quad[3], p.edgeB, pc, 0.0f, p.v);
}

}  // namespace

float TaperEnvelope(const ZQK_TaperParams& envelope, float t) {
  const float r = envelope.riseEnd.result, f = envelope.fallStart.result;
  const float s = envelope.startLevel.result, e = envelope.endLevel.result;
  // The strict test also guards the division: with a rise end of 0 no t from 0 up gets in. For r
  // 0.2, s 0.5 and t 0.1 the result is 0.5 x 0.5 + 0.5 = 0.75. The rise is tested first, so it
  // wins where rise and fall overlap.
  if (r > t) return (t / r) * (1.0f - s) + s;
  if (t > f) {
    // A fall start of 1 or more would make the divisor below zero or negative.
    if (!(f < 1.0f)) return e;
    return ((1.0f - t) / (1.0f - f)) * (1.0f - e) + e;
  }
  return 1.0f;
}

// Opaque (1, 0.5, 0) packs to 0xFFFF8000.
uint32_t PackStripColor(const float color[4]) {
  return Channel(color[3]) << 24 | Channel(color[0]) << 16 | Channel(color[1]) << 8 |
         Channel(color[2]);
}

void SetEdges(ZQK_StripPoint& p, float half) { SetEdgesAlong(p, Perpendicular(p.direction), half); }

void WriteMitredQuad(DX_V::PCT* quad, const ZQK_StripPoint& previous, float width,
                     ZQK_StripPoint& current) {
  const base::Vec3 D = current.position - previous.position;
  const float len = base::Vec3Length(D);
  if (len > 0.0f) {
    const base::Vec3 n = Perpendicular(current.direction);
    // With unit vectors, d is the sine of the angle between the arriving segment and the point's
    // direction, so room is its squared cosine and the miter 1 / cosine. A turn of 60 degrees
    // gives d 0.866, room 0.25 and miter 2: a width of 10 then gets a half width of 10. The cap
    // joins smoothly, as 1 / sqrt(1 / 256) is 16, and it also catches a room that rounding pushes
    // to zero or below.
    const float d = base::Vec3Dot(D * (1.0f / len), n);
    const float room = 1.0f - d * d;
    const float miter = room < 1.0f / 256.0f ? kMaxMiter : 1.0f / std::sqrt(room);
    SetEdgesAlong(current, n, width * 0.5f * miter);
  } else {
    // A zero-length segment has no direction to divide out. The copy takes colour, v and edges
    // too, so the quad has no area and the next segment continues from valid edges.
    current = previous;
  }
  WriteQuad(quad, previous, current);
}

void WriteSquareQuad(DX_V::PCT* quad, const ZQK_StripPoint& previous, float width,
                     ZQK_StripPoint& current) {
  // Only the point's own direction counts here, so no length test is needed when the two points
  // coincide.
  SetEdges(current, width * 0.5f);
  WriteQuad(quad, previous, current);
}

void WriteSegmentQuad(DX_V::PCT* quad, const ZQK_StripPoint& previous, float width,
                      ZQK_StripPoint& current) {
  const base::Vec3 D = current.position - previous.position;
  const float len = base::Vec3Length(D);
  if (len > 0.0f) {
    // The new direction stays in the caller's point, replacing whatever the strip builder had put
    // there.
    current.direction = D * (1.0f / len);
    SetEdges(current, width * 0.5f);
  } else {
    current = previous;
  }
  WriteQuad(quad, previous, current);
}

void StripColor(const ZQK_ParticleAppearance& look, float opacity, float color[4]) {
  const auto& list = look.colors.colors.value;
  // A COLORREF holds red in its lowest byte, the reverse of the order PackStripColor produces:
  // 0x000080FF is red 1, green about 0.5, blue 0.
  const COLORREF c = list.empty() ? 0x00FFFFFFu : list.front();
  color[0] = static_cast<float>(c & 0xFF) / 255.0f;
  color[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  color[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  // Nothing is clamped here; PackStripColor limits the channels when the vertices are written.
  color[3] = opacity / 255.0f;
}

float StripTextureLength(const ZQK_ParticleAppearance& look, const UINTSclaleTo<float>& width) {
  const VQ_TextureFrames* texture = look.CurrentTexture();
  return texture != nullptr ? static_cast<float>(width.value) * texture->aspect : 0.0f;
}

DX_V::PCT* LockStrip(ZQK_ParticleSystemMech& mech, int layer, int quads,
                     const ZQK_ParticleAppearance& look) {
  // The count is zeroed before ReserveQuads rather than returning early, so that the layer is told
  // to hold nothing and does not keep the quads of an earlier frame. Callers have to expect null.
  if (look.CurrentFrame() == nullptr) quads = 0;
  mech.ReserveQuads(layer, quads, look.CurrentTexture(), look);
  return quads > 0 ? mech.LockQuads(layer, quads) : nullptr;
}

int LineLightMapCount(const ZQK_ParticleAppearance& line, int showParticles,
                      const ZQK_ParticleAppearance& system) {
  // These three conditions must stay in step with the SwitchLightMap calls in RenderLineLayer and
  // RenderLine. A line with blend 1 and glow 2, plus shown particles at system glow 2, counts 3.
  return (line.blendMode.value > 0 ? 1 : 0) + (line.glowMode.value == 2 ? 1 : 0) +
         (showParticles != 0 && system.glowMode.value == 2 ? 1 : 0);
}

void PrepareLineLayer(ZQK_ParticleAppearance& line, ZQK_PrerenderSurface& surface) {
  line.LoadEffects(kLineEffectId);
  const gfx::SurfaceDesc back = GetBackBufferDesc();
  // The surface takes its size before OnResetDevice is called on it.
  surface.width = static_cast<int>(back.width);
  surface.height = static_cast<int>(back.height);
  surface.OnResetDevice();
}

void RenderLineLayer(ZQK_ParticleAppearance& line, ZQK_PrerenderSurface& surface,
                     ZQK_ParticleSystemMech& mech, int layer, VQ_2D_Light& target, int* counter) {
  if (line.glowMode.value == 2 && counter != nullptr) target.SwitchLightMap(*counter, false);
  line.RenderGlow(mech, layer, target);
  gfx::Effect* effect = line.effect.Get();
  gfx::Texture* frame = line.CurrentFrame();
  if (line.blendMode.value <= 0) {
    // The glow has already been asked for at this point, so a missing effect drops only the strip
    // itself.
    if (effect == nullptr) return;
    effect->SetTexture("Texture0", frame);
    mech.DrawLayer(effect, "BlendNormal", layer);
    return;
  }
  if (counter != nullptr) target.SwitchLightMap(*counter, false);
  surface.BeginRender(target);
  // The effect is tested inside the pair, not before it, so that each BeginRender gets its
  // EndRender even when there is nothing to draw.
  if (effect != nullptr) {
    effect->SetTexture("Texture0", frame);
    mech.DrawLayer(effect, "BlendNormal", layer);
  }
  const VQ_Texture drawn = surface.EndRender(target);
  if (effect == nullptr) return;
  VQ_Texture* background = target.GetTargetTextureSlot();
  effect->SetTexture("Background", background != nullptr ? background->Get() : nullptr);
  // "Texture0" held the strip's own frame for the first pass and now has to be rebound to the
  // surface. `drawn` is a local so that the texture outlives the draw below.
  effect->SetTexture("Texture0", drawn.Get());
  effect->SetTechnique("BlendMultiplay");
  target.DrawWithEffect(target.GetScreenQuad(), effect);
}

void RenderLine(ZQK_ParticleAppearance& line, ZQK_PrerenderSurface& surface, int showParticles,
                ZQK_ParticleAppearance& system, ZQK_ParticleSystemMech* mech, int stripLayer,
                int particleLayer, VQ_2D_Light* target, int* counter) {
  if (target == nullptr || mech == nullptr) return;
  // The strip goes first, so the particles are drawn over it.
  RenderLineLayer(line, surface, *mech, stripLayer, *target, counter);
  if (showParticles == 0) return;
  if (system.glowMode.value == 2 && counter != nullptr) target->SwitchLightMap(*counter, true);
  system.Render(*mech, particleLayer, *target);
}

void ReadLineAppearance(VQ_Archive& ar, ZQK_ParticleAppearance& look) {
  // The version stands ahead of the shape name, but look.Read needs it as an argument, so it is
  // held until the name has been consumed.
  const int32_t version = particle_records::ReadI32(ar);
  zqk_string shape;
  ar->Read(shape);
  look.shapeName.Assign(shape);
  look.Read(ar, version);
}

void WriteLineAppearance(VQ_Archive& ar, ZQK_ParticleAppearance& look) {
  ar->Write(int32_t{ZQK_ParticleAppearance::kRecordVersion});
  ar->Write(look.shapeName.value);
  look.Write(ar);
}

void ExchangeAppearances(ZQK_ParticleAppearance& a, ZQK_ParticleAppearance& b) {
  const ZQK_ParticleAppearance held(a);
  a.Assign(b);
  b.Assign(held);
}
