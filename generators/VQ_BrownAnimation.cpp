// Brownian animation (see VQ_BrownAnimation.h).
#include "generators/VQ_BrownAnimation.h"

#include <algorithm>

#include "base/Random.h"
#include "generators/GenCommon.h"
#include "generators/base/GenQuads.h"
#include "generators/base/VQ_ParticlesObj.h"

VQ_BrownAnimation::VQ_BrownAnimation() {
  pictureSize.SetScale(0.01f, 0.0f);
  driftSpeed.SetScale(0.04f, 0.0f);
  frameClock.SetScale(0.01f, 0.0f);
  frameClock.SetValue(100, nullptr);
  changePeriod.SetScale(0.08f, 0.25f);
  steeringTime.SetScale(0.02f, 0.02f);
  PointSettings();
}

VQ_BrownAnimation::VQ_BrownAnimation(const VQ_BrownAnimation& other)
    : VQ_ParticleRctRgnGenerator(other),
      count(other.count),
      pictureSize(other.pictureSize),
      driftSpeed(other.driftSpeed),
      frameClock(other.frameClock),
      changePeriod(other.changePeriod),
      steeringTime(other.steeringTime) {
  PointSettings();
}

void VQ_BrownAnimation::PointSettings() {
  brownian.region = &region;
  brownian.speedFactor = &driftSpeed.result;
  brownian.changePeriod = &changePeriod.result;
  brownian.steeringTime = &steeringTime.result;
}

bool VQ_BrownAnimation::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BrownAnimation", kVersion);
  ar->Write(count.value);
  ar->Write(pictureSize.value);
  ar->Write(driftSpeed.value);
  ar->Write(changePeriod.value);
  ar->Write(steeringTime.value);
  ar->Write(frameClock.value);
  return VQ_ParticleRctRgnGenerator::Write(ar);
}

bool VQ_BrownAnimation::Read(VQ_Archive& ar, int32_t version) {
  uint32_t n = 0, size_value = 0, speed_value = 0, period = 0, steering = 0, clock = 100;
  ar->Read(n);
  ar->Read(size_value);
  ar->Read(speed_value);
  ar->Read(period);
  ar->Read(steering);
  if (version >= 2) ar->Read(clock);
  count.value = n;
  pictureSize.SetValue(size_value, nullptr);
  driftSpeed.SetValue(speed_value, nullptr);
  changePeriod.SetValue(period, nullptr);
  steeringTime.SetValue(steering, nullptr);
  frameClock.SetValue(clock, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return ReadRegionBody(ar);
}

void VQ_BrownAnimation::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_ParticleRctRgnGenerator::AttachRenderObject(object);
  stored.clear();
  object->SetLayerCount(1);
}

void VQ_BrownAnimation::Update(double time, VQ_ParticlesObj* object) {
  frameClock.AdvanceClock(time);
  if (!textureSets.empty()) textureSets.front().UpdateFrame(frameClock.total);
  VQ_ParticleGenerator::Update(time, object);
  KeepCount();
  LayOutPictures(object);
}

void VQ_BrownAnimation::KeepCount() {
  const size_t n = std::min<size_t>(count.value, kMaxParticles);
  if (stored.size() >= n) {
    stored.resize(n);
    return;
  }
  stored.reserve(n);
  const base::Vec3 low = region.c0.value, high = region.c3.value;
  while (stored.size() < n) {
    const float y = base::Rand() / static_cast<float>(base::kRandMax) * (high.y - low.y) + low.y;
    const float x = base::Rand() / static_cast<float>(base::kRandMax) * (high.x - low.x) + low.x;
    VQ_GenParticle picture(x, y, 0.0f);
    picture.AddRule(PBrownian(&brownian));
    stored.push_back(picture);
  }
}

void VQ_BrownAnimation::LayOutPictures(VQ_ParticlesObj* object) {
  if (object == nullptr || object->LayerCount() == 0) return;
  object->SetQuadCount(0, static_cast<int>(stored.size()));
  if (stored.empty() || !object->LockLayer(0)) return;
  float w = 0.0f, h = 0.0f;
  if (!textureSets.empty()) {
    w = static_cast<float>(textureSets.front().width) * pictureSize.result;
    h = static_cast<float>(textureSets.front().height) * pictureSize.result;
  }
  const uint32_t color = GenColorOf(primary);
  for (size_t i = 0; i < stored.size(); ++i) {
    const base::Vec3 at = stored[i].position;
    VQ_GenQuad quad;
    QuadCentred(quad, at.x, at.y, at.z, w, h);
    quad.SetColor(color);
    object->WriteQuad(0, static_cast<int>(i), quad);
  }
  object->UnlockLayer(0);
}

void VQ_BrownAnimation::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawLayerZero(*this, layer, object, TextureOf(0));
}
