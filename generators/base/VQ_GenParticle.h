// The particle record of the sprite generators and the small rules that drive it. A particle is
// a position, the position saved when trails were last emitted, ten float components (life,
// scale, opacity, age, angle and five factors of the generator's own) and up to six rules.
// Every frame the generator applies each rule in order; a rule changes one aspect of the
// particle by the time step and answers whether the particle stays alive.
//
// Rules are values: a tagged union kept inline in the particle, so making, copying and
// erasing particles never touches the heap. Lists of particles are vectors in birth order;
// StepParticleList compacts the survivors in place, so a list that has grown allocates nothing
// more. Random draws come from the process stream, in the order the rules list them.
#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "base/Math.h"
#include "scene/io/VQ_IOF_Virtual.h"

class MediaQuad;
struct VQ_GenParticle;

// Component indices of VQ_GenParticle::c.
enum VQ_GenComponent : int {
  kGenLife = 0,     // 0 to 1
  kGenScale = 1,    // size factor of the quad
  kGenOpacity = 2,  // opacity factor
  kGenAge = 3,      // seconds
  kGenAngle = 4,    // radians
  kGenComponentCount = 10,
};

// The settings a drifting particle reads on every step. The block belongs to the generator that
// makes the rules; its pointers name that generator's own members, so edits act on living
// particles. A generator's copy re-points its copied rules at its own block.
struct PBrownianSettings {
  const MediaQuad* region = nullptr;  // corner 0 the minimum, corner 3 the maximum
  const float* speedFactor = nullptr;
  const float* changePeriod = nullptr;  // seconds
  const float* steeringTime = nullptr;  // seconds
};

// life += rate x dt; alive while life < 1.
struct PLifeConst {
  float rate = 0;
};
// age += dt; alive while age < limit.
struct PAgeConst {
  float limit = 0;
};
// angle += speed x dt (radians per second).
struct PSpin {
  float speed = 0;
};
// While from < life < to (both strict): component k += rate x dt.
struct PSteady {
  int k = 0;
  float from = 0, to = 0, rate = 0;
};
// Hands out `remaining` to component k in proportion to the age passed within [start, end].
struct PFade {
  int k = 0;
  float start = 0, end = 0, remaining = 0;
};
// Component k rests at `base` for 0.2 to 2.5 s and flashes up to 1.5 x base for 0.2 s.
struct PTwinkle {
  int k = 0;
  float timer = 0, base = 0, period = 0;
};
// position += v dt + a dt^2 / 2, then v += a dt.
struct PKinetic {
  base::Vec3 velocity{}, acceleration{};
};
// Drifts at random inside the settings' region and is steered back when it leaves.
struct PBrownian {
  PBrownian() = default;
  // Draws the first velocity (y, then x, each in [-100, 100]) and the first change time
  // ([1, 5) seconds).
  explicit PBrownian(const PBrownianSettings* block);

  const PBrownianSettings* settings = nullptr;
  base::Vec3 velocity{}, acceleration{};
  float steeringLeft = 0;
  float changeTimer = 0;
  uint8_t inside = 1;
};

// One rule; monostate is an empty slot.
using PProcess = std::variant<std::monostate, PLifeConst, PAgeConst, PSpin, PSteady, PFade,
                              PTwinkle, PKinetic, PBrownian>;

// Applies the rule to `particle` for step dt; false when the particle is to die.
bool ApplyProcess(PProcess& rule, float dt, VQ_GenParticle& particle);

struct VQ_GenParticle {
  // No generator gives a particle more rules than this.
  static constexpr int kMaxRules = 6;

  VQ_GenParticle() = default;
  // At a point: position and previous position both there.
  VQ_GenParticle(float x, float y, float z) : position{x, y, z}, previous{x, y, z} {}

  // Appends a rule after the others; false (the rule dropped) when all slots are taken.
  bool AddRule(const PProcess& rule);
  void ClearRules() { ruleCount = 0; }
  void SavePosition() { previous = position; }
  // Applies every rule in order, all of them even after one answered false; alive only when
  // every rule answered true (a particle without rules stays alive).
  bool Step(float dt);

  base::Vec3 position{};
  base::Vec3 previous{};
  float c[kGenComponentCount] = {0, 1, 1, 0, 0, 1, 1, 1, 1, 1};
  std::array<PProcess, kMaxRules> rules{};
  uint8_t ruleCount = 0;
};

// Steps every particle of the list in order and keeps the survivors in their order.
void StepParticleList(float dt, std::vector<VQ_GenParticle>& list);

// Points the PBrownian rules of the list that read `from` at `to`.
void RepointBrownianRules(std::vector<VQ_GenParticle>& list, const PBrownianSettings* from,
                          const PBrownianSettings* to);

// The stored-particle list of a record: int32 count, then float32 x, y, z per particle. Reading
// appends particles at those positions with their previous position at 0 and no rules; a count
// that cannot fit in the bytes left throws VQ_Error.
void ReadStoredParticles(VQ_Archive& ar, std::vector<VQ_GenParticle>& list);
void WriteStoredParticles(VQ_Archive& ar, const std::vector<VQ_GenParticle>& list);
