// The particle path: births with their catch-up, the wander and band routines, and its record.
#include "particle_effects/ZQK_ParticlePath.h"

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/paths/DX_SmartPnt.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;
using particle_records::Store;

// Feeds particles into the start of a spline and lets a path tracker carry them to its end.
// EmitParticles turns rate and timeline into births, InitPathParticle stacks the sideways routines
// on each one, and the newborn is then stepped to its place within the frame. AttachMech must run
// first, since it rebuilds the samples. Distances along the path, not seconds, drive the band's
// ramps.
constexpr float kTwoPi = 2.0f * 3.14159265f;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

}  // namespace

ZQK_ParticlePath::ZQK_ParticlePath() {
  speed.SetScale(1.0f, 0.0f);
  speed.SetValue(1, nullptr);
  // A stored 30 gives 1 - 0.3 = 0.7, hence speed factors from 1 to 1.3.
  speedSpread.SetScale(-0.01f, 1.0f);
  waveFrequency.SetScale(0.0004f, 0.0f);
  for (UINTSclaleTo<float>* percent : {&startWidth, &endWidth, &swellInEnd, &swellOutStart})
    percent->SetScale(0.01f, 0.0f);
}

void ZQK_ParticlePath::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  quadsWithSteps = true;  // births only join the back
  render->SetLayerCount(1);
  // Read replaces the control points without rebuilding the samples, so loading has to come before
  // attaching.
  path.RebuildSamples();
}

float ZQK_ParticlePath::GetPrewarmTime() const { return path.totalLength / speed.result; }

void ZQK_ParticlePath::EmitParticles(float step, ZQK_Newborns&) {
  if (path.GetCount() < 2 || !path.points.front()) return;
  const ZQK_Timing* timeline = timing.Current();
  const float value = timeline != nullptr ? timeline->GetValue() : 1.0f;
  const int n = birthRate.Count(value * step, pool->Room());
  const base::Vec3 start = path.points.front()->value;
  for (int i = 0; i < n; ++i) {
    ZQK_ParticleHandle p = NewParticle(*pool, start);
    // When the pool has no particle left, the remaining births of this step are dropped.
    if (!p) return;
    InitPathParticle(*p);
    // Spaces the births evenly instead of in clumps: four births in 0.04 seconds are stepped by 0,
    // 0.01, 0.02 and 0.03.
    p->Step(static_cast<float>(i) * step / static_cast<float>(n));
    particles.push_back(std::move(p));
  }
}

void ZQK_ParticlePath::InitPathParticle(ZQK_Particle& p) {
  if (wanderMode.value != 0) {
    p.values[kLateral] = 1.0f;
    p.Attach<IPR_Perlin>(false, waveFrequency.result, p, kLateral, 1.0f, 0.0f);
  } else {
    // Centred on 0, so particles spread to both sides of the path.
    p.values[kLateral] = Unit() - 0.5f;
    float omega = waveFrequency.result;
    // A coin toss reverses the wave for about half the particles.
    if ((base::Rand() & 1) != 0) omega = -omega;
    const float phase = Unit() * kTwoPi;
    p.Attach<IPR_Harmonic>(true, kLateral, phase, 0.0f, omega, 1.0f);
  }
  // The ramps must not overlap; if the closing point is not beyond the opening one, both end
  // factors fall back to 0.
  const bool band = swellOutStart.value > swellInEnd.value;
  const float s = band ? startWidth.result : 0.0f;
  const float e = band ? endWidth.result : 0.0f;
  const float L = path.totalLength;
  // On a path of length 500 with swell values 20 and 80, the band opens over 0 to 100 and closes
  // over 400 to 500.
  p.Attach<IPR_IncrementM>(false, kLateral, s, 1.0f, 0.0f, swellInEnd.result * L);
  p.Attach<IPR_IncrementM>(false, kLateral, 1.0f, e, swellOutStart.result * L, L);
  // Speed and band width go in as pointers to this system's members, whereas the spread is passed
  // as its current value.
  auto tracker = ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_PathTracker>(
      p.Pool(), p.Pool(), path, &speed, &bandWidth, speedSpread.result);
  appearance.InitParticle(p, std::move(tracker));
}

// ---- record ----

bool ZQK_ParticlePath::Read(VQ_Archive& ar, int32_t) {
  path.points.clear();
  ReadBSplinePntVector(ar, path.points);
  Store(birthRate.rate, ReadU32(ar));
  Store(speed, ReadU32(ar));
  Store(speedSpread, ReadU32(ar));
  bandWidth.value = ReadU32(ar);
  wanderMode.value = ReadI32(ar);
  for (UINTSclaleTo<float>* v :
       {&waveFrequency, &startWidth, &endWidth, &swellInEnd, &swellOutStart})
    Store(*v, ReadU32(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_ParticlePath::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kClassName, kVersion);
  WriteBSplinePntVector(ar, path.points);
  ar->Write(static_cast<uint32_t>(birthRate.rate.value));
  ar->Write(static_cast<uint32_t>(speed.value));
  ar->Write(static_cast<uint32_t>(speedSpread.value));
  ar->Write(static_cast<uint32_t>(bandWidth.value));
  ar->Write(static_cast<int32_t>(wanderMode.value));
  for (const UINTSclaleTo<float>* v :
       {&waveFrequency, &startWidth, &endWidth, &swellInEnd, &swellOutStart})
    ar->Write(static_cast<uint32_t>(v->value));
  return WriteParticleSystemCtrl(ar, *this);
}
