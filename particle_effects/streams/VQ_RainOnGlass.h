// Raindrops on a window pane: drops land at random points of a rectangle (fading in over
// 0.15 s), most stay where they landed, some run in the fall direction, and a drop that touches
// another below it slides into it over 0.1 s and is absorbed; the bigger drop then runs. A drop
// dies when it leaves the area (never while landing) or when it has merged.
//
// Drop state lives in the particle: position, velocity, constant force, size sample (1 for a
// running drop at birth, 0.5 to 0.8 landed, at most 1.3 after merging), opacity sample, matrix
// (its rotation), atlas cell (a quarter of a 2 x 2 atlas) and three flag bits. Every drop is
// stepped twice a frame (by the frame's Simulate and again by the emission step), the list is
// sorted by top edge (so drawn top first) and overlapping pairs merge. Landed drops never die:
// the pool's cap bounds the count.
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

namespace rain {
// Flag bits of a drop.
inline constexpr int32_t kMerging = 1, kLanding = 2, kRunning = 4;
inline constexpr float kLandingTime = 0.15f;
inline constexpr float kMergeTime = 0.1f;
inline constexpr float kMaxMergedSize = 1.3f;
}  // namespace rain

class VQ_RainOnGlass : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"VQ_RainOnGlass";
  static constexpr int32_t kVersion = 1;

  VQ_RainOnGlass();
  // The emitter pair, the fall, the direction with its vectors; shares the interaction routine.
  VQ_RainOnGlass(const VQ_RainOnGlass& other) = default;
  // The drops go before the interaction routine they share.
  ~VQ_RainOnGlass() override;

  ZQK_ParticleSystemCtrl* Clone() const override { return new VQ_RainOnGlass(*this); }
  // Raw size and opacity in the appearance, the base's attach, one layer; a newly placed rain
  // (keep-id clear) covers the scene; a fresh interaction routine over the area's corners now.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Steps every drop again, merges touching drops (sorting the list by top edge), then lands
  // Count(step) new drops (the timeline does not scale the rate); hands back no newborns.
  void EmitParticles(float step, ZQK_Newborns& born) override;
  float GetPrewarmTime() const override { return 15.0f; }

  // A new drop's set-up: kind rand() % 4 (0 running, 1 to 3 landed), its routines, size,
  // angle, atlas cell and matrix.
  void InitDrop(ZQK_Particle& p);
  // d = (cos a, -sin a, 0) of the direction: drops run along it (270 runs down the screen).
  base::Vec3 RunDirection() const;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  ZQK_ImitterPair<ZQK_RectImitter, ZQK_EvenImitter> emitter;
  UINTSclaleTo<float> fall;  // pixels per second squared
  MediaDirection direction;
  VQ_SafePtr<InnerParticleRoutine> interaction;  // an IPR_RainInteractionRoutine
};

// Landing: the drop starts g x 10 back from its place with opacity 0 and reaches both in
// 0.15 s (flag 2 meanwhile); afterwards its opacity is 1 unless it is merging.
class IPR_RainFall : public InnerParticleRoutine {
 public:
  IPR_RainFall(ZQK_Particle& p, const base::Vec3& g);
  ~IPR_RainFall() override = default;
  bool Step(float step, ZQK_Particle& p) override;

  base::Vec3 target;
  float remaining = rain::kLandingTime;
};

// Drives a running drop (flag 4, neither merging nor landing): a drop above size 1 falls freely,
// a smaller one against a drag k / s^3 and stops dead when moving against the fall; above 0.7 it
// loses water as it runs. Drag and redraw interval are drawn anew each interval.
class IPR_RainDynamic : public InnerParticleRoutine {
 public:
  explicit IPR_RainDynamic(const base::Vec3& fall_vector);
  ~IPR_RainDynamic() override = default;
  bool Step(float step, ZQK_Particle& p) override;

  base::Vec3 f;
  float k = 1.0f;
  float interval = 0.1f;
  float timer = 0.0f;

 private:
  void Draw();
};

// Kills a drop whose displaced centre leaves the area, except while it is landing.
class IPR_RainInteractionRoutine : public IPR_InteractionRoutine {
 public:
  bool Step(float step, ZQK_Particle& p) override;
};

// Slides the drop into `into` over 0.1 s, fading; then `into` takes its water (cube root of the
// summed cubes, at most 1.3), runs if it did not, and this drop dies. A step that finds no time
// left completes the merge (so time standing still never divides 0 by 0).
class IPR_RainMerge : public InnerParticleRoutine {
 public:
  IPR_RainMerge(ZQK_ParticleHandle other, float time) : into(std::move(other)), remaining(time) {}
  ~IPR_RainMerge() override = default;
  bool Step(float step, ZQK_Particle& p) override;

  ZQK_ParticleHandle into;
  float remaining;
};

// The pair action of the overlap pass: drop a (above) starts merging into drop b unless either
// is merging or landing. Stateless: one object serves every thread.
class PRA_RainMerge : public RoutineAction {
 public:
  bool Perform(ZQK_Particle& a, ZQK_ParticleHandle& b) override;
};
