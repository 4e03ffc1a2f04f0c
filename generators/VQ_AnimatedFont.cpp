// Animated font (see VQ_AnimatedFont.h).
#include "generators/VQ_AnimatedFont.h"

#include <algorithm>

#include "generators/base/GenQuads.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

// A map entry's least bytes: the UTF-16 unit, an empty path's length word, the int64 value.
constexpr size_t kMinMapEntryBytes = 2 + 4 + 8;

}  // namespace

VQ_AnimatedFont::VQ_AnimatedFont() {
  frameClock.SetScale(0.01f, 0.0f);
  scale.SetScale(0.01f, 0.0f);
}

bool VQ_AnimatedFont::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_AnimatedFont", kVersion);
  ar->Write(text.value);
  ar->Write(frameClock.value);
  ar->Write(scale.value);
  ar->Write(layout1.value);
  ar->Write(layout2.value);
  ar->Write(layout3.value);
  ar->Write(static_cast<int32_t>(layout4.value));
  ar->Write(static_cast<int32_t>(characterMap.size()));
  for (const auto& [character, link] : characterMap) {
    ar->Write(static_cast<uint16_t>(character));
    ar->Write(link.path);
    ar->Write(link.key);
  }
  WriteImageLinks(ar, glyphImages);
  return VQ_StaticGenerator::Write(ar);
}

bool VQ_AnimatedFont::Read(VQ_Archive& ar, int32_t) {
  zqk_string line;
  uint32_t clock = 0, scale_value = 0, l1 = 0, l2 = 0, l3 = 0;
  int32_t l4 = 0;
  ar->Read(line);
  ar->Read(clock);
  ar->Read(scale_value);
  ar->Read(l1);
  ar->Read(l2);
  ar->Read(l3);
  ar->Read(l4);
  text.value = line;
  frameClock.SetValue(clock, nullptr);
  scale.SetValue(scale_value, nullptr);
  layout1.value = l1;
  layout2.value = l2;
  layout3.value = l3;
  layout4.value = l4;
  characterMap.clear();
  const uint32_t entries = ar->ReadCount(kMinMapEntryBytes, "character map entry count");
  for (uint32_t i = 0; i < entries; ++i) {
    uint16_t character = 0;
    VQ_LinkKey link;
    ar->Read(character);
    ar->Read(link.path);
    ar->Read(link.key);
    characterMap.emplace(static_cast<char16_t>(character), link);  // the first entry stays
  }
  glyphImages.clear();
  ReadImageLinks(ar, glyphImages);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_StaticGenerator::Read(ar, base_version);
}

void VQ_AnimatedFont::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_StaticGenerator::AttachRenderObject(object);
  object->SetLayerCount(1);
  glyphSets.clear();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    for (const VQ_ImageFileLink& link : glyphImages)
      glyphSets.push_back(manager->GetResourceTextures(link));
  LayOutGlyphs();
  ApplyScale();
}

size_t VQ_AnimatedFont::GlyphCount() const { return std::min(glyphSets.size(), stored.size()); }

void VQ_AnimatedFont::LayOutGlyphs() {
  if (renderObject == nullptr || renderObject->LayerCount() == 0) return;
  const size_t n = GlyphCount();
  renderObject->SetQuadCount(0, static_cast<int>(n));
  if (n == 0 || !renderObject->LockLayer(0)) return;
  for (size_t i = 0; i < n; ++i) {
    const base::Vec3 at = stored[i].position;
    VQ_GenQuad quad;
    QuadFromCorner(quad, at.x, at.y, at.z, static_cast<float>(glyphSets[i].width),
                   static_cast<float>(glyphSets[i].height));
    renderObject->WriteQuad(0, static_cast<int>(i), quad);
  }
  renderObject->UnlockLayer(0);
}

void VQ_AnimatedFont::ApplyScale() {
  const base::Vec3 c = centre.value;
  const float s = scale.result;
  const base::Matrix m = base::MatrixTranslation(-c.x, -c.y, -c.z) *
                         base::MatrixScaling(s, s, s) * base::MatrixTranslation(c.x, c.y, c.z);
  if (renderObject != nullptr && renderObject->LayerCount() > 0) {
    VQ_ParticlesObj::Layer& layer = renderObject->GetLayer(0);
    layer.local = m;
    layer.world = m;
  }
  scaledBounds.c0.value = base::Vec3TransformCoord(bounds.c0.value, m);
  scaledBounds.c1.value = base::Vec3TransformCoord(bounds.c1.value, m);
  scaledBounds.c2.value = base::Vec3TransformCoord(bounds.c2.value, m);
  scaledBounds.c3.value = base::Vec3TransformCoord(bounds.c3.value, m);
}

void VQ_AnimatedFont::Update(double time, VQ_ParticlesObj*) {
  frameClock.AdvanceClock(time);
  for (VQ_TextureSet& set : glyphSets) set.UpdateFrame(frameClock.total);
}

void VQ_AnimatedFont::Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) {
  gfx::Device* device = GetResourceDevice();
  if (layer == nullptr || object == nullptr || device == nullptr || object->LayerCount() == 0)
    return;
  const size_t n = std::min<size_t>(GlyphCount(), object->QuadCount(0));
  for (size_t i = 0; i < n; ++i) {
    gfx::Texture* frame = glyphSets[i].CurrentFrame();
    if (frame == nullptr) continue;
    device->SetTexture(0, frame);
    layer->DrawQuadRangeWithEffect(object->GetLayer(0), effect.Get(), static_cast<int>(i), 1);
  }
}
