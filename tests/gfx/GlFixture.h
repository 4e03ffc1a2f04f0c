// The fixture of the GL drawing tests: render-target textures, filled textures, read-back and
// a screen quad of pre-transformed vertices.
#pragma once

#include <cstring>
#include <vector>

#include "tests/gfx/DrawHelpers.h"
#include "tests/support/GlTest.h"

namespace gfx {

using test::Rgba;

inline Rgba FromArgb(Color c) {
  return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
}

class GlDraw : public test::GlTest {
 public:
  // A render-target texture bound as target 0 (no depth), cleared to a colour.
  Ptr<Texture> Target(uint32_t w, uint32_t h, Color clear = 0) {
    Ptr<Texture> rt = Dev().CreateTexture(w, h, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                          Pool::Default);
    EXPECT_TRUE(rt);
    Dev().SetRenderTarget(0, rt->GetSurfaceLevel(0).Get());
    Dev().SetDepthStencilSurface(nullptr);
    Dev().Clear(0, nullptr, kClearTarget, clear, 1.0f, 0);
    return rt;
  }

  test::Image Read(Texture& t) { return test::ReadSurface(*t.GetSurfaceLevel(0)); }

  // A managed texture filled from ARGB values, row by row.
  Ptr<Texture> MakeTexture(uint32_t w, uint32_t h, const std::vector<Color>& argb,
                           Format f = Format::A8R8G8B8) {
    Ptr<Texture> t = Dev().CreateTexture(w, h, 1, 0, f, Pool::Managed);
    EXPECT_TRUE(t);
    LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (uint32_t y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &argb[y * w], w * 4);
    t->UnlockRect(0);
    return t;
  }

  // A screen quad over the whole target with diffuse colour c and texture coordinates 0..1.
  void ScreenQuad(float w, float h, Color c = 0xFFFFFFFF, float u0 = 0, float v0 = 0,
                  float u1 = 1, float v1 = 1) {
    const RhwColorTexVertex v[4] = {{0, 0, 0, 1, c, u0, v0},
                                    {w, 0, 0, 1, c, u1, v0},
                                    {0, h, 0, 1, c, u0, v1},
                                    {w, h, 0, 1, c, u1, v1}};
    Dev().SetFVF(0x144);
    ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]),
              Result::Ok);
  }

  void Unlit() { Dev().SetRenderState(RenderState::Lighting, 0); }
};

}  // namespace gfx
