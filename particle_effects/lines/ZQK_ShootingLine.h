// A line that fires shots along its spline path at random intervals. A shot is a head particle
// (in the system's list, drawn in layer 0 with show particles) that travels the path at the
// line's speed, waving sideways, with a tracker and a tail that carry its ribbon trail (layer
// 1) of length TL behind it; the trail tapers from tail to head, and the shot ends once its
// tail has passed the path's end. Every particle of a shot keeps its distance along the path
// in its age and lies on the same wave: offset = amplitude x lateral x cos(distance x w + phase).
//
// Record "ZQK_ShootingLine" v0-2: control points, line appearance, the two interval bounds,
// speed, wave amplitude, TL, W, width envelope, wave frequency, show particles, two floats kept
// for the editor, then the particle-system record (below v2 the appearances exchange).
#pragma once

#include <list>
#include <vector>

#include "host/render/ZQK_PrerenderSurface.h"
#include "particle_effects/lines/LineStrip.h"
#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/paths/PathSampling.h"
#include "scene/paths/SplinePath.h"
#include "scene/paths/ZQK_PathCursor.h"

struct ZQK_Shot {
  ZQK_ParticleHandle tracker;  // P1: at the head's distance, never dies
  ZQK_ParticleHandle tail;     // P2: TL behind the tracker
  float phase = 0.0f;          // radians
};

class ZQK_ShootingLine : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_ShootingLine";
  static constexpr int32_t kRecordVersion = 2;
  static constexpr int kStepsPerSegment = 100;

  ZQK_ShootingLine();
  // Every stored value; no cursor (it is made at attach) and no shots.
  ZQK_ShootingLine(const ZQK_ShootingLine& other);
  ~ZQK_ShootingLine() override;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;
  // Non-continuous timelines: the heads cleared (the shots kept). Continuous: the pre-warm rule
  // over L / speed, the trackers stepped with the heads.
  void Reset() override;
  int DrawsToLightMap() const override;
  // The base's attach, two layers, the line appearance and surface, the path sampled and the
  // shared cursor made.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Heads moved and started (layer 0), shots moved, ended and drawn (layer 1).
  void Update(double time) override;
  // The trails (layer 1), then with show particles the heads (layer 0).
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_ShootingLine(*this); }
  // The shots the timer starts for value x step, each head already stepped by the full step
  // and in the list; nothing is returned (no catch-up step).
  void EmitParticles(float step, ZQK_Newborns& born) override;
  float GetPrewarmTime() const override;

  // How many shots may start: heads + shots stay under the particle cap, and each shot takes
  // three particles of the pool.
  int ShotRoom() const;
  // The distance along the path of sample k (clamped to the samples).
  float SampleDistance(int k) const;

  SplinePath path;
  ZQK_ParticleAppearance lineAppearance;
  ZQK_PrerenderSurface surface;
  ZQK_RndImitter shotTimer;
  UINTSclaleTo<float> shotSpeed;         // path units per second
  MediaParamT<unsigned int> waveAmplitude{0u};
  MediaParamT<unsigned int> trailLength{0u};
  ZQK_LineWidth width;
  UINTSclaleTo<float> waveFrequency;     // x 0.0002: radians per path unit
  MediaParamT<int> showParticles{0};
  ZQK_MediaFloat spare1{0.0f}, spare2{0.0f};
  std::vector<ZQK_PathSample> samples;
  VQ_SafePtr<ZQK_PathCursor> cursor;
  std::list<ZQK_Shot, ZQK_PoolAllocator<ZQK_Shot>> shots;

 private:
  bool CreateShot(ZQK_ParticleHandle& head, float phase);
  void AddShotWave(ZQK_Particle& p, float phase);
  // The strip point of a particle of the shot at distance `age`.
  ZQK_StripPoint ShotPoint(const ZQK_Shot& shot, const base::Vec3& position,
                           const base::Vec3& velocity, float age, float textureLength) const;
  float ShotFraction(const ZQK_Shot& shot, float age) const;
  // The shot's quads (at most `room`); the number written.
  int WriteShot(const ZQK_Shot& shot, DX_V::PCT* quads, int room, float textureLength) const;
};
