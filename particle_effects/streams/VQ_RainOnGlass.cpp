// The rain on glass: drops, their routines, the merge and the record.
#include "particle_effects/streams/VQ_RainOnGlass.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "particle_effects/streams/StreamCommon.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"

using particle_records::ReadU32;

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

VQ_RainOnGlass::VQ_RainOnGlass() = default;

VQ_RainOnGlass::~VQ_RainOnGlass() {
  newborns.clear();
  particles.clear();
}

// The y component is negated because screen y grows downward: at 270 degrees the sine is -1, which
// gives (0, 1, 0).
base::Vec3 VQ_RainOnGlass::RunDirection() const {
  return base::Vec3{direction.direction.x, -direction.direction.y, 0.0f};
}

void VQ_RainOnGlass::AttachMech(ZQK_ParticleSystemMech* render) {
  appearance.flags |= ZQK_ParticleAppearance::kRawSize | ZQK_ParticleAppearance::kRawOpacity;
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(1);
  // The area has to be laid out before the crossing condition below is built from it, or a newly
  // placed rain would be tested against its earlier corners.
  if (!keepId) streams::FitToScene(emitter.geometry.area, 1.0f);
  auto made =
      ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_RainInteractionRoutine>(pool.Get());
  auto* routine = static_cast<IPR_RainInteractionRoutine*>(made.Get());
  routine->SetCondition(new PRC_CrossQuad(emitter.geometry.area, pool.Get()));
  routine->SetAction(new PRA_Die());
  interaction = std::move(made);
}

void VQ_RainOnGlass::EmitParticles(float step, ZQK_Newborns& born) {
  static PRA_RainMerge merge;  // stateless: shared by every rain on every thread
  // Existing drops are stepped and merged before new ones are emitted, so a drop born in this call
  // is first moved and tested for overlap later.
  StepParticles(particles, step);
  CollideParticles(particles, 0.9f * static_cast<float>(appearance.size.value), merge);
  // The new drops pass through `born` only while they are set up: none is handed back.
  const size_t first = born.size();
  // Entries already in `born` belong to the caller, so only those from `first` on are set up and
  // removed again. The list holds its own handle to each drop by the time `born` is cut back.
  emitter.Emit(*pool, born, step);
  const ParticleCallback<VQ_RainOnGlass> setup{&VQ_RainOnGlass::InitDrop};
  for (size_t i = first; i < born.size(); ++i) {
    setup.Invoke(*this, born[i]);
    particles.push_back(born[i]);
  }
  born.resize(first);
}

void VQ_RainOnGlass::InitDrop(ZQK_Particle& p) {
  const int kind = base::Rand() % 4;
  const base::Vec3 d = RunDirection();
  // The landing routine reads values[1] in its constructor, so the distance it pulls the drop back
  // uses the size sample from before the landed size is drawn below. Moving that draw above this
  // line would shorten the slide of landed drops.
  p.Attach<IPR_RainFall>(false, p, d * static_cast<float>(appearance.size.value));
  p.Attach<IPR_RainDynamic>(false, d * fall.result);
  p.Attach<IPR_Kinematic>(false);
  p.Attach<IPR_Color>(true, &appearance.colors, streams::Unit());
  p.AddRoutine(interaction, false);
  float angle = static_cast<float>(appearance.baseAngle.value);
  if (kind == 0) {
    p.flags |= rain::kRunning;
  } else {
    p.values[1] = streams::Unit() * 0.3f + 0.5f;
    const int64_t spread = appearance.angleSpread.value;
    // Draws a whole number of degrees from -spread to +spread: a spread of 15 gives k from 0 to 30
    // and a turn from -15 to 15. A spread of 0 leaves a divisor of 1.
    const int64_t k = base::Rand() % (2 * spread + 1);
    angle += static_cast<float>(k - spread);
  }
  p.cellSize = {0.5f, 0.5f};
  // Bit 0 of the kind picks the column and bit 1 the row, so kind 0 has the cell at (0, 0), the
  // one a resting drop is switched to when a merge sets it running.
  p.cellOffset = {(kind & 1) != 0 ? 0.5f : 0.0f, (kind & 2) != 0 ? 0.5f : 0.0f};
  p.matrix = base::MatrixRotationZ(angle * kPi / 180.0f);
}

// ---- routines ----

IPR_RainFall::IPR_RainFall(ZQK_Particle& p, const base::Vec3& g) : target(p.position) {
  p.flags |= rain::kLanding;
  p.values[2] = 0.0f;
  p.position -= g * (10.0f * p.values[1]);
}

bool IPR_RainFall::Step(float step, ZQK_Particle& p) {
  // Once landed, remaining stays 0 and later steps end here too, restoring full opacity each time.
  // A merging drop is left out because its fade is then driven by IPR_RainMerge.
  if (step >= remaining) {
    remaining = 0.0f;
    p.flags &= ~rain::kLanding;
    if ((p.flags & rain::kMerging) == 0) p.values[2] = 1.0f;
    return true;
  }
  // Scales the gap that is left, which gives an even speed: with 0.15 s left a step of 0.05 keeps
  // 2/3 of the gap, and the next one keeps half of that.
  const float u = 1.0f - step / remaining;
  remaining -= step;
  p.position = target - (target - p.position) * u;
  p.values[2] = 1.0f - (1.0f - p.values[2]) * u;
  return true;
}

IPR_RainDynamic::IPR_RainDynamic(const base::Vec3& fall_vector) : f(fall_vector) { Draw(); }

void IPR_RainDynamic::Draw() {
  // The drag factor falls between 1 and 20 and holds for 0.1 to 1 second, so the speed of a
  // running drop keeps changing.
  k = streams::Unit() * 19.0f + 1.0f;
  interval = streams::Unit() * 0.9f + 0.1f;
}

bool IPR_RainDynamic::Step(float step, ZQK_Particle& p) {
  if ((p.flags & (rain::kMerging | rain::kLanding)) != 0 || (p.flags & rain::kRunning) == 0)
    return true;
  const float s = p.values[1];
  if (s > 1.0f) {
    p.constantForce = f;
  } else if (base::Vec3Dot(p.velocity, f) >= 0.0f) {
    // The force reaches zero at a speed of |f| s^3 / k, so small drops run much slower: with |f| =
    // 100 and k = 10 that is 10 at size 1 but 3.43 at size 0.7.
    p.constantForce = f - p.velocity * (k / (s * s * s));
  } else {
    p.constantForce = base::Vec3{};
    p.velocity = base::Vec3{};
  }
  // Speed times step is the distance run, so a drop loses 0.001 of size per pixel and shrinks from
  // 1 to 0.7 over about 300 pixels.
  if (s > 0.7f) p.values[1] -= base::Vec3Length(p.velocity) * step * 0.001f;
  if (timer > interval) {
    Draw();
    timer = 0.0f;
  } else {
    timer += step;
  }
  return true;
}

bool IPR_RainInteractionRoutine::Step(float step, ZQK_Particle& p) {
  // A landing drop starts back from its target and may still be outside the area, where the test
  // would kill it before it arrived.
  if ((p.flags & rain::kLanding) != 0) return true;
  return IPR_InteractionRoutine::Step(step, p);
}

bool IPR_RainMerge::Step(float step, ZQK_Particle& a) {
  ZQK_Particle& b = *into;
  if (step > remaining || !(remaining > 0.0f)) {
    const float sa = a.values[1], sb = b.values[1];
    // Volumes add, not sizes: two drops of size 1 give 1.26, and a further one of size 1 would
    // give 1.44, which is cut to 1.3.
    b.values[1] = std::min(std::cbrt(sa * sa * sa + sb * sb * sb), rain::kMaxMergedSize);
    if ((b.flags & rain::kRunning) == 0) {
      b.flags |= rain::kRunning;
      b.cellOffset = {};
      b.matrix = base::Matrix::Identity();
    }
    return false;
  }
  const float u = 1.0f - step / remaining;
  remaining -= step;
  a.values[2] *= u;
  // Measured from the current position of b, so the drop follows even when b is running.
  a.position = b.position - (b.position - a.position) * u;
  return true;
}

bool PRA_RainMerge::Perform(ZQK_Particle& a, ZQK_ParticleHandle& b) {
  constexpr int32_t kBusy = rain::kMerging | rain::kLanding;
  if ((a.flags & kBusy) != 0) return false;
  if (!b || (b->flags & kBusy) != 0) return true;
  a.Attach<IPR_RainMerge>(false, b, rain::kMergeTime);
  a.flags |= rain::kMerging;
  // The kinematic routine stays attached, so any velocity or force left here would add to the
  // slide. The merging flag keeps IPR_RainDynamic from setting the force again.
  a.velocity = a.constantForce = base::Vec3{};
  return false;
}

// ---- record ----

bool VQ_RainOnGlass::Read(VQ_Archive& ar, int32_t) {
  emitter.counter.rate.SetValue(ReadU32(ar));
  ReadMediaQuad(ar, emitter.geometry.area);
  fall.SetValue(ReadU32(ar));
  direction.Assign(ReadU32(ar));
  // RunDirection reads the vector, not the stored angle, so it has to be refreshed after the
  // assignment.
  direction.UpdateVectors();
  return ReadParticleSystemCtrl(ar, *this);
}

bool VQ_RainOnGlass::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<uint32_t>(emitter.counter.rate.value));
  WriteMediaQuad(ar, emitter.geometry.area);
  ar->Write(static_cast<uint32_t>(fall.value));
  ar->Write(static_cast<uint32_t>(direction.value));
  return WriteParticleSystemCtrl(ar, *this);
}
