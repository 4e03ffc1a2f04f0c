// The air brushes (see VQ_AirBrush.h).
#include "generators/VQ_AirBrush.h"

#include <cmath>

#include "generators/GenCommon.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// The brush particles of a version 2 or 3 record. Every value the file holds is read; only
// those of components 0..9 are kept.
void ReadBrushParticles(VQ_Archive& ar, int32_t version, std::vector<VQ_GenParticle>& list) {
  const uint32_t count = ar->ReadCount(16, "brush particle count");
  const uint64_t per_value = version >= 3 ? 8 : 4;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    VQ_GenParticle p;
    ar->Read(p.position.x);
    ar->Read(p.position.y);
    ar->Read(p.position.z);
    uint32_t n = 0;
    ar->Read(n);
    if (uint64_t{n} * per_value > ar->BytesLeft())
      ar->Fail("brush particle values", std::to_string(n) + " values do not fit in the bytes left");
    for (uint32_t k = 0; k < n; ++k) {
      float first = 0, second = 0;
      ar->Read(first);
      if (version >= 3) ar->Read(second);
      if (version >= 3) {
        if (k < 5) {
          p.c[k] = first;
          p.c[k + 5] = second;
        }
      } else if (k < kGenComponentCount) {
        p.c[k] = first;
      }
    }
    if (version == 2) p.c[9] = 0.0f;
    list.push_back(p);
  }
}

void ReadTexturedBase(VQ_Archive& ar, VQ_TexParticleGenerator& generator) {
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  generator.VQ_TexParticleGenerator::Read(ar, base_version);
}

void ReadAirBrushRecord(VQ_Archive& ar, VQ_AirBrush& brush) {
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  brush.VQ_AirBrush::Read(ar, base_version);
}

}  // namespace

// ---- the base ----

bool VQ_AirBrush::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_AirBrush", kVersion);
  ar->Write(size.value);
  ar->Write(static_cast<uint32_t>(brush.size()));
  for (const VQ_GenParticle& p : brush) {
    ar->Write(p.position.x);
    ar->Write(p.position.y);
    ar->Write(p.position.z);
    ar->Write(uint32_t{5});
    for (int k = 0; k < 5; ++k) {
      ar->Write(p.c[k]);
      ar->Write(p.c[k + 5]);
    }
  }
  return VQ_TexParticleGenerator::Write(ar);
}

bool VQ_AirBrush::Read(VQ_Archive& ar, int32_t version) {
  uint32_t sz = 0;
  ar->Read(sz);
  size.value = sz;
  brush.clear();
  if (version >= 2) {
    ReadBrushParticles(ar, version, brush);
  } else {
    const uint32_t count = ar->ReadCount(12, "brush particle count");
    brush.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      VQ_GenParticle p;
      ar->Read(p.position.x);
      ar->Read(p.position.y);
      ar->Read(p.position.z);
      brush.push_back(p);
    }
  }
  ReadTexturedBase(ar, *this);
  return true;
}

void VQ_AirBrush::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawSingleLayer(layer, object, TextureOf(0));
}

void VQ_AirBrush::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_TexParticleGenerator::AttachRenderObject(object);
  object->SetLayerCount(1);
}

void VQ_AirBrush::AddParticle(base::Vec3 point, float, float, float, float) {
  brush.emplace_back(point.x, point.y, point.z);
  LayOutBrush();
}

void VQ_AirBrush::LayOutBrush() {
  if (renderObject == nullptr) return;
  renderObject->SetQuadCount(0, static_cast<int>(brush.size()));
  if (!renderObject->LockLayer(0)) return;
  const float side = static_cast<float>(size.value);
  const float value = TimelineValue(*this);
  const uint32_t color = GenColorOf(primary);
  for (size_t i = 0; i < brush.size(); ++i)
    renderObject->WriteRotatedParticle(static_cast<int>(i), brush[i], side, side * aspect, value,
                                       color);
  renderObject->UnlockLayer(0);
}

// ---- bling ----

VQ_Bling::VQ_Bling() {
  twinkleSpeed.SetScale(0.02f, 0.0f);
  rotationSpeed.SetScale(0.02f, 0.0f);
  minimumSize.SetScale(0.01f, 0.0f);
}

bool VQ_Bling::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_Bling", kVersion);
  ar->Write(twinkleSpeed.value);
  ar->Write(shrinkTime.value);
  ar->Write(growTime.value);
  ar->Write(rotationSpeed.value);
  ar->Write(minimumSize.value);
  return VQ_AirBrush::Write(ar);
}

bool VQ_Bling::Read(VQ_Archive& ar, int32_t version) {
  uint32_t twinkle = 0, shrink = 0, grow = 0;
  ar->Read(twinkle);
  ar->Read(shrink);
  ar->Read(grow);
  twinkleSpeed.SetValue(twinkle, nullptr);
  shrinkTime.SetValue(shrink, nullptr);
  growTime.SetValue(grow, nullptr);
  if (version >= 2) {
    uint32_t rotation = 0, minimum = 0;
    ar->Read(rotation);
    ar->Read(minimum);
    rotationSpeed.SetValue(rotation, nullptr);
    minimumSize.SetValue(minimum, nullptr);
  }
  ReadAirBrushRecord(ar, *this);
  return true;
}

void VQ_Bling::SpawnInstance() { SpawnAdopted(*this); }

float VQ_Bling::ArmParticle(VQ_GenParticle& particle) const {
  const float g = growTime.result, s = shrinkTime.result;
  particle.c[kGenLife] = 0.0f;
  particle.c[kGenScale] = 0.0f;
  const float cycle = g + s;
  // Without a cycle the rates would be 1/0: the glint keeps scale 0 and no rules.
  if (!(cycle > 0.0f)) return cycle;
  const float turn = g / cycle;
  particle.AddRule(PLifeConst{1.0f / cycle});
  // A phase of no length never runs (its life range is empty): it gets no rule, not a rate of
  // 1/0.
  if (g > 0.0f) particle.AddRule(PSteady{kGenScale, 0.0f, turn, 1.0f / g});
  if (s > 0.0f) particle.AddRule(PSteady{kGenScale, turn, 1.0f, -1.0f / s});
  return cycle;
}

void VQ_Bling::HeadStart(VQ_GenParticle& particle) const {
  const float cycle = ArmParticle(particle);
  const float t = RandUnit() * cycle;
  for (int i = 0; i < 10; ++i) particle.Step(t / 10.0f);
}

void VQ_Bling::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_TexParticleGenerator::AttachRenderObject(object);
  object->SetLayerCount(2);
  CreateRenderTarget();
  for (VQ_GenParticle& p : brush) {
    p.ClearRules();
    HeadStart(p);
  }
}

int VQ_Bling::DrawsToLightMap() {
  return PassesReady() ? VQ_TexParticleGenerator::DrawsToLightMap() : 0;
}

void VQ_Bling::AddParticle(base::Vec3 point, float a, float, float c, float) {
  VQ_GenParticle p(point.x, point.y, point.z);
  p.c[6] = a;
  p.c[9] = c * kTwoPi;
  HeadStart(p);
  brush.push_back(p);
}

void VQ_Bling::Update(double time, VQ_ParticlesObj* object) {
  twinkleSpeed.AdvanceClock(time);
  rotationSpeed.AdvanceClock(time);
  WrapTurnClock(rotationSpeed.total);
  const float step = static_cast<float>(twinkleSpeed.step);
  for (VQ_GenParticle& p : brush) {
    if (p.Step(step)) continue;
    p.ClearRules();
    ArmParticle(p);
  }
  if (object == nullptr || object->LayerCount() < 2) return;
  const int n = static_cast<int>(brush.size());
  object->SetQuadCount(0, n);
  object->SetQuadCount(1, n);
  if (!LockLayers(*object, {0, 1})) return;
  const auto turn = static_cast<float>(rotationSpeed.total);
  const float minimum = minimumSize.result;
  const float side = static_cast<float>(size.value);
  const float value = TimelineValue(*this);
  for (int i = 0; i < n; ++i) {
    const VQ_GenParticle& p = brush[static_cast<size_t>(i)];
    const float angle = p.c[9] + turn;
    const base::Vec3 u{std::cos(angle), std::sin(angle), 0.0f};
    const base::Vec3 v{-std::sin(angle), std::cos(angle), 0.0f};
    const float scale = ((1.0f - minimum) * p.c[kGenScale] + minimum) * side * p.c[6];
    VQ_GenQuad quad;
    QuadFromAxes(quad, p.position, u, v, scale);
    const float alpha = value * p.c[kGenOpacity];
    quad.SetColor(GenColorOf(secondary, alpha));
    object->WriteQuad(0, i, quad);
    quad.SetColor(GenColorOf(primary, alpha));
    object->WriteQuad(1, i, quad);
  }
  UnlockLayers(*object, {0, 1});
}

void VQ_Bling::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawTextureLayers(1, layer, object);
  Compose(layer);
}

// ---- custom air brush ----

VQ_CustomAirBrush::VQ_CustomAirBrush() { animationSpeed.SetScale(0.01f, 0.0f); }

bool VQ_CustomAirBrush::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_CustomAirBrush", kVersion);
  WriteImageLink(ar, brushPicture);
  ar->Write(animationSpeed.value);
  return VQ_AirBrush::Write(ar);
}

bool VQ_CustomAirBrush::Read(VQ_Archive& ar, int32_t) {
  ReadFileLink(ar, brushPicture);
  uint32_t speed = 0;
  ar->Read(speed);
  animationSpeed.SetValue(speed, nullptr);
  ReadAirBrushRecord(ar, *this);
  return true;
}

void VQ_CustomAirBrush::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_AirBrush::AttachRenderObject(object);
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    brushFrames = manager->GetTextures(brushPicture);
    aspect = brushFrames.width != 0 ? static_cast<float>(brushFrames.height) /
                                          static_cast<float>(brushFrames.width)
                                    : 1.0f;
  }
  LayOutBrush();
  laidOutValue = TimelineValue(*this);
}

void VQ_CustomAirBrush::Update(double time, VQ_ParticlesObj*) {
  animationSpeed.AdvanceClock(time);
  const double total = animationSpeed.total;
  if (total - lastChange < 0) lastChange = total;
  const size_t count = std::min(brushFrames.delays.size(), brushFrames.frames.size());
  if (count > 0) {
    const size_t current = std::min(static_cast<size_t>(std::max(brushFrames.frameIndex, 0)),
                                    count - 1);
    if (brushFrames.delays[current] < total - lastChange) {
      lastChange = total;
      brushFrames.frameIndex = static_cast<int>((current + 1) % count);
    }
  }
  // The dabs' alpha carries the timeline's value: follow it when it moves.
  const float value = TimelineValue(*this);
  if (value != laidOutValue) {
    LayOutBrush();
    laidOutValue = value;
  }
}

void VQ_CustomAirBrush::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawSingleLayer(layer, object, brushFrames.CurrentFrame());
}

// ---- twinkling stars ----

VQ_TwinklingStars::VQ_TwinklingStars() { twinkleSpeed.SetScale(0.01f, 1.0f); }

bool VQ_TwinklingStars::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_TwinklingStars", kVersion);
  ar->Write(twinkleSpeed.value);
  return VQ_AirBrush::Write(ar);
}

bool VQ_TwinklingStars::Read(VQ_Archive& ar, int32_t) {
  uint32_t speed = 0;
  ar->Read(speed);
  twinkleSpeed.SetValue(speed, nullptr);
  ReadAirBrushRecord(ar, *this);
  return true;
}

void VQ_TwinklingStars::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_AirBrush::AttachRenderObject(object);
  for (VQ_GenParticle& p : brush) p.AddRule(PTwinkle{kGenScale, 0.0f, p.c[kGenScale], 0.0f});
}

void VQ_TwinklingStars::AddParticle(base::Vec3 point, float a, float, float, float) {
  VQ_GenParticle p(point.x, point.y, point.z);
  p.c[kGenScale] = a;
  p.c[kGenOpacity] = RandUnit() * 0.5f + 0.5f;
  p.AddRule(PTwinkle{kGenScale, 0.0f, p.c[kGenScale], 0.0f});
  brush.push_back(p);
}

void VQ_TwinklingStars::Update(double time, VQ_ParticlesObj*) {
  twinkleSpeed.AdvanceClock(time);
  const float step = static_cast<float>(twinkleSpeed.step);
  for (VQ_GenParticle& p : brush) p.Step(step);
  LayOutBrush();
}

// ---- aurora ----

float VQ_Aurora::Wave::At(float c) const {
  return amplitude.result * std::sin(c / wavelength.result + static_cast<float>(speed.total));
}

VQ_Aurora::VQ_Aurora() {
  for (Wave* wave : {&heightWave, &brightnessWave, &swayWave}) {
    wave->speed.SetScale(0.03f, 0.0f);
    wave->wavelength.SetScale(1.0f, 1.0f);
  }
  heightWave.amplitude.SetScale(0.01f, 0.0f);
  brightnessWave.amplitude.SetScale(0.01f, 0.0f);
  swayWave.amplitude.SetScale(1.0f, 0.0f);
}

bool VQ_Aurora::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_Aurora", kVersion);
  ar->Write(height.value);
  for (const Wave* wave : {&heightWave, &brightnessWave, &swayWave}) {
    ar->Write(wave->speed.value);
    ar->Write(wave->amplitude.value);
    ar->Write(wave->wavelength.value);
  }
  ar->Write(swayDirection.value);
  return VQ_AirBrush::Write(ar);
}

bool VQ_Aurora::Read(VQ_Archive& ar, int32_t) {
  uint32_t v[11] = {};
  for (uint32_t& x : v) ar->Read(x);
  height.value = v[0];
  int i = 1;
  for (Wave* wave : {&heightWave, &brightnessWave, &swayWave}) {
    wave->speed.SetValue(v[i++], nullptr);
    wave->amplitude.SetValue(v[i++], nullptr);
    wave->wavelength.SetValue(v[i++], nullptr);
  }
  swayDirection.value = v[10];
  ReadAirBrushRecord(ar, *this);
  return true;
}

void VQ_Aurora::SpawnInstance() { SpawnAdopted(*this); }

void VQ_Aurora::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_AirBrush::AttachRenderObject(object);
  CreateRenderTarget();
}

int VQ_Aurora::DrawsToLightMap() {
  return PassesReady() ? VQ_TexParticleGenerator::DrawsToLightMap() : 0;
}

void VQ_Aurora::AddParticle(base::Vec3 point, float a, float b, float c, float d) {
  VQ_GenParticle p(point.x, point.y, point.z);
  p.c[kGenScale] = a;
  p.c[kGenOpacity] = b;
  p.c[kGenAngle] = c;
  p.c[0] = d;
  brush.push_back(p);
}

void VQ_Aurora::Update(double time, VQ_ParticlesObj*) {
  for (Wave* wave : {&heightWave, &brightnessWave, &swayWave}) {
    wave->speed.AdvanceClock(time);
    WrapTurnClock(wave->speed.total);
  }
  LayOutCurtain();
}

void VQ_Aurora::LayOutCurtain() {
  if (renderObject == nullptr) return;
  renderObject->SetQuadCount(0, static_cast<int>(brush.size()));
  if (!renderObject->LockLayer(0)) return;
  const float delta = static_cast<float>(swayDirection.value) * base::kPi / 180.0f;
  const base::Vec3 d{std::cos(delta), std::sin(delta), 0.0f};
  const float side = static_cast<float>(size.value);
  const float tall = static_cast<float>(height.value);
  const uint32_t color = GenColorOf(primary);
  for (size_t i = 0; i < brush.size(); ++i) {
    VQ_GenParticle& p = brush[i];
    const float c = p.c[0];
    const float heightFactor = (1.0f + heightWave.At(c)) * tall;
    const float alpha = 1.0f + brightnessWave.At(c);
    const base::Vec3 at = p.position;
    p.position = at + d * swayWave.At(c);
    renderObject->WriteRotatedParticle(static_cast<int>(i), p, side, heightFactor, alpha, color);
    p.position = at;
  }
  renderObject->UnlockLayer(0);
}

void VQ_Aurora::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawTextureLayers(0, layer, object);
  Compose(layer);
}
