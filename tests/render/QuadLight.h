// Test and benchmark helper: stands in for the 2D light where the blur surface draws. Its
// full-screen quad covers the target it was told of, and it draws that quad through every pass
// of the effect.
#pragma once

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/VQ_Quads.h"

namespace test {

// A quad over a w x h target, corners in strip order.
inline VQ_TexQuad FullQuad(float w, float h) {
  VQ_TexQuad q;
  const float xy[4][2] = {{0, h}, {0, 0}, {w, h}, {w, 0}};
  for (int i = 0; i < 4; ++i) {
    q.corners[i].x = xy[i][0];
    q.corners[i].y = xy[i][1];
  }
  return q;
}

class QuadLight {
 public:
  explicit QuadLight(gfx::Device& d) : device_(d) {}
  void BeginTarget(int w, int h, int) {
    quad_.SetTexture(VQ_Texture(), FullQuad(static_cast<float>(w), static_cast<float>(h)));
  }
  void EndTarget() {}
  const VQ_ScreenQuad& GetScreenQuad() const { return quad_; }
  void DrawWithEffect(const VQ_ScreenQuad& quad, const VQ_Effect& effect) {
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      quad.vertices.Bind(device_);
      device_.DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
      effect->EndPass();
    }
    effect->End();
  }

 private:
  gfx::Device& device_;
  VQ_ScreenQuad quad_;
};

}  // namespace test
