// Geometry emitters, the position array and the emission counters.
#include "particles/system/ParticleEmitters.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/util/GeometryUtils.h"

namespace {

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

// Appends a particle at `at`; false when the pool is full.
bool Born(ZQK_ParticlePool& pool, ZQK_Newborns& out, const base::Vec3& at) {
  ZQK_ParticleHandle p = NewParticle(pool, at);
  if (!p) return false;
  out.push_back(std::move(p));
  return true;
}

}  // namespace

// ---- geometry ----

void ZQK_PointImitter::Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) {
  n = pool.Clamp(n);
  for (int i = 0; i < n; ++i) Born(pool, out, position.value);
}

void ZQK_PointImitter::CenterOnScreen() {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const float w = context != nullptr ? context->sceneWidth : 0.0f;
  const float h = context != nullptr ? context->sceneHeight : 0.0f;
  position.SetValue(base::Vec3{w * 0.5f, h * 0.5f, 0.0f});
}

void ZQK_CircleImitter::Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) {
  n = pool.Clamp(n);
  for (int i = 0; i < n; ++i) {
    const float length = Unit() * diameter / 2.0f;
    base::Vec3 offset;
    RandomDirection2D(offset, length, 0.0f, 360.0f);
    Born(pool, out, position.value + offset);
  }
}

void ZQK_SectorImitter::Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) {
  n = pool.Clamp(n);
  const float direction = static_cast<float>(sector.value);
  const float spread = static_cast<float>(sector.spread.value);
  for (int i = 0; i < n; ++i) {
    const float length = Unit() * static_cast<float>(radius.value);
    base::Vec3 offset;
    RandomDirection2D(offset, length, direction - spread / 2.0f, direction + spread / 2.0f);
    Born(pool, out, position.value + offset);
  }
}

void ZQK_RectImitter::Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) {
  n = pool.Clamp(n);
  const base::Vec3 c0 = area.c0.value, c3 = area.c3.value;
  for (int i = 0; i < n; ++i) {
    const float y = c0.y + Unit() * (c3.y - c0.y);
    const float x = c0.x + Unit() * (c3.x - c0.x);
    Born(pool, out, base::Vec3{x, y, 0.0f});
  }
}

// ---- position array ----

IPR_ArrayPtclDeath::~IPR_ArrayPtclDeath() {
  if (emitter == nullptr || dead != 0) return;
  if (slot >= 0 && slot < static_cast<int>(emitter->slots.size()) &&
      emitter->slots[static_cast<size_t>(slot)].routine == this) {
    emitter->slots[static_cast<size_t>(slot)].routine = nullptr;
    emitter->freeSlots.push_back(slot);
  }
}

ZQK_PosArrImitter::ZQK_PosArrImitter(const ZQK_PosArrImitter& other) : ZQK_ImetterGeom(other) {
  std::vector<base::Vec3> points;
  points.reserve(other.slots.size());
  for (const Slot& s : other.slots) points.push_back(s.point);
  SetPoints(points);
}

ZQK_PosArrImitter::~ZQK_PosArrImitter() { DetachAll(); }

void ZQK_PosArrImitter::DetachAll() {
  for (Slot& s : slots) {
    if (s.routine != nullptr) s.routine->emitter = nullptr;
    s.routine = nullptr;
  }
}

void ZQK_PosArrImitter::SetPoints(const std::vector<base::Vec3>& points) {
  DetachAll();
  slots.clear();
  freeSlots.clear();
  slots.reserve(points.size());
  freeSlots.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    slots.push_back(Slot{points[i], nullptr});
    freeSlots.push_back(static_cast<int>(i));
  }
}

void ZQK_PosArrImitter::Emit(ZQK_ParticlePool& pool, ZQK_Newborns& out, int n) {
  n = pool.Clamp(n);
  for (int i = 0; i < n && !freeSlots.empty(); ++i) {
    const int c = base::Rand() % static_cast<int>(freeSlots.size());
    const int slot = freeSlots[static_cast<size_t>(c)];
    if (!Born(pool, out, slots[static_cast<size_t>(slot)].point)) return;
    ZQK_Particle& p = *out.back();
    slots[static_cast<size_t>(slot)].routine = p.Attach<IPR_ArrayPtclDeath>(false, slot, this);
    freeSlots.erase(freeSlots.begin() + c);
  }
}

void ZQK_PosArrImitter::Read(VQ_Archive& ar) {
  const uint32_t count = ar->ReadCount(12, "position count");
  std::vector<base::Vec3> points(count);
  for (base::Vec3& p : points) {
    ar->Read(p.x);
    ar->Read(p.y);
    ar->Read(p.z);
  }
  SetPoints(points);
}

void ZQK_PosArrImitter::Write(VQ_Archive& ar) const {
  ar->Write(static_cast<int32_t>(slots.size()));
  for (const Slot& s : slots) {
    ar->Write(s.point.x);
    ar->Write(s.point.y);
    ar->Write(s.point.z);
  }
}

// ---- counters ----

ZQK_EvenImitter::ZQK_EvenImitter() {
  rate.SetScale(0.2f, 0.0f);
  rate.Assign(100);
  rate.Recompute();
}

int ZQK_EvenImitter::Count(float step, int room) {
  const float r = rate.result;
  if (!(r > 0.0f)) return 0;
  accumulator += step;
  const float births = accumulator * r;
  if (!(births < static_cast<float>(room))) {
    accumulator = 0.0f;  // what does not fit is dropped
    return std::isnan(births) ? 0 : room;
  }
  const int n = static_cast<int>(births);
  accumulator -= static_cast<float>(n) / r;
  return n;
}

int ZQK_RndImitter::Count(float step, int room) {
  elapsed += step;
  float lo = minimum.value, hi = maximum.value;
  if (!(std::isfinite(lo) && std::isfinite(hi) && lo >= 0.0f && hi >= 0.0f)) lo = hi = 0.0f;
  int count = 0;
  while (next < elapsed) {
    if (lo == 0.0f && hi == 0.0f) return std::min(count + 1, std::max(room, 0));
    if (count >= room) {
      next = elapsed;
      break;
    }
    const double before = next;
    next += lo + Unit() * (hi - lo);
    ++count;
    if (!(next > before)) {
      next = elapsed;
      break;
    }
  }
  return count;
}
