// The scene object of every CPU particle system. It owns the look of its particles (the
// appearance), a speed clock, the active particles (in drawing order) and the pool they live in,
// and fixes the frame: the clock step, stepping and dropping particles, spreading the births of
// a frame over its step, the pre-warm when a slide starts, and the quads of layer 0.
//
// A concrete system supplies where and how particles are born (EmitParticles: ask its
// emitters, give each newborn its routines, call the appearance's InitParticle, insert the
// newborns into the active list, append them to the newborn list), a Clone, its AttachMech
// (the base steps, then the render object's layers: SetLayerCount(1) for most), its record
// (own class name, version, own fields, then WriteParticleSystemCtrl; its reader ends with
// ReadParticleSystemCtrl), and its registration in the scene-object registry. It overrides
// Update, Render, Reset, DrawsToLightMap or GetPrewarmTime only when it needs its own clocks,
// layers, pre-warm or draw order.
//
// The scene object read from the file never runs: CreateRenderObject builds a
// ZQK_ParticleSystemMech around a clone, which attaches, resets and pre-warms it on the thread
// that builds the slide's render objects; the UI thread runs it afterwards. Copies share the
// pool (and any particles); running copies of one system belong to one thread.
#pragma once

#include <cmath>
#include <cstdint>

#include "particles/system/ZQK_Particle.h"
#include "particles/system/ZQK_ParticleAppearance.h"
#include "particles/system/ZQK_ParticlePool.h"
#include "particles/system/ZQK_ParticleSystemMech.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/MediaControls.h"
#include "scene/params/TimeParams.h"

class VQ_2D_Light;

// The pre-warm rule every system shares: a time not finite or <= 0 runs no step; otherwise
// `step` runs while time > a single-precision counter advanced by 0.1 after each step (51 steps
// for 5 s), at most kMaxPrewarmSteps times (logged once). Returns the steps run.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// A full system's 100,000 steps take minutes, far past a fuzz run's limit for one input; 100
// steps (10 s) still reach the cap's path and its log.
inline constexpr int kMaxPrewarmSteps = 100;
#else
inline constexpr int kMaxPrewarmSteps = 100000;
#endif
void LogPrewarmCapped(float time);
template <class Step>
int RunPrewarm(float time, Step&& step) {
  if (!std::isfinite(time) || !(time > 0.0f)) return 0;
  float counter = 0.0f;
  int steps = 0;
  do {
    step();
    counter += 0.1f;
    ++steps;
  } while (time > counter && steps < kMaxPrewarmSteps);
  if (time > counter) LogPrewarmCapped(time);
  return steps;
}

class ZQK_ParticleSystemCtrl : public VQ_ABObj_Constructor {
 public:
  static constexpr int32_t kRecordVersion = 5;
  static constexpr int kObjectKind = 8;
  static constexpr float kPrewarmStep = 0.1f;

  ZQK_ParticleSystemCtrl();
  // The base, the appearance (values, scales, offsets), the speed with its clock, the particles
  // (shared handles, same pool) and the render-object pointer; no change controls.
  ZQK_ParticleSystemCtrl(const ZQK_ParticleSystemCtrl& other);
  ZQK_ParticleSystemCtrl& operator=(const ZQK_ParticleSystemCtrl&) = delete;
  // The controls, then every particle (before any derived member is gone: see the emitters).
  ~ZQK_ParticleSystemCtrl() override;

  bool Write(VQ_Archive& ar) override = 0;
  bool AdjustTimeline(ZQK_Timing*, int) override { return false; }
  // On a timeline other than the continuous one the particles are cleared; otherwise the
  // system is pre-warmed for GetPrewarmTime (RunPrewarm of Simulate(0.1)).
  void Reset() override;
  int GetObjectKind() const override { return kObjectKind; }
  ZQK_RenderObj* CreateRenderObject() override;

  virtual int DrawsToLightMap() const { return appearance.glowMode.value == 2 ? 1 : 0; }
  // Keeps the render object, loads the appearance's textures and effect, and reloads the
  // textures whenever the texture link changes. Makes no layer.
  virtual void AttachMech(ZQK_ParticleSystemMech* render);
  // The clock to time t, the appearance's clocks, Simulate, then layer 0's quads (written as
  // each particle steps when quadsWithSteps is set).
  virtual void Update(double time);
  // With glow mode 2, the target's light map first (not replacing); then the appearance.
  virtual void Render(VQ_2D_Light* target, int* lightMapCounter);
  virtual ZQK_ParticleSystemCtrl* Clone() const = 0;
  // Appends the particles born in this step (already set up and in the active list).
  virtual void EmitParticles(float step, ZQK_Newborns& born) = 0;
  virtual float GetPrewarmTime() const { return 5.0f; }

  // Steps the active particles, asks for the births of the step and advances newborn i of N by
  // i x step / N.
  void Simulate(float step);
  // Axis-aligned quads in layer 0: half sizes texture size x scale x size sample / 2, the
  // system's first colour at each particle's opacity sample.
  void WriteSimpleQuads(float scale, const ZQK_ParticleList& list);
  static void OnTexturesChanged(ZQK_ParticleSystemCtrl* self);

  // The body of the "ZQK_ParticleSystemCtrl" record at `version`, its base record included.
  bool Read(VQ_Archive& ar, int32_t version);

  // The system clock's step of the last Update (seconds).
  float Step() const { return speed.step; }

  ZQK_PoolRef pool;  // first, so it goes last
  ZQK_ParticleAppearance appearance;
  MediaSpeedParam speed;  // value x 0.01, value 100
  ZQK_ParticleList particles;
  ZQK_Newborns newborns;  // kept across frames
  ZQK_ParticleSystemMech* mech = nullptr;
  MediaCtrlHolder<ZQK_ParticleSystemCtrl> controls;
  // Set by a system whose EmitParticles only adds particles and changes no older one (nor
  // their order) and whose routines add or remove no particle of the list: Update then writes
  // each surviving particle's quad right after its step, in one pass over the list instead of
  // two, fetching the particles ahead. Births that do not join at the back make it fall back
  // to writing the whole layer after the frame. The quads are the same either way.
  bool quadsWithSteps = false;

 private:
  // The births of a step: EmitParticles, then newborn i of N advanced by i x step / N.
  void AddBirths(float step);
  // Update's Simulate and layer-0 quads for a system with quadsWithSteps.
  void SimulateWritingQuads(float step);
};

// Reads the "ZQK_ParticleSystemCtrl" record head, then its body (every concrete reader's last
// step); writes the whole record, version 5.
bool ReadParticleSystemCtrl(VQ_Archive& ar, ZQK_ParticleSystemCtrl& system);
bool WriteParticleSystemCtrl(VQ_Archive& ar, ZQK_ParticleSystemCtrl& system);

// The names stored for the shape indices of old records ("Particle shape 1" .. "Rain dreop").
const char16_t* ShapeNameForIndex(int index);
