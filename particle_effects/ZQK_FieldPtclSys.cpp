// The particle field: refills over its position array, random ages at reset, and its record.
#include "particle_effects/ZQK_FieldPtclSys.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"

namespace {

using particle_records::ReadU32;
using particle_records::Store;

}  // namespace

// Keeps the number of live particles at a target derived from the size of the position array.
// Reset and EmitParticles both take the shortfall from WantedNewborns and hand it to Fill, which
// draws slots, sets the particles up and moves them into the list; they differ in the age function
// they pass. Read and Write share one field order.
ZQK_FieldPtclSys::ZQK_FieldPtclSys() {
  density.SetScale(0.01f, 0.0f);
  speed.SetScale(1.0f, 0.0f);
}

void ZQK_FieldPtclSys::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  quadsWithSteps = true;  // births only join the back
  render->SetLayerCount(1);
}

int ZQK_FieldPtclSys::WantedNewborns() const {
  // With 250 positions, density 0.5 and 120 live particles this is 125 - 120 = 5.
  const double wanted = std::trunc(static_cast<double>(positions.slots.size()) *
                                   static_cast<double>(density.result)) -
                        static_cast<double>(particles.size());
  const double room = static_cast<double>(positions.freeSlots.size());
  // Also covers a surplus, for instance after the density was lowered: nothing is removed here,
  // the extra particles just are not replaced. A NaN ends here too.
  if (!(wanted > 0.0)) return 0;
  return static_cast<int>(std::min(wanted, room));
}

template <class Age>
void ZQK_FieldPtclSys::Fill(ZQK_Newborns& scratch, int n, Age&& age) {
  if (n <= 0) return;
  const size_t first = scratch.size();
  positions.Emit(*pool, scratch, n);
  for (size_t i = first; i < scratch.size(); ++i) {
    // An entry may be empty, so it is skipped before being dereferenced.
    if (!scratch[i]) continue;
    InitFieldParticle(*scratch[i], age());
    particles.push_back(std::move(scratch[i]));
  }
  // Drops the moved-from handles, so the caller does not see them as newborns.
  scratch.resize(first);
}

void ZQK_FieldPtclSys::Reset() {
  // Clearing comes first so that WantedNewborns counts no live particles.
  particles.clear();
  if (timing.TypeIndex() != 0) return;
  const float life = lifetime.result;
  newborns.clear();
  Fill(newborns, WantedNewborns(), [life] { return static_cast<float>(base::Rand()) / 32767.0f * life; });
}

void ZQK_FieldPtclSys::EmitParticles(float, ZQK_Newborns& born) {
  Fill(born, WantedNewborns(), [] { return 0.0f; });
}

void ZQK_FieldPtclSys::InitFieldParticle(ZQK_Particle& p, float age) {
  appearance.InitParticle(p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(
                                 p.Pool(), lifetime.result));
  // With a lifetime of 4 seconds, a starting age of 2 leaves the particle 2 seconds to live.
  p.values[0] = age;
  p.Attach<IPR_Kinematic>(false);
  p.velocity = direction.RandomDirection() * speed.result;
}

// ---- record ----

bool ZQK_FieldPtclSys::Read(VQ_Archive& ar, int32_t) {
  Store(lifetime, ReadU32(ar));
  Store(density, ReadU32(ar));
  positions.Read(ar);
  direction.value = ReadU32(ar);
  direction.UpdateVectors();
  direction.spread.value = ReadU32(ar);
  Store(speed, ReadU32(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_FieldPtclSys::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kClassName, kVersion);
  ar->Write(static_cast<uint32_t>(lifetime.value));
  ar->Write(static_cast<uint32_t>(density.value));
  positions.Write(ar);
  ar->Write(static_cast<uint32_t>(direction.value));
  ar->Write(static_cast<uint32_t>(direction.spread.value));
  ar->Write(static_cast<uint32_t>(speed.value));
  return WriteParticleSystemCtrl(ar, *this);
}
