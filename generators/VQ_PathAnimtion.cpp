// Path animation (see VQ_PathAnimtion.h).
#include "generators/VQ_PathAnimtion.h"

#include <utility>
#include <vector>

#include "generators/GenCommon.h"
#include "generators/base/GenQuads.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "host/render/ZQK_RenderContext.h"

VQ_PathAnimtion::VQ_PathAnimtion() {
  moveSpeed.SetScale(3.0f, 0.0f);
  frameClock.SetScale(0.01f, 0.0f);
  frameClock.SetValue(100, nullptr);
  pictureSize.SetScale(0.01f, 0.0f);
}

bool VQ_PathAnimtion::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_PathAnimtion", kVersion);
  ar->Write(moveSpeed.value);
  ar->Write(pictureSize.value);
  ar->Write(static_cast<int32_t>(orientation.value));
  ar->Write(static_cast<int32_t>(flipVertically.value));
  ar->Write(static_cast<int32_t>(flipHorizontally.value));
  ar->Write(frameClock.value);
  return VQ_PathGenerator::Write(ar);
}

bool VQ_PathAnimtion::Read(VQ_Archive& ar, int32_t version) {
  uint32_t speed_value = 0, size_value = 0, clock = 100;
  int32_t turn = 0, flip_v = 0, flip_h = 0;
  ar->Read(speed_value);
  ar->Read(size_value);
  ar->Read(turn);
  ar->Read(flip_v);
  ar->Read(flip_h);
  if (version >= 2) ar->Read(clock);
  moveSpeed.SetValue(speed_value, nullptr);
  pictureSize.SetValue(size_value, nullptr);
  orientation.value = turn;
  flipVertically.value = flip_v;
  flipHorizontally.value = flip_h;
  frameClock.SetValue(clock, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_PathGenerator::Read(ar, base_version);
}

void VQ_PathAnimtion::AttachRenderObject(VQ_ParticlesObj* object) {
  if (!keepId) {
    if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) {
      const float w = context->sceneWidth, h = context->sceneHeight;
      path.points.clear();
      path.AddPoint(DX_SmartPnt({w / 3.0f, h / 2.0f, 0.0f}), nullptr);
      path.AddPoint(DX_SmartPnt({2.0f * w / 3.0f, h / 2.0f, 0.0f}), nullptr);
      keepId = true;
    }
  }
  VQ_PathGenerator::AttachRenderObject(object);
  stored.clear();
  object->SetLayerCount(1);
  walker.Reset();
}

void VQ_PathAnimtion::Update(double time, VQ_ParticlesObj* object) {
  moveSpeed.AdvanceClock(time);
  frameClock.AdvanceClock(time);
  if (!textureSets.empty()) textureSets.front().UpdateFrame(frameClock.total);
  LayOutPicture(object, moveSpeed.step);
}

void VQ_PathAnimtion::Walk(float step) {
  previous = position;
  walker.distanceToGo += step;
  walker.Advance(path.ControlPositions(), position);
}

void VQ_PathAnimtion::LayOutPicture(VQ_ParticlesObj* object, float step) {
  if (object == nullptr || object->LayerCount() == 0) return;
  if (path.points.empty()) {
    object->SetQuadCount(0, 0);
    return;
  }
  object->SetQuadCount(0, 1);
  if (!object->LockLayer(0)) return;
  float w = 0.0f, h = 0.0f;
  if (!textureSets.empty()) {
    w = static_cast<float>(textureSets.front().width) * pictureSize.result;
    h = static_cast<float>(textureSets.front().height) * pictureSize.result;
  }
  Walk(step);
  const base::Vec3 motion = position - previous;
  VQ_GenQuad quad;
  if (orientation.value == 1) {
    // Standing still the picture keeps its last direction instead of collapsing to nothing.
    if (base::Vec3Length(motion) > 0.0f) heading = base::Vec3Normalize(motion);
    const base::Vec3 d = heading;
    QuadFromAxes(quad, position, d * w, base::Vec3{d.y, -d.x, 0.0f} * h, 1.0f);
  } else {
    QuadCentred(quad, position.x, position.y, position.z, w, h);
  }
  DX_V::PCT* v = quad.v;
  bool flip_h = flipHorizontally.value != 0;
  if (orientation.value == 2 && motion.x <= 0.0f) flip_h = !flip_h;
  if (flip_h) {
    std::swap(v[0].u, v[2].u);
    std::swap(v[1].u, v[3].u);
  }
  bool flip_v = flipVertically.value != 0;
  if (orientation.value == 3 && motion.y > 0.0f) flip_v = !flip_v;
  if (flip_v) {
    std::swap(v[0].v, v[3].v);
    std::swap(v[1].v, v[2].v);
  }
  quad.SetColor(GenColorOf(primary));
  object->WriteQuad(0, 0, quad);
  object->UnlockLayer(0);
}

void VQ_PathAnimtion::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  DrawLayerZero(*this, layer, object, TextureOf(0));
}
