// Smoke (see VQ_Smoke.h).
#include "generators/VQ_Smoke.h"

#include "generators/GenCommon.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "screenfx/VQ_2D_Light.h"

VQ_Smoke::VQ_Smoke() { wind.SetScale(2.0f, -100.0f); }

bool VQ_Smoke::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_Smoke", kVersion);
  ar->Write(wind.value);
  return VQ_ParticleOriginGenerator::Write(ar);
}

bool VQ_Smoke::Read(VQ_Archive& ar, int32_t) {
  uint32_t value = 0;
  ar->Read(value);
  wind.SetValue(value, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ParticleOriginGenerator::Read(ar, base_version);
}

VQ_OriginParticle VQ_Smoke::NewParticle() {
  VQ_OriginParticle p = VQ_ParticleOriginGenerator::NewParticle();
  const float life = p.lifeLeft;
  p.acceleration.x = wind.result;
  p.AddCallback(&OriginMove);
  // A puff without a lifetime dies at its first step; it does not grow by 1/0 meanwhile.
  p.AddCallback(&OriginGrow, life != 0.0f ? 1.0f / life : 0.0f);
  p.AddCallback(&OriginFadeIn, TimelineValue(*this) * 5.0f, 0.8f * life);
  p.AddCallback(&OriginFadeOut, 1.0f, life);
  p.AddCallback(&OriginSpin, RandUnit() * 100.0f - 50.0f);
  p.size = 0.5f;
  p.opacity = 0.0f;
  const float turn = RandUnit() * 360.0f * base::kPi / 180.0f;
  const base::Matrix rotation = base::MatrixRotationZ(turn);
  p.axisU = base::Vec3TransformCoord({1.0f, 0.0f, 0.0f}, rotation);
  p.axisV = base::Vec3TransformCoord({0.0f, 1.0f, 0.0f}, rotation);
  return p;
}

void VQ_Smoke::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_StaticGenerator::AttachRenderObject(object);
  object->SetLayerCount(1);
  for (int i = 0; i < kPrewarmSteps; ++i) {
    StepOriginParticles(kPrewarmStep);
    EmitOriginParticles(kPrewarmStep);
  }
}

void VQ_Smoke::Update(double time, VQ_ParticlesObj* object) {
  VQ_ParticleOriginGenerator::Update(time, object);
  LayOutPuffs(object);
}

void VQ_Smoke::LayOutPuffs(VQ_ParticlesObj* object) {
  if (object == nullptr) return;
  // With no puff left the layer draws nothing (not the last puffs again).
  object->SetQuadCount(0, static_cast<int>(particles.size()));
  if (particles.empty() || !object->LockLayer(0)) return;
  const float scale = static_cast<float>(size.value);
  for (size_t i = 0; i < particles.size(); ++i) {
    const VQ_OriginParticle& p = particles[i];
    VQ_GenQuad quad;
    QuadFromAxes(quad, p.position, p.axisU, p.axisV, scale * p.size);
    quad.SetColor(GenColorOf(primary, p.opacity));
    object->WriteQuad(0, static_cast<int>(i), quad);
  }
  object->UnlockLayer(0);
}

void VQ_Smoke::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawLayerZero(*this, layer, object, TextureOf(0));
}
