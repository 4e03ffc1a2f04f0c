// The base of every sprite particle generator: the generator clock (the playback speed's), the
// common emission settings and two particle lists, the stored particles (positions kept in the
// scene file, or sources a subclass moves) and the active particles (emitted trails and the
// subclasses' own). Every frame the base update steps both lists through their rules; a
// subclass then spawns and lays out its particles in its render object's layers.
//
// Record "VQ_ParticleGenerator", version 3: the stored particles (from version 2), lifetime,
// rate, size, speed (uint32 each) and the emit switch (int32) (from version 3; older records
// mean 20 s, 30 per second, 0, 0 and off), then the "VQ_ABObj_Constructor" record.
//
// The clock totals and the time of the last trail emission are doubles, so a generator moves
// after weeks of uptime as it did at start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generators/base/VQ_GenParticle.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/TimeParams.h"

class VQ_2D_Light;
class VQ_ParticlesObj;

class VQ_ParticleGenerator : public VQ_ABObj_Constructor {
 public:
  static constexpr int32_t kVersion = 3;
  // No particle list grows past this many particles; the surplus is dropped (logged once).
  static constexpr size_t kMaxParticles = 100000;

  VQ_ParticleGenerator();
  // Copies every setting, the clock, both lists (rules included; drifting rules re-pointed at
  // this object's settings block) and the time of the last emission.
  VQ_ParticleGenerator(const VQ_ParticleGenerator& other);
  ~VQ_ParticleGenerator() override = default;

  // Draws the particles through the layer.
  virtual void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) = 0;
  // The base step: the clock advanced to `time` (a slide time running back restarts it; the
  // step is capped at 0.2 s, then scaled by the playback speed), both lists stepped.
  virtual void Update(double time, VQ_ParticlesObj* object);
  // Called by the render object's constructor: textures, effect, target and layer sizes.
  virtual void AttachRenderObject(VQ_ParticlesObj* object) = 0;
  virtual bool HitTest(float /*x*/, float /*y*/) { return false; }
  virtual int DrawsToLightMap() { return 0; }
  // Gives a new trail particle its rules: the source's opacity, an age limit of `lifetime`, a
  // fade of the opacity by -1 over that life and a random start velocity up to `speed`.
  virtual void InitParticle(VQ_GenParticle& fresh, const VQ_GenParticle& source);
  virtual VQ_ParticleGenerator* Clone() const = 0;

  // A VQ_ParticlesObj around a clone.
  ZQK_RenderObj* CreateRenderObject() override;
  bool Write(VQ_Archive& ar) override;
  // The body of the "VQ_ParticleGenerator" record at `version`, its base record included.
  bool Read(VQ_Archive& ar, int32_t version);

  // Emits trail particles from every stored particle, spread evenly from its previous to its
  // current position: trunc(rate x (time - last emission)) each. `time` is the caller's clock.
  void EmitTrails(double time);
  // The object for log lines: its class and its name ("VQ_Bling \"stars\"").
  std::string Describe() const;
  // Appends to the active list unless it is full (then the particle is dropped, logged once);
  // false when dropped.
  bool AppendActive(const VQ_GenParticle& particle);

  UINTSclaleTo<float> lifetime;  // seconds
  PerSecondCounter rate;         // trail particles per second per stored particle
  UINTSclaleTo<float> size;
  UINTSclaleTo<float> speed;
  MediaParamT<int> emit;
  MediaSpeedParam playbackSpeed;  // value 50 x 0.02: factor 1; its words are the clock
  std::vector<VQ_GenParticle> stored;
  std::vector<VQ_GenParticle> active;
  double lastEmission = 0;  // clock time of the last trail emission
  // The block drifting rules read; a subclass that makes them points it at its own members.
  PBrownianSettings brownian;

 protected:
  // Logs once per object that a list reached kMaxParticles.
  void NoteListFull();

 private:
  bool fullLogged_ = false;
};
