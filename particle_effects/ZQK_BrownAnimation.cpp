// The Brownian animation: the wanderers' steering, their creation and the record.
#include "particle_effects/ZQK_BrownAnimation.h"

#include <algorithm>
#include <climits>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"
#include "scene/util/GeometryUtils.h"

namespace {

using particle_records::ReadU32;
using particle_records::Store;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

// A heading of 75 to 100 units per second (the speed drawn first).
base::Vec3 RandomHeading() {
  const float speed = Unit() * 25.0f + 75.0f;
  base::Vec3 v;
  RandomDirection2D(v, speed, 0.0f, 360.0f);
  return v;
}

}  // namespace

// ---- steering ----

IPR_Brownian::IPR_Brownian(const MediaQuad* area_quad, const UINTSclaleTo<float>* travel,
                           const UINTSclaleTo<float>* frequency,
                           const UINTSclaleTo<float>* steering)
    : area(area_quad),
      travelScale(travel),
      headingFrequency(frequency),
      steeringTime(steering),
      velocity(RandomHeading()) {
  headingTimer = DrawHeadingTimer();
}

float IPR_Brownian::DrawHeadingTimer() const {
  const float f = headingFrequency->result;
  return Unit() * (1.5f / f - 0.5f / f) + 0.5f / f;
}

bool IPR_Brownian::Step(float dt, ZQK_Particle& p) {
  const base::Vec3 lo = area->c0.value, hi = area->c3.value;
  const float Ts = steeringTime->result;
  const bool outside = p.position.y > hi.y || p.position.y < lo.y || p.position.x < lo.x ||
                       p.position.x > hi.x;
  if (outside) {
    const bool still = acceleration.x == 0.0f && acceleration.y == 0.0f && acceleration.z == 0.0f;
    if (wasInside || still) {
      const base::Vec3 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0f};
      const base::Vec3 home = base::Vec3Normalize(centre - p.position);
      acceleration = (home * ZQK_BrownAnimation::kReturnSpeed - velocity) * (1.0f / Ts);
      steeringLeft = Ts;
    }
    wasInside = false;
  } else {
    wasInside = true;
  }
  headingTimer -= dt;
  if (headingTimer < 0.0f) {
    headingTimer = DrawHeadingTimer();
    if (wasInside) {
      const base::Vec3 target = RandomHeading();
      acceleration = (target - velocity) * (1.0f / Ts);
      steeringLeft = Ts;
    }
  }
  steeringLeft -= dt;
  if (steeringLeft < 0.0f) {
    acceleration = {};
    steeringLeft = 0.0f;
  }
  p.position += (velocity * dt + acceleration * (dt * dt / 2.0f)) * travelScale->result;
  velocity += acceleration * dt;
  return true;
}

// ---- the animation ----

ZQK_BrownAnimation::ZQK_BrownAnimation() {
  travelScale.SetScale(0.04f, 0.0f);
  headingFrequency.SetScale(0.02f, 0.1f);
  steeringTime.SetScale(0.02f, 0.02f);
  clock.SetScale(0.01f, 0.0f);
  clock.SetValue(100, nullptr);
}

void ZQK_BrownAnimation::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(1);
  if (!keepId) {
    const ZQK_RenderContext* context = CurrentRenderContextSlot();
    const float w = context != nullptr ? context->sceneWidth : 0.0f;
    const float h = context != nullptr ? context->sceneHeight : 0.0f;
    area.area.SetFromSize(w, h, base::Vec3{w / 2, h / 2, 0});
  }
  Populate();
}

void ZQK_BrownAnimation::Populate() {
  const size_t wanted = count.value;
  if (particles.size() >= wanted) {
    particles.resize(wanted);
    return;
  }
  const size_t missing = std::min<size_t>(wanted - particles.size(), INT_MAX);
  // The wanderers get no colour routine; drawn with their own colour (the fireflies) they take
  // the system's first, as the plain quads do, instead of the black of a new particle.
  const std::vector<COLORREF>& colours = appearance.colors.colors.value;
  const COLORREF colour = colours.empty() ? 0x00FFFFFFu : colours.front();
  newborns.clear();
  area.Emit(*pool, newborns, static_cast<int>(missing));
  for (ZQK_ParticleHandle& p : newborns) {
    if (!p) continue;
    p->color = colour;
    p->Attach<IPR_Brownian>(false, &area.area, &travelScale, &headingFrequency, &steeringTime);
    particles.push_back(std::move(p));
  }
  newborns.clear();
}

float ZQK_BrownAnimation::Advance(double time) {
  appearance.Tick(time);
  clock.AdvanceClock(time);
  StepParticles(particles, clock.step);
  return clock.step;
}

void ZQK_BrownAnimation::Update(double time) {
  Advance(time);
  WriteSimpleQuads(static_cast<float>(appearance.size.value) * 0.01f, particles);
}

// ---- record ----

bool ZQK_BrownAnimation::Read(VQ_Archive& ar, int32_t) {
  count.value = ReadU32(ar);
  Store(travelScale, ReadU32(ar));
  Store(headingFrequency, ReadU32(ar));
  Store(steeringTime, ReadU32(ar));
  ReadMediaQuad(ar, area.area);
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_BrownAnimation::WriteAnimation(VQ_Archive& ar) {
  ar->WriteRecordHead(kClassName, kVersion);
  ar->Write(static_cast<uint32_t>(count.value));
  ar->Write(static_cast<uint32_t>(travelScale.value));
  ar->Write(static_cast<uint32_t>(headingFrequency.value));
  ar->Write(static_cast<uint32_t>(steeringTime.value));
  WriteMediaQuad(ar, area.area);
  return WriteParticleSystemCtrl(ar, *this);
}

bool ZQK_BrownAnimation::Write(VQ_Archive& ar) { return WriteAnimation(ar); }
