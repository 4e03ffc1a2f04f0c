// Radial rays (see VQ_RadialRays.h).
#include "generators/VQ_RadialRays.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "generators/GenCommon.h"
#include "generators/base/GenQuads.h"
#include "generators/base/VQ_ParticlesObj.h"

VQ_RadialRays::VQ_RadialRays() {
  irregularity.SetScale(-0.01f, 1.0f);
  rotationClock.SetScale(0.02f, 0.0f);
  fadeDepth.SetScale(-0.01f, 1.0f);
  swingAmplitude.SetScale(0.02f, 0.0f);
}

bool VQ_RadialRays::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_RadialRays", kVersion);
  ar->Write(rayLength.value);
  ar->Write(rayWidth.value);
  ar->Write(rayCount.value);
  ar->Write(static_cast<int32_t>(textureIndex.value));
  ar->Write(static_cast<int32_t>(irregular.value));
  ar->Write(seed.value);
  ar->Write(irregularity.value);
  ar->Write(rotationClock.value);
  ar->Write(static_cast<int32_t>(rotationMode.value));
  ar->Write(fadeDepth.value);
  ar->Write(swingAmplitude.value);
  return VQ_StaticGenerator::Write(ar);
}

bool VQ_RadialRays::Read(VQ_Archive& ar, int32_t) {
  uint32_t length = 0, width = 0, count = 0, fan_seed = 0, uneven = 0, clock = 0, depth = 0,
           swing = 0;
  int32_t index = 0, irregular_flag = 0, mode = 0;
  ar->Read(length);
  ar->Read(width);
  ar->Read(count);
  ar->Read(index);
  ar->Read(irregular_flag);
  ar->Read(fan_seed);
  ar->Read(uneven);
  ar->Read(clock);
  ar->Read(mode);
  ar->Read(depth);
  ar->Read(swing);
  rayLength.value = length;
  rayWidth.value = width;
  rayCount.value = count;
  textureIndex.value = index;
  irregular.value = irregular_flag;
  seed.value = fan_seed;
  irregularity.SetValue(uneven, nullptr);
  rotationClock.SetValue(clock, nullptr);
  rotationMode.value = mode;
  fadeDepth.SetValue(depth, nullptr);
  swingAmplitude.SetValue(swing, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_StaticGenerator::Read(ar, base_version);
}

void VQ_RadialRays::SpawnInstance() { SpawnAdopted(*this); }

void VQ_RadialRays::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_StaticGenerator::AttachRenderObject(object);
  CreateRenderTarget();
  object->SetLayerCount(1);
  LayOutRays(object);
}

int VQ_RadialRays::DrawsToLightMap() {
  return PassesReady() ? VQ_StaticGenerator::DrawsToLightMap() : 0;
}

float VQ_RadialRays::Angle() const {
  const float total = static_cast<float>(rotationClock.total);
  switch (rotationMode.value) {
    case 1:
      return -total;
    case 2:
      return std::sin(total) * swingAmplitude.result;
    default:
      return total;
  }
}

void VQ_RadialRays::Update(double time, VQ_ParticlesObj*) {
  rotationClock.AdvanceClock(time);
  // Every mode is periodic in a turn: wrapped, the angle keeps its precision after weeks.
  WrapTurnClock(rotationClock.total);
  rotation = base::MatrixRotationZ(Angle());
}

void VQ_RadialRays::LayOutRays(VQ_ParticlesObj* object) {
  if (object == nullptr || object->LayerCount() == 0) return;
  const unsigned n =
      std::min<unsigned>(rayCount.value, static_cast<unsigned>(kMaxParticles));
  object->SetQuadCount(0, static_cast<int>(n));
  if (n == 0 || !object->LockLayer(0)) return;
  float length = static_cast<float>(rayLength.value);
  float width = static_cast<float>(rayWidth.value);
  float alpha = static_cast<float>(primary.alpha.result);
  const float j = fadeDepth.result;
  const float f = j + (1.0f - j) * TimelineValue(*this);
  if (timing.timeMode.value == 0) {
    length *= f;
    width *= f;
  } else if (timing.timeMode.value == 1) {
    alpha = std::trunc(alpha * f);
  }
  const uint32_t color = GenVertexColor(primary.color.value, alpha);
  base::Vec3 r = base::Vec3TransformCoord({length, 0.0f, 0.0f}, rotation);
  const float step = 6.2831855f / static_cast<float>(n);
  base::Matrix turn = base::MatrixRotationZ(step);
  const bool uneven = irregular.value != 0;
  const float g = irregularity.result;
  base::LcgStream stream(seed.value);
  for (unsigned i = 0; i < n; ++i) {
    const float s = uneven ? g + (1.0f - g) * stream.NextUnit() : 1.0f;
    VQ_GenQuad quad;
    QuadAlongSegment(quad, centre.value, r * s, length * s, width * s, width * s);
    quad.v[0].u = 0.01f, quad.v[0].v = 0.99f;
    quad.v[1].u = 0.01f, quad.v[1].v = 0.01f;
    quad.v[2].u = 0.99f, quad.v[2].v = 0.99f;
    quad.v[3].u = 0.99f, quad.v[3].v = 0.01f;
    quad.SetColor(color);
    if (uneven)
      turn = base::MatrixRotationZ(g * step + stream.NextUnit() * ((2.0f - g) * step - g * step));
    r = base::Vec3TransformCoord(r, turn);
    object->WriteQuad(0, static_cast<int>(i), quad);
  }
  object->UnlockLayer(0);
}

void VQ_RadialRays::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  LayOutRays(object);
  DrawSingleLayer(layer, object, TextureOf(textureIndex.value));
}
