// The look of a particle system: how a particle is set up at birth (atlas cell, colour routine,
// size and opacity samples, spin, start angle, oscillations, gravity and air resistance), how
// each particle becomes a textured, coloured quad every frame (size and opacity envelopes over
// its life, orientation, wave displacement), and how the quads are drawn (blend technique, an
// optional glow through a blurred copy). It owns the textures, the effect and the glow surface
// it draws with; every particle system (ZQK_ParticleSystemCtrl) and every tracer holds one.
//
// The effect ("Texture0", "GlowColor", "GlowBrightness", "Background"; techniques "BlendNormal",
// "BlendSum", "DrawGlowNormal", "DrawGlowScreen") comes from the effect link, or our library's
// particle effect when the scene's cannot run here. Without a texture (no image link, set or
// frame) or without an effect, Render and RenderGlow draw nothing while the simulation goes on.
//
// Built and loaded on the thread that builds the render objects; ticked, written and drawn on
// the UI thread afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/ZQK_BlurSurface.h"
#include "particles/system/ZQK_Particle.h"
#include "particles/system/ZQK_ParticleSystemMech.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/ColorParams.h"
#include "scene/params/MediaControls.h"
#include "scene/params/TimeParams.h"
#include "scene/resources/ResourceLoaders.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_TextureRecords.h"

class VQ_2D_Light;

// Our library's particle effect, the fallback of every appearance.
inline constexpr int kParticleEffectId = 2021;
// The blur effect of every glow surface.
inline constexpr int kBlurEffectId = 202;
// The most blur pass pairs a glow may ask for.
inline constexpr int kMaxGlowPasses = 64;

// Appends to the particle the routine an oscillation asks for on factor `index`, with
// f = frequency, a = amplitude and base 1 - a (AddScaleRoutine) or 0 (AddWaveRoutine): mode 1 an
// IPR_Harmonic of phase r x 2 pi (its first value applied at once), mode 2 an IPR_Perlin of
// amplitude 4a (applied by its constructor); other modes nothing.
void AddScaleRoutine(const ZQK_OscilationPrm& oscillation, int index, ZQK_Particle& p);
void AddWaveRoutine(const ZQK_OscilationPrm& oscillation, int index, ZQK_Particle& p);

class ZQK_ParticleAppearance {
 public:
  static constexpr int32_t kRecordVersion = 11;
  // Flag bits.
  static constexpr int kForces = 1, kScaledTextures = 2, kRawSize = 4, kRawOpacity = 8,
                       kWaves = 16;

  ZQK_ParticleAppearance();
  // Every value, scale and offset; a glow surface of its own with the same reduction; no
  // textures or effect (they are loaded when attached).
  ZQK_ParticleAppearance(const ZQK_ParticleAppearance& other);
  ZQK_ParticleAppearance& operator=(const ZQK_ParticleAppearance&) = delete;
  ~ZQK_ParticleAppearance();
  // Every value of the other (scales and offsets stay), each parameter told when its value
  // changes; the loaded textures, effect and glow textures stay.
  void Assign(const ZQK_ParticleAppearance& other);

  // The frame textures of every image link, scaled to fill their textures with flag bit 1,
  // unscaled otherwise.
  void LoadTextures();
  // The effect (falling back to our library's effect `fallbackId`), the glow surface sized to
  // the scene with its blur effect.
  void LoadEffects(int fallbackId = kParticleEffectId);
  // Advances the texture and spin clocks to the scene time and steps the texture frames.
  void Tick(double time);

  // Sets up a newborn; `lifetime` (an age limit, or empty) becomes its primary routine.
  void InitParticle(ZQK_Particle& p, VQ_SafePtr<InnerParticleRoutine> lifetime);
  float ParticleSize(const ZQK_Particle& p) const;
  float ParticleOpacity(const ZQK_Particle& p) const;

  // One quad per particle of the list into the render object's layer, in list order.
  void WriteVertices(const ZQK_ParticleList& list, ZQK_ParticleSystemMech& mech,
                     unsigned int sizeValue, int layer);
  // The glow (modes 1 and 2), then the layer with the blend technique.
  void Render(ZQK_ParticleSystemMech& mech, int layer, VQ_2D_Light& target);
  void RenderGlow(ZQK_ParticleSystemMech& mech, int layer, VQ_2D_Light& target);

  // The current texture (the first loaded set), null without one; its current frame.
  const VQ_TextureFrames* CurrentTexture() const;
  gfx::Texture* CurrentFrame() const;
  // "BlendSum" for blend mode 1, "BlendNormal" for every other value.
  const char* BlendTechnique() const;
  // Atlas columns and rows from the texture link; values below 1 count as 1.
  int Columns() const;
  int Rows() const;
  // A new random atlas cell for the particle (column drawn first).
  void PickCell(ZQK_Particle& p) const;
  // The spin angle (radians) of a particle of spin s now: s x spin total reduced mod 2 pi.
  float SpinAngle(float spin) const;

  // The record at `version` (1..11) and the latest record.
  void Read(VQ_Archive& ar, int32_t version);
  void Write(VQ_Archive& ar);

  MediaParamT<zqk_string> shapeName;
  VQ_NamedFileLink textureLink;
  VQ_HLSLEffectFile effectLink;
  MediaSpeedParam textureClock;
  MediaParamT<int> reverseAnimation{0};
  MediaParamT<int> flipV{0};
  MediaParamT<int> flipU{0};
  ZQK_ColorList colors;
  MediaParamT<unsigned int> size{0u};
  ZQK_TaperParams sizeEnvelope;
  UINTSclaleTo<float> sizeVariation;
  ZQK_TaperParams opacityEnvelope;
  UINTSclaleTo<float> opacityVariation;
  MediaParamT<int> spinDirection{0};
  MediaSpeedParam spinClock;
  ZQK_JitterMediaPrm spinJitter;
  MediaParamT<int> blendMode{0};
  MediaParamT<int> orientation{0};
  MediaParamT<unsigned int> baseAngle{0u};
  MediaParamT<unsigned int> angleSpread{0u};
  MediaParamT<int> glowMode{0};
  SmartCOLORREF glowColor{0x0000FFFFu};
  UINTSclaleTo<float> glowBrightness;
  MediaParamT<int> glowPasses{2};
  ZQK_OscilationPrm opacityOscillation;
  ZQK_OscilationPrm sizeOscillation;
  int flags = 0;
  MediaParamT<int> gravityMode{0};
  UINTSclaleTo<float> gravity;
  UINTSclaleTo<float> airResistance;
  ZQK_OscilationPrm waveAlong;
  ZQK_OscilationPrm waveAcross;

  // Run time, after LoadTextures and LoadEffects.
  std::vector<VQ_TextureFrames> textures;
  VQ_Effect effect;
  ZQK_BlurSurface glowSurface;  // its reduction is the glow reduction (default 50)

 private:
  void ScaleDefaults();

  // The texture frames see the texture clock's time since this origin, moved on now and then,
  // so their float times stay small after weeks.
  double frameOrigin_ = 0.0;
};

namespace particle_quads {

// A particle's age over its lifetime (the primary routine's, looked up once per particle);
// without a positive lifetime the envelopes leave the value as it is.
struct LifeFraction {
  bool aged = false;
  float x = 0.0f;
};
inline LifeFraction FractionOf(const ZQK_Particle& p, float lifetime) {
  if (lifetime <= 0.0f) return {false, 0.0f};
  return {true, p.values[0] / lifetime};
}

// One envelope's levels: rise end, fall start, start level, end level.
struct Taper {
  explicit Taper(const ZQK_TaperParams& e)
      : rise(e.riseEnd.result), fall(e.fallStart.result), start(e.startLevel.result),
        end(e.endLevel.result) {}
  // The envelope at the particle's age applied to v.
  float Apply(float v, LifeFraction life) const {
    if (!life.aged) return v;
    const float x = life.x;
    if (rise > x) return (x / rise * (1.0f - start) + start) * v;
    if (x > fall) {
      // At a fall start of 100 % there is no fall to speak of: past the end of its life a
      // particle keeps the end level.
      if (fall == 1.0f) return end * v;
      return ((1.0f - x) / (1.0f - fall) * (1.0f - end) + end) * v;
    }
    return v;
  }
  float rise, fall, start, end;
};

// What a particle's size and opacity take of the appearance, read once for a whole pass (the
// vertex stores could alias the appearance's floats, so read in the loop they are read for
// every particle).
struct QuadLook {
  explicit QuadLook(const ZQK_ParticleAppearance& a)
      : rawSize((a.flags & ZQK_ParticleAppearance::kRawSize) != 0),
        rawOpacity((a.flags & ZQK_ParticleAppearance::kRawOpacity) != 0),
        sizeVariation(a.sizeVariation.result),
        opacityVariation(a.opacityVariation.result),
        size(a.sizeEnvelope),
        opacity(a.opacityEnvelope) {}
  float SizeOf(const ZQK_Particle& p, LifeFraction life) const {
    if (rawSize) return p.values[1];
    return size.Apply((1.0f - sizeVariation * p.values[1]) * p.factors[1], life);
  }
  float OpacityOf(const ZQK_Particle& p, LifeFraction life) const {
    if (rawOpacity) return p.values[2];
    return opacity.Apply((1.0f - opacityVariation * p.values[2]) * p.factors[2], life);
  }
  bool rawSize, rawOpacity;
  float sizeVariation, opacityVariation;
  Taper size, opacity;
};

}  // namespace particle_quads

// One pass of quads over particles of an appearance: its levels, the texture's aspect, the
// size value and the base texture coordinates are read once; each Write then fills one
// particle's four whole vertices (corners, colour at its opacity, atlas cell coordinates).
class ZQK_QuadWriter {
 public:
  ZQK_QuadWriter(const ZQK_ParticleAppearance& appearance, const VQ_TextureFrames* texture,
                 const ZQK_TexCoords& coords, unsigned int sizeValue);
  void Write(const ZQK_Particle& p, DX_V::PCT* v);

 private:
  const particle_quads::QuadLook look_;
  const ZQK_TexCoords uv_;
  const ZQK_ParticleAppearance& appearance_;
  const float w_, h_, opacityByte_;
  const int mode_;
  const bool spinning_, fractionUsed_;
  base::Matrix turned_;
};
