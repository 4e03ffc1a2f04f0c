// Small pieces the concrete generators share: a unit draw of the process stream, the object's
// timeline as a value and a state, the
// vertex colour of a colour setting, spawning a free-standing instance and wrapping a turning
// clock before it reaches a float formula.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "scene/params/ColorParams.h"

class VQ_ParticlesObj;
class ZQK_RenderObjData;
class VQ_ParticleGenerator;
class VQ_ParticlesObj;
class VQ_TexParticleGenerator;
class VQ_2D_Light;
namespace gfx {
class Texture;
}

// The next number of the process stream over its maximum, in 0..1.
float RandUnit();

// Locks every layer of the list; when one cannot be locked, unlocks them all and answers false.
bool LockLayers(VQ_ParticlesObj& object, std::initializer_list<int> layers);
void UnlockLayers(VQ_ParticlesObj& object, std::initializer_list<int> layers);

// The current timeline's value; 1 (always on) without a timeline.
float TimelineValue(const ZQK_RenderObjData& object);
// The current timeline's state (ZQK_Timing::State); on without a timeline.
int TimelineState(const ZQK_RenderObjData& object);
// The holder's type index (0 continuous, 1 random, 2 manual, 3 depended).
int TimelineType(const ZQK_RenderObjData& object);

// The colour's RGB with alpha = its alpha byte x alphaFactor, by the generators' colour rule.
uint32_t GenColorOf(const ColorAlphaParam& color, float alphaFactor = 1.0f);

// A render object around a clone of `generator`, handed to the thread's document context (kept
// until the document goes); nothing without a context.
void SpawnAdopted(VQ_ParticleGenerator& generator);

// Layer 0 of `object` through the generator's effect under its current technique, with
// `texture` on stage 0 first (what the fixed-function draw shows without an effect). Nothing is
// drawn without a layer, a device or a texture.
void DrawLayerZero(VQ_TexParticleGenerator& generator, VQ_2D_Light* layer,
                   VQ_ParticlesObj* object, gfx::Texture* texture);

// A clock total that turns something (radians) wrapped into [0, 2 pi).
double WrapTurn(double total);
// Wraps a turning clock's total in place every frame, so that the float formulas after it keep
// their precision after weeks of uptime (the clock's step is unchanged).
template <class Total>
void WrapTurnClock(Total& total) {
  total = static_cast<Total>(WrapTurn(static_cast<double>(total)));
}
