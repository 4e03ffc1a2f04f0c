// Falling stars (see VQ_FallingStars.h).
#include "generators/VQ_FallingStars.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "generators/GenCommon.h"
#include "generators/MaskPass.h"
#include "generators/base/VQ_ParticlesObj.h"

namespace {

}  // namespace

VQ_FallingStars::VQ_FallingStars() {
  lifetime.SetScale(0.01f, 0.0f);
  rate.SetScale(2.0f, 0.0f);
  size.SetScale(0.01f, 0.0f);
  driftSpeed.SetScale(8.0f, 0.0f);
  starRate.SetScale(0.02f, 0.0f);
  glowSize.SetScale(0.04f, 1.0f);
}

bool VQ_FallingStars::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FallingStars", kVersion);
  ar->Write(driftSpeed.value);
  ar->Write(starRate.value);
  ar->Write(direction.value);
  ar->Write(starSize.value);
  ar->Write(glowSize.value);
  ar->Write(showTime.value);
  ar->Write(fadeInTime.value);
  ar->Write(fadeOutTime.value);
  return WriteRegionBody(ar);
}

bool VQ_FallingStars::Read(VQ_Archive& ar, int32_t) {
  uint32_t v[8] = {};
  for (uint32_t& x : v) ar->Read(x);
  driftSpeed.SetValue(v[0], nullptr);
  starRate.value = v[1];
  starRate.Recompute();
  direction.value = v[2];
  direction.UpdateVectors();
  starSize.value = v[3];
  glowSize.SetValue(v[4], nullptr);
  showTime.SetValue(v[5], nullptr);
  fadeInTime.SetValue(v[6], nullptr);
  fadeOutTime.SetValue(v[7], nullptr);
  return ReadRegionBody(ar);
}

void VQ_FallingStars::SpawnInstance() { SpawnAdopted(*this); }

int VQ_FallingStars::LibraryEffectId() const { return kMaskEffectId; }

int VQ_FallingStars::DrawsToLightMap() { return PassesReady() ? 1 : 0; }

void VQ_FallingStars::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_ParticleRctRgnGenerator::AttachRenderObject(object);
  CreateRenderTarget();
  stored.clear();
  object->SetLayerCount(4);
}

void VQ_FallingStars::Update(double time, VQ_ParticlesObj* object) {
  VQ_ParticleGenerator::Update(time, object);
  EmitStars(playbackSpeed.total);
  LayOutStars(object);
}

void VQ_FallingStars::EmitStars(double total) {
  EmitTrails(total);
  // The rate comes from the file: k is formed in double and bounded by the list's room, so
  // 2k + 1 neither overflows nor reaches 0.
  const double raw = std::trunc(static_cast<double>(starRate.result) * (total - lastBirth));
  if (!(raw == raw)) return;
  if (raw < 0.0) {
    lastBirth = total;  // the clock ran back
    return;
  }
  const auto room = static_cast<int64_t>(kMaxParticles - std::min(stored.size(), kMaxParticles));
  const int64_t k = static_cast<int64_t>(std::min(raw, static_cast<double>(kMaxParticles)));
  if (k != 0) lastBirth = total;
  int64_t n = static_cast<int64_t>(base::Rand()) % (2 * k + 1);
  if (n > room) {
    NoteListFull();
    n = room;
  }
  const float t1 = showTime.result, t2 = fadeInTime.result, t3 = fadeOutTime.result;
  const float v = driftSpeed.result;
  const base::Vec4& dir = direction.direction;
  const base::Vec3 c0 = region.c0.value, c3 = region.c3.value;
  for (int64_t i = 0; i < n; ++i) {
    const float y = RandUnit() * (c3.y - c0.y) + c0.y;
    const float x = RandUnit() * (c3.x - c0.x) + c0.x;
    VQ_GenParticle star(x, y, 0.0f);
    star.c[kGenOpacity] = 0.0f;
    star.c[kGenAngle] = RandUnit() * 6.2831855f;
    star.AddRule(PAgeConst{t1 + t2 + t3});
    PKinetic motion;
    motion.velocity = {dir.x * v, -dir.y * v, dir.z * v};
    star.AddRule(motion);
    star.AddRule(PFade{kGenOpacity, 0.0f, t2, 1.0f});
    const float sign = (base::Rand() & 1) != 0 ? -1.0f : 1.0f;
    star.AddRule(PSpin{v * 0.002f * sign});
    star.AddRule(PFade{kGenOpacity, t1 + t2, t1 + t2 + t3, -1.0f});
    stored.push_back(star);
  }
}

void VQ_FallingStars::LayOutStars(VQ_ParticlesObj* object) {
  if (object == nullptr || object->LayerCount() < 4) return;
  const int s = static_cast<int>(stored.size()), t = static_cast<int>(active.size());
  object->SetQuadCount(0, s);
  object->SetQuadCount(2, s);
  object->SetQuadCount(1, t);
  object->SetQuadCount(3, t);
  const float value = TimelineValue(*this);
  const float d = static_cast<float>(starSize.value);
  const float glow = glowSize.result;
  const uint32_t inner = GenColorOf(primary), outer = GenColorOf(secondary);
  if (LockLayers(*object, {0, 2})) {
    for (int i = 0; i < s; ++i) {
      const VQ_GenParticle& star = stored[static_cast<size_t>(i)];
      object->WriteRotatedParticle(i, star, d, d, value, inner);
      object->WriteSquareParticle(2, i, star, d * glow, value, outer);
    }
    UnlockLayers(*object, {0, 2});
  }
  if (LockLayers(*object, {1, 3})) {
    const float side = d * size.result;
    for (int i = 0; i < t; ++i) {
      const VQ_GenParticle& trail = active[static_cast<size_t>(i)];
      object->WriteSquareParticle(1, i, trail, side, value, inner);
      object->WriteSquareParticle(3, i, trail, side * glow, value, outer);
    }
    UnlockLayers(*object, {1, 3});
  }
}

void VQ_FallingStars::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawTwoMasks(*this, layer, object, {{0, 0}, {1, 1}}, {{3, 3}, {2, 2}});
}
