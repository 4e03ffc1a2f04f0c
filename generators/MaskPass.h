// The two-mask pass of the lightning, the falling stars and the fireworks (our library's effect
// 4071). Layers are drawn with "BlendMask_Max" (texture x vertex colour, premultiplied, blended
// by the larger value) into one texture of the generator's target, the glows into its other
// texture, and "Main" puts the slide's picture so far plus both masks back onto the slide:
// "Texture1" the picture, "Texture2" the glows (drawn last), "Texture3" the first mask.
//
// Without an effect or a target the same layers are drawn straight onto the slide, the glows
// first, each with its texture on stage 0; a generator only answers DrawsToLightMap while the
// pass can run, since "Main" is what draws the slide's picture back.
#pragma once

#include <initializer_list>

class VQ_2D_Light;
class VQ_ParticlesObj;
class VQ_TexParticleGenerator;

// A layer of the render object and the texture set it is drawn with.
struct MaskLayer {
  int layer = 0;
  int textureSet = 0;
};

inline constexpr int kMaskEffectId = 4071;

void DrawTwoMasks(VQ_TexParticleGenerator& generator, VQ_2D_Light* light,
                  VQ_ParticlesObj* object, std::initializer_list<MaskLayer> first,
                  std::initializer_list<MaskLayer> glows);
