// The generator clock, its record and the trail emission (see VQ_ParticleGenerator.h).
#include "generators/base/VQ_ParticleGenerator.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "base/Random.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "gfx/Log.h"
#include "scene/util/GeometryUtils.h"

VQ_ParticleGenerator::VQ_ParticleGenerator() {
  playbackSpeed.SetScale(0.02f, 0.0f);
  playbackSpeed.SetValue(50, nullptr);
}

VQ_ParticleGenerator::VQ_ParticleGenerator(const VQ_ParticleGenerator& other)
    : VQ_ABObj_Constructor(other),
      lifetime(other.lifetime),
      rate(other.rate),
      size(other.size),
      speed(other.speed),
      emit(other.emit),
      playbackSpeed(other.playbackSpeed),
      stored(other.stored),
      active(other.active),
      lastEmission(other.lastEmission),
      brownian(other.brownian) {
  RepointBrownianRules(stored, &other.brownian, &brownian);
  RepointBrownianRules(active, &other.brownian, &brownian);
}

void VQ_ParticleGenerator::Update(double time, VQ_ParticlesObj*) {
  playbackSpeed.AdvanceClock(time);
  const float step = static_cast<float>(playbackSpeed.step);
  StepParticleList(step, stored);
  StepParticleList(step, active);
}

void VQ_ParticleGenerator::InitParticle(VQ_GenParticle& fresh, const VQ_GenParticle& source) {
  fresh.c[kGenOpacity] = source.c[kGenOpacity];
  const float life = lifetime.result;
  fresh.AddRule(PAgeConst{life});
  fresh.AddRule(PFade{kGenOpacity, 0.0f, life, -1.0f});
  const float length =
      static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax) * speed.result;
  PKinetic motion;
  RandomDirection3D(motion.velocity, length, 0.0f, 360.0f);
  fresh.AddRule(motion);
}

ZQK_RenderObj* VQ_ParticleGenerator::CreateRenderObject() {
  std::unique_ptr<VQ_ParticleGenerator> clone(Clone());
  return new VQ_ParticlesObj(clone.release());
}

bool VQ_ParticleGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_ParticleGenerator", kVersion);
  WriteStoredParticles(ar, stored);
  ar->Write(lifetime.value);
  ar->Write(rate.value);
  ar->Write(size.value);
  ar->Write(speed.value);
  ar->Write(static_cast<int32_t>(emit.value));
  return WriteABObjConstructor(ar, *this);
}

bool VQ_ParticleGenerator::Read(VQ_Archive& ar, int32_t version) {
  stored.clear();
  if (version >= 2) ReadStoredParticles(ar, stored);
  uint32_t life = 20, per_second = 30, sz = 0, sp = 0;
  int32_t on = 0;
  if (version >= 3) {
    ar->Read(life);
    ar->Read(per_second);
    ar->Read(sz);
    ar->Read(sp);
    ar->Read(on);
  }
  lifetime.SetValue(life, nullptr);
  rate.SetValue(per_second, nullptr);
  size.SetValue(sz, nullptr);
  speed.SetValue(sp, nullptr);
  emit.value = on;
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ABObj_Constructor::Read(ar, base_version);
}

void VQ_ParticleGenerator::EmitTrails(double time) {
  // The rate comes from the file: the count is formed in double, where no value is undefined,
  // and a NaN or negative count emits nothing.
  const double raw = std::trunc(static_cast<double>(rate.result) * (time - lastEmission));
  if (!(raw == raw)) return;
  if (raw != 0.0) lastEmission = time;
  if (emit.value == 0 || raw <= 0.0) return;
  const double parts = raw + 1.0;
  for (VQ_GenParticle& source : stored) {
    const base::Vec3 d = (source.position - source.previous) * static_cast<float>(1.0 / parts);
    // At most kMaxParticles appends happen in all, however large the count.
    for (double i = 1.0; i <= raw; i += 1.0) {
      if (active.size() >= kMaxParticles) {
        NoteListFull();
        break;
      }
      const base::Vec3 at = source.previous + d * static_cast<float>(i);
      VQ_GenParticle fresh(at.x, at.y, at.z);
      InitParticle(fresh, source);
      active.push_back(fresh);
    }
  }
  for (VQ_GenParticle& source : stored) source.SavePosition();
}

bool VQ_ParticleGenerator::AppendActive(const VQ_GenParticle& particle) {
  if (active.size() >= kMaxParticles) {
    NoteListFull();
    return false;
  }
  active.push_back(particle);
  return true;
}

std::string VQ_ParticleGenerator::Describe() const {
  int status = 0;
  const char* mangled = typeid(*this).name();
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                               std::free);
  return std::string(status == 0 && plain ? plain.get() : mangled) + " \"" + base::ToUtf8(name) +
         "\"";
}

void VQ_ParticleGenerator::NoteListFull() {
  if (fullLogged_) return;
  fullLogged_ = true;
  gfx::Log(Describe() + ": particle list full at " + std::to_string(kMaxParticles) +
           " particles; the surplus is dropped");
}
