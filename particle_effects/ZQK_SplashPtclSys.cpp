// Splashes and sprays: emission, the set-up of each particle, the records.
#include "particle_effects/ZQK_SplashPtclSys.h"

#include <algorithm>

#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/BurstEmission.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

// ---- splash ----

void ZQK_SplashPtclSys::Reset() {
  // The counter is zeroed together with the particles because EmitParticles hands it to
  // BurstBirths as the progress of the current burst.
  particles.clear();
  emitted = 0;
}

void ZQK_SplashPtclSys::AttachMech(ZQK_ParticleSystemMech* render) {
  particle_effects::AttachWithOneLayer(*this, render);
  // With keepId set, the emitters keep the placement they already have. Otherwise the lines below
  // overwrite both of them, whatever they held.
  if (keepId) return;
  // Without a render context the size is 0, so the rectangle and the sector both collapse to the
  // origin.
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const float w = context != nullptr ? context->sceneWidth : 0.0f;
  const float h = context != nullptr ? context->sceneHeight : 0.0f;
  const base::Vec3 centre{w * 0.5f, h * 0.5f, 0.0f};
  area.area.SetFromSize(w, h, centre);
  sector.position.SetValue(centre);
  // The clamp comes before the cast because converting a negative float to unsigned is undefined.
  // The fraction is cut: a width of 1365 gives 682.5 and a radius of 682.
  sector.radius.Assign(static_cast<unsigned int>(std::max(w * 0.5f, 0.0f)));
  sector.sector.spread.Assign(90);
}

void ZQK_SplashPtclSys::EmitParticles(float, ZQK_Newborns& born) {
  // The step goes unused here: the births follow from count, the timeline and the emitted counter,
  // not from the frame's length.
  EmitBatch(particle_effects::BurstBirths(*this, count.value, emitted, *pool), born);
}

void ZQK_SplashPtclSys::EmitBatch(int n, ZQK_Newborns& born) {
  // `born` may already hold particles from earlier calls. Its size is taken before the emitter
  // appends, so that only the new ones are set up below.
  const size_t first = born.size();
  if (emitterChoice.value != 0) {
    sector.Emit(*pool, born, n);
  } else {
    area.Emit(*pool, born, n);
  }
  particle_effects::SetUpNewborns<ZQK_SplashPtclSys>(*this, &ZQK_SplashPtclSys::InitParticle,
                                                     born, first);
}

void ZQK_SplashPtclSys::InitParticle(ZQK_Particle& p) {
  appearance.InitParticle(p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(
                                 p.Pool(), lifetime.result));
  p.Attach<IPR_Kinematic>(false);
  // A speed of 0 leaves the velocity zero whatever direction is drawn, so the particle is not sent
  // off from its birth point.
  p.velocity = direction.RandomDirection() * speed.result;
}

void ZQK_SplashPtclSys::ReadOldFades(VQ_Archive& ar) {
  // The spare value is read and dropped to bring the archive to the fade times.
  ReadI32(ar);
  const uint64_t fadeIn = ReadU32(ar), hold = ReadU32(ar), fadeOut = ReadU32(ar);
  const int32_t target = ReadI32(ar);
  // The sum in 64 bits (three times 2^32 does not wrap to a small lifetime), held to what the
  // lifetime stores; a sum of 0 has no envelope to speak of and keeps the appearance's.
  const uint64_t sum = fadeIn + hold + fadeOut;
  lifetime.SetValue(static_cast<unsigned int>(std::min<uint64_t>(sum, 0xFFFFFFFFu)));
  if (sum != 0) {
    // Both are whole percentages of the lifetime, rounded down. Times of 50, 100 and 50 give a sum
    // of 200, a rise end of 25 and a fall start of 75.
    const auto a = static_cast<unsigned int>(100 * fadeIn / sum);
    const auto b = static_cast<unsigned int>(100 * (fadeIn + hold) / sum);
    ZQK_TaperParams& faded = target == 0 ? appearance.opacityEnvelope : appearance.sizeEnvelope;
    ZQK_TaperParams& whole = target == 0 ? appearance.sizeEnvelope : appearance.opacityEnvelope;
    // Only one envelope carries the old fades: opacity for target 0, size for any other. This one
    // gets the full span from 0 to 100.
    whole.riseEnd.SetValue(0);
    whole.fallStart.SetValue(100);
    faded.riseEnd.SetValue(a);
    faded.fallStart.SetValue(b);
  }
  // These are set even when the sum is 0, since the old layout stores neither a direction nor a
  // speed.
  direction.spread.SetValue(360);
  speed.SetValue(0);
}

bool ZQK_SplashPtclSys::Read(VQ_Archive& ar, int32_t version) {
  // The order of the reads has to mirror WriteSplashPtclSys field by field, as nothing in the body
  // marks where a field begins.
  ReadMediaQuad(ar, area.area);
  base::Vec3 at{};
  ar->Read(at.x);
  ar->Read(at.y);
  ar->Read(at.z);
  sector.position.Assign(at);
  sector.radius.Assign(ReadU32(ar));
  sector.sector.Assign(ReadU32(ar));
  sector.sector.UpdateVectors();
  sector.sector.spread.Assign(ReadU32(ar));
  emitterChoice.Assign(ReadI32(ar));
  count.Assign(ReadU32(ar));
  if (version >= 2) {
    lifetime.SetValue(ReadU32(ar));
    direction.Assign(ReadU32(ar));
    direction.UpdateVectors();
    direction.spread.Assign(ReadU32(ar));
    speed.SetValue(ReadU32(ar));
  } else {
    appearance.sizeVariation.SetValue(ReadU32(ar));
    ReadOldFades(ar);
  }
  // Both layouts end at the system's record, so the tail is shared.
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_SplashPtclSys::Write(VQ_Archive& ar) { return WriteSplashPtclSys(ar, *this); }

bool WriteSplashPtclSys(VQ_Archive& ar, ZQK_SplashPtclSys& system) {
  // The current version is written even for a system loaded from an old record, so saving moves it
  // to the new layout.
  ar->WriteRecordHead(ZQK_SplashPtclSys::kName, ZQK_SplashPtclSys::kRecordVersion);
  WriteMediaQuad(ar, system.area.area);
  const base::Vec3 at = system.sector.position.value;
  ar->Write(at.x);
  ar->Write(at.y);
  ar->Write(at.z);
  ar->Write(static_cast<uint32_t>(system.sector.radius.value));
  ar->Write(static_cast<uint32_t>(system.sector.sector.value));
  ar->Write(static_cast<uint32_t>(system.sector.sector.spread.value));
  ar->Write(static_cast<int32_t>(system.emitterChoice.value));
  ar->Write(static_cast<uint32_t>(system.count.value));
  ar->Write(static_cast<uint32_t>(system.lifetime.value));
  ar->Write(static_cast<uint32_t>(system.direction.value));
  ar->Write(static_cast<uint32_t>(system.direction.spread.value));
  ar->Write(static_cast<uint32_t>(system.speed.value));
  return WriteParticleSystemCtrl(ar, system);
}

// ---- spray ----

void ZQK_SprayPtclSys::EmitParticles(float step, ZQK_Newborns& born) {
  // The timeline's value scales the elapsed time: at 0.5 a step of 0.04 counts as 0.02. The pool's
  // room goes along as the limit. Unlike the burst, this path leaves `emitted` alone.
  EmitBatch(rate.Count(particle_effects::TimelineValue(*this) * step, pool->Room()), born);
}

bool ZQK_SprayPtclSys::Read(VQ_Archive& ar, int32_t version) {
  rate.rate.SetValue(ReadU32(ar));
  if (version != 1) {
    zqk_string name;
    int32_t splashVersion = 0;
    ar->ReadRecordHead(name, splashVersion);
    // The nested head brings the splash's own version, independent of the spray's, so an old
    // splash layout inside a newer spray still loads. The qualified name matters: a plain Read
    // would call this method again.
    return ZQK_SplashPtclSys::Read(ar, splashVersion);
  }
  // Version 1 has no sector, emitter choice or count, so those members keep the values they had.
  ReadMediaQuad(ar, area.area);
  appearance.sizeVariation.SetValue(ReadU32(ar));
  ReadOldFades(ar);
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_SprayPtclSys::ReadEmbedded(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  return ZQK_SprayPtclSys::Read(ar, version);
}

bool ZQK_SprayPtclSys::Write(VQ_Archive& ar) { return WriteSprayPtclSys(ar, *this); }

bool WriteSprayPtclSys(VQ_Archive& ar, ZQK_SprayPtclSys& system) {
  ar->WriteRecordHead(ZQK_SprayPtclSys::kName, ZQK_SprayPtclSys::kRecordVersion);
  ar->Write(static_cast<uint32_t>(system.rate.rate.value));
  // This writes a complete splash record, head included, which is why Read expects a second head
  // after the rate.
  return WriteSplashPtclSys(ar, system);
}
