// Scene-builder helpers for particle systems: an appearance drawn with our library's particle
// effect and shapes (a system goes on a slide with AddObject). Used by the particle tests'
// goldens and by scenes that show particles.
#pragma once

#include <string>

#include "scene/resources/VQ_FileLink3.h"

class ZQK_ParticleAppearance;

namespace scenebuild {

// Our library's particle shapes, in the order old records number them.
enum class ParticleShape { kShape1 = 2022, kShape2, kShape3, kSphere, kBubble, kRainDrop };

// Links the appearance to our particle effect (2021) and one shape picture of our library, and
// stores the shape's name ("Particle shape 1" .. "Rain dreop").
void UseOurParticleLook(ZQK_ParticleAppearance& look, ParticleShape shape);
// Links the appearance to our particle effect and to `picture` (any image link: our library's,
// or one embedded by the builder).
void UseOurParticleLook(ZQK_ParticleAppearance& look, const VQ_ImageFileLink& picture);

}  // namespace scenebuild
