// Test and benchmark support: a concrete generator that draws `count` squares of the primary
// colour in a row centred on its centre, with the single-layer pass (pass 0) or with the
// texture-layer pass and Compose (pass 1, every square split over two layers, one picture
// each). Its record ("SquareGenerator", version 1: pass, half side, count) exists only here;
// Register() enters it in the scene-object registry.
#pragma once

#include <algorithm>
#include <cstdint>

#include "generators/base/VQ_ParticlesObj.h"
#include "generators/base/VQ_StaticGenerator.h"
#include "scene/registry/IOF_Readers.h"

namespace test {

class SquareGenerator : public VQ_StaticGenerator {
 public:
  SquareGenerator() = default;
  SquareGenerator(const SquareGenerator&) = default;

  static void Register() {
    RegisterClass<SquareGenerator>(VQ_ABObj_Constructor::Registry(), u"SquareGenerator");
  }

  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(u"SquareGenerator", 1);
    ar->Write(pass);
    ar->Write(half);
    ar->Write(count);
    return VQ_StaticGenerator::Write(ar);
  }
  bool Read(VQ_Archive& ar, int32_t) {
    ar->Read(pass);
    ar->Read(half);
    ar->Read(count);
    count = std::clamp(count, 0, 100000);
    zqk_string base;
    int32_t version = 0;
    ar->ReadRecordHead(base, version);
    return VQ_StaticGenerator::Read(ar, version);
  }
  void AttachRenderObject(VQ_ParticlesObj* object) override {
    VQ_StaticGenerator::AttachRenderObject(object);
    CreateRenderTarget();
    const int layers = pass == 0 ? 1 : 2;
    object->SetLayerCount(layers);
    const uint32_t color = GenVertexColor(primary.color.value, primary.alpha.result);
    const base::Vec3 c = centre.value;
    for (int i = 0; i < layers; ++i) {
      object->SetQuadCount(i, count);
      if (!object->LockLayer(i)) continue;
      for (int k = 0; k < count; ++k) {
        const float x = c.x + static_cast<float>(k - (count - 1) / 2) * 2.5f * half;
        VQ_GenQuad quad;
        // Pass 1: the left half of the square in layer 0, the right half in layer 1.
        if (pass == 0) {
          QuadCentred(quad, x, c.y, 0, 2 * half, 2 * half);
        } else {
          QuadCentred(quad, x + (i == 0 ? -half / 2 : half / 2), c.y, 0, half, 2 * half);
        }
        quad.SetColor(color);
        object->WriteQuad(i, k, quad);
      }
      object->UnlockLayer(i);
    }
  }
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override {
    if (pass == 0) {
      DrawSingleLayer(layer, object, TextureOf(0));
    } else {
      DrawTextureLayers(object->LayerCount() - 1, layer, object);
      Compose(layer);
    }
  }
  VQ_ParticleGenerator* Clone() const override { return new SquareGenerator(*this); }

  int32_t pass = 0;
  float half = 10;
  int32_t count = 1;
};

}  // namespace test
