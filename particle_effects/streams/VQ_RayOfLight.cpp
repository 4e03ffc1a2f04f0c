// The ray system: its rays, their quads and its record.
#include "particle_effects/streams/VQ_RayOfLight.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "particle_effects/streams/StreamCommon.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

VQ_RayOfLight::VQ_RayOfLight() {
  lifetime.SetScale(0.1f, 0.0f);
  drift.SetScale(0.0002f, 0.0f);
  // The offset of 1 makes a stored 0 a band of equal width at both ends; a stored 20 gives 20 x
  // 0.05 + 1 = 2, twice as wide at the bottom.
  bottomWidth.SetScale(0.05f, 1.0f);
  head.SetScale(0.01f, 0.0f);
  tail.SetScale(0.01f, 0.0f);
  edgeFade.SetScale(0.005f, 0.0f);
}

void VQ_RayOfLight::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(1);
  if (keepId) return;
  streams::FitToScene(area, 0.8f);
  // Corners 0 and 3 are diagonal, so their x values give the centre and full width. With 100 and
  // 900 the centre is 500 and the width 800, and the top edge then runs from 260 to 740. Only x
  // changes, so the height stays.
  const float cx = (area.c0.value.x + area.c3.value.x) * 0.5f;
  const float w = area.c3.value.x - area.c0.value.x;
  area.c0.value.x = cx - 0.3f * w;
  area.c2.value.x = cx + 0.3f * w;
}

void VQ_RayOfLight::EmitParticles(float, ZQK_Newborns&) {
  while (particles.size() < rayCount.value) {
    const float t = streams::Unit();
    ZQK_ParticleHandle& handle = AddParticle(particles, base::Vec3{t, 0.0f, 0.0f});
    if (!handle) break;  // at the pool's cap
    ZQK_Particle& p = *handle;
    const float L = lifetime.JitteredValue();
    // The opacity sample rises for half the lifetime and falls for the other half: with L = 4 the
    // rate is 0.5 per second, peaking at 1 after 2 seconds. The second increment starts at L / 2
    // with the opposite rate.
    const float rate = 1.0f / (L * 0.5f);
    p.Attach<IPR_ConstantAge>(false, L);
    p.Attach<IPR_Increment>(false, 2, 0.0f, 1.0f, rate);
    p.Attach<IPR_Increment>(false, 2, L * 0.5f, 1.0f, -rate);
    p.Attach<IPR_Kinematic>(false);
    p.values[2] = 0.0f;
    p.values[1] = width.JitteredValue();
    const float d = drift.JitteredValue();
    // Drift is a distance without a sign; one random bit sends the ray left or right along the
    // edge.
    p.velocity = base::Vec3{(base::Rand() & 1) != 0 ? -d : d, 0.0f, 0.0f};
  }
}

void VQ_RayOfLight::Update(double time) {
  speed.AdvanceClock(time);
  StepParticles(particles, speed.step);
  Simulate(speed.step);
  // Written after Simulate has topped the list up, so that new rays are included in the quad
  // count.
  WriteQuads();
}

float VQ_RayOfLight::EdgeFade(float t) const {
  const float e = edgeFade.result;
  // Written as a negated comparison so that zero, and NaN as well, never reach the divisions
  // below.
  if (!(e > 0.0f)) return t >= 0.0f && t <= 1.0f ? 1.0f : 0.0f;
  // With e = 0.1, t = 0.05 and t = 0.95 both give 0.5. Beyond either end the result is negative,
  // which WriteRay clamps to 0.
  if (e > t) return t / e;
  if (t > 1.0f - e) return (1.0f - t) / e;
  return 1.0f;
}

void VQ_RayOfLight::WriteQuads() {
  if (mech == nullptr) return;
  const VQ_TextureFrames* texture = appearance.CurrentTexture();
  if (texture == nullptr || appearance.CurrentFrame() == nullptr) {
    // Clears the count so that quads written in an earlier frame are not left in the layer.
    mech->SetQuadCount(0, 0);
    return;
  }
  const int q = kQuadsPerRay * static_cast<int>(particles.size());
  mech->ReserveQuads(0, q, texture, appearance);
  DX_V::PCT* v = mech->LockQuads(0, q);
  if (v == nullptr) return;
  const std::vector<COLORREF>& colors = appearance.colors.colors.value;
  const COLORREF color = colors.empty() ? 0x00FFFFFFu : colors.front();
  const auto opacityByte = static_cast<float>(appearance.colors.opacity.result);
  for (const ZQK_ParticleHandle& ray : particles) {
    WriteRay(*ray, texture->factorX, texture->factorY, color, opacityByte, v);
    // Each ray fills 12 vertices, so the loop uses exactly the q quads locked above. Changing the
    // number of quads in WriteRay means changing kQuadsPerRay too.
    v += 4 * kQuadsPerRay;
  }
  mech->UnlockLayer(0);
}

void VQ_RayOfLight::WriteRay(const ZQK_Particle& ray, float U, float V, COLORREF color,
                             float opacityByte, DX_V::PCT* v) const {
  const base::Vec3 c0 = area.c0.value, c1 = area.c1.value, c2 = area.c2.value,
                   c3 = area.c3.value;
  const float t = ray.position.x;
  const float h = head.result, l = tail.result;
  // T and B are the ray's ends on the top and bottom edges, and t runs from corner 2 at 0 to
  // corner 0 at 1. P1 lies h of the way down and P2 l of the way up: with h = 0.2 and l = 0.3 the
  // body covers 0.2 to 0.7 of the length.
  const base::Vec3 T = c2 + (c0 - c2) * t;
  const base::Vec3 B = c3 + (c1 - c3) * t;
  const base::Vec3 P1 = T + (B - T) * h;
  const base::Vec3 P2 = B + (T - B) * l;
  const float hw = ray.values[1] * 0.5f;
  const base::Vec3 wT = base::Vec3Normalize(c2 - c0) * hw;
  const base::Vec3 wB = base::Vec3Normalize(c3 - c1) * (hw * bottomWidth.result);
  // Half widths are blended with the same fractions as the points, which keeps the sides straight
  // across the three quads.
  const base::Vec3 w1 = wT + (wB - wT) * h;
  const base::Vec3 w2 = wB + (wT - wB) * l;
  const float vHead = h * V, vTail = (1.0f - l) * V;
  // In each quad vertices 0 and 2 are the lower edge and 1 and 3 the upper. The colour assignments
  // at the end pick the faded vertices by index and depend on this order.
  const struct {
    base::Vec3 p;
    float u, v;
  } corners[12] = {
      // body
      {P2 - w2, 0.0f, vTail}, {P1 - w1, 0.0f, vHead}, {P2 + w2, U, vTail}, {P1 + w1, U, vHead},
      // head
      {P1 - w1, 0.0f, vHead}, {T - wT, 0.0f, 0.0f}, {P1 + w1, U, vHead}, {T + wT, U, 0.0f},
      // tail
      {B - wB, 0.0f, V}, {P2 - w2, 0.0f, vTail}, {B + wB, U, V}, {P2 + w2, U, vTail},
  };
  float alpha = ray.values[2] * EdgeFade(t);
  // std::clamp passes NaN through, so it is caught first; a zero lifetime makes the fade rate
  // infinite, and infinity times an edge fade of 0 is NaN.
  alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  const uint32_t lit = FillQuadColor(color, opacityByte * alpha);
  // Same colour with zero opacity, so only the opacity changes across the head and tail quads.
  const uint32_t clear = FillQuadColor(color, 0.0f);
  for (int i = 0; i < 12; ++i) {
    v[i].x = corners[i].p.x;
    v[i].y = corners[i].p.y;
    v[i].z = corners[i].p.z;
    v[i].u = corners[i].u;
    v[i].v = corners[i].v;
    v[i].color = lit;
  }
  // The ray fades to nothing at the top edge (head quad, vertices at T) and the bottom edge
  // (tail quad, vertices at B).
  v[5].color = v[7].color = clear;
  v[8].color = v[10].color = clear;
}

bool VQ_RayOfLight::Read(VQ_Archive& ar, int32_t) {
  ReadMediaQuad(ar, area);
  rayCount.Assign(ReadU32(ar));
  // Each parameter is stored as its value followed by its jitter. The order here and in the next
  // loop must match Write, or values would land in the wrong parameters.
  for (ZQK_JitterParam* p : {&lifetime, &width, &drift}) {
    p->SetValue(ReadU32(ar));
    p->jitter.SetValue(ReadU32(ar));
  }
  for (UINTSclaleTo<float>* p : {&bottomWidth, &head, &tail, &edgeFade}) p->SetValue(ReadU32(ar));
  mode.Assign(ReadI32(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

bool VQ_RayOfLight::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  WriteMediaQuad(ar, area);
  ar->Write(static_cast<uint32_t>(rayCount.value));
  for (const ZQK_JitterParam* p : {&lifetime, &width, &drift}) {
    ar->Write(static_cast<uint32_t>(p->value));
    ar->Write(static_cast<uint32_t>(p->jitter.value));
  }
  for (const UINTSclaleTo<float>* p : {&bottomWidth, &head, &tail, &edgeFade})
    ar->Write(static_cast<uint32_t>(p->value));
  ar->Write(static_cast<int32_t>(mode.value));
  return WriteParticleSystemCtrl(ar, *this);
}
