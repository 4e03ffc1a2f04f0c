// Fireworks (see VQ_Firework.h).
#include "generators/VQ_Firework.h"

#include "generators/GenCommon.h"
#include "generators/MaskPass.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "scene/util/GeometryUtils.h"

VQ_Firework::VQ_Firework() {
  VQ_ParticleGenerator::lifetime.SetScale(0.01f, 0.0f);
  VQ_ParticleGenerator::rate.SetScale(2.0f, 1.0f);
  VQ_ParticleGenerator::size.SetScale(0.1f, 0.0f);
  burstSpeed.SetScale(4.0f, 0.0f);
  glowSize.SetScale(0.04f, 1.0f);
  sparkAcceleration.SetScale(4.0f, 0.0f);
}

void VQ_Firework::SpawnInstance() { SpawnAdopted(*this); }

int VQ_Firework::LibraryEffectId() const { return kMaskEffectId; }

int VQ_Firework::DrawsToLightMap() { return PassesReady() ? 1 : 0; }

void VQ_Firework::AttachRenderObject(VQ_ParticlesObj* object) {
  CreateRenderTarget();
  VQ_StaticGenerator::AttachRenderObject(object);
  stored.clear();
  object->SetLayerCount(2);
}

void VQ_Firework::Update(double time, VQ_ParticlesObj* object) {
  emitterSpeed.AdvanceClock(time);
  BurstStep(static_cast<float>(emitterSpeed.step));
  LayOutSparks(object);
}

bool VQ_Firework::AddSpark(float life) {
  if (stored.size() >= kMaxParticles) {
    NoteListFull();
    return false;
  }
  const base::Vec3 at = centre.value;
  VQ_GenParticle spark(at.x, at.y, at.z);
  InitSpark(spark, life);
  stored.push_back(spark);
  return true;
}

void VQ_Firework::BurstStep(float dt) {
  const double total = emitterSpeed.total;
  StepParticleList(dt, stored);
  StepParticleList(dt, active);
  EmitTrails(total);
  const int state = TimelineState(*this);
  if (TimelineType(*this) != 0) {
    if (armed != 0 && state != ZQK_Timing::kOff) {
      const ZQK_Timing* timeline = timing.Current();
      const float life = timeline != nullptr ? timeline->GetCycleLength() : 0.0f;
      // The count comes from the file: the list's cap bounds the burst.
      for (uint64_t i = 0; i < sparksPerBurst.value; ++i)
        if (!AddSpark(life)) break;
      armed = 0;
    }
    if (state == ZQK_Timing::kOff) armed = 1;
  } else if (total > nextSparkTime) {
    AddSpark(0.5f);
    nextSparkTime = total + 0.5 / static_cast<double>(sparksPerBurst.value);
  }
}

void VQ_Firework::LayOutSparks(VQ_ParticlesObj* object) {
  if (object == nullptr) return;
  const int n = static_cast<int>(stored.size() + active.size());
  object->SetQuadCount(0, n);
  object->SetQuadCount(1, n);
  if (!LockLayers(*object, {0, 1})) return;
  const float value = TimelineValue(*this);
  const float core = static_cast<float>(sparkSize.value);
  const float glow = core * glowSize.result;
  const uint32_t inner = GenColorOf(primary), outer = GenColorOf(secondary);
  int i = 0;
  for (const VQ_GenParticle& spark : stored) {
    object->WriteSquareParticle(0, i, spark, core, value, inner);
    object->WriteSquareParticle(1, i++, spark, glow, value, outer);
  }
  for (const VQ_GenParticle& trail : active) {
    object->WriteSquareParticle(0, i, trail, core, 1.0f, inner);
    object->WriteSquareParticle(1, i++, trail, glow, 1.0f, outer);
  }
  UnlockLayers(*object, {0, 1});
}

void VQ_Firework::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawTwoMasks(*this, layer, object, {{0, 0}}, {{1, 0}});
}

// ---- the simple firework ----

bool VQ_FireworkSimple::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FireworkSimple", kVersion);
  ar->Write(sparksPerBurst.value);
  ar->Write(sparkSize.value);
  ar->Write(burstSpeed.value);
  ar->Write(glowSize.value);
  return VQ_ParticleOriginGenerator::Write(ar);
}

bool VQ_FireworkSimple::Read(VQ_Archive& ar, int32_t) {
  uint32_t sparks = 0, side = 0, speed = 0, glow = 0;
  ar->Read(sparks);
  ar->Read(side);
  ar->Read(speed);
  ar->Read(glow);
  sparksPerBurst.value = sparks;
  sparkSize.value = side;
  burstSpeed.SetValue(speed, nullptr);
  glowSize.SetValue(glow, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ParticleOriginGenerator::Read(ar, base_version);
}

void VQ_FireworkSimple::InitSpark(VQ_GenParticle& spark, float life) {
  spark.c[kGenLife] = 0.0f;
  spark.c[kGenScale] = 1.0f;
  spark.AddRule(PLifeConst{1.0f / life});
  PKinetic motion;
  RandomDirection3D(motion.velocity, burstSpeed.result, 0.0f, 360.0f);
  motion.acceleration = {0.0f, sparkAcceleration.result, 0.0f};
  spark.AddRule(motion);
}

void VQ_FireworkSimple::InitParticle(VQ_GenParticle& fresh, const VQ_GenParticle&) {
  const float d = 1.0f / VQ_ParticleGenerator::lifetime.result;
  fresh.c[kGenOpacity] = TimelineValue(*this);
  fresh.AddRule(PLifeConst{d});
  fresh.AddRule(PSteady{kGenOpacity, 0.0f, 1.0f, -d});
  fresh.AddRule(PSteady{kGenScale, 0.0f, 1.0f, VQ_ParticleGenerator::size.result * d});
  const float length = RandUnit() * speed.result;
  PKinetic motion;
  RandomDirection3D(motion.velocity, length, 0.0f, 360.0f);
  fresh.AddRule(motion);
}
