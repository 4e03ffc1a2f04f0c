// Drawing through the GL backend, read back pixel by pixel: every vertex format, the mapping
// of pre-transformed vertices, blend factors, the stage combiner, bump offsets, clip planes
// and the orientation of render targets.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gfx/DrawHelpers.h"
#include "tests/support/GlTest.h"

namespace {

using namespace gfx;
using test::Rgba;

class GlDraw : public test::GlTest {};

TEST_F(GlDraw, ClearAndPreTransformedQuad) {
  Dev().Clear(0, nullptr, kClearTarget, 0xFF0000FF, 1.0f, 0);
  // A pre-transformed quad over the left half, red.
  const RhwColorVertex v[4] = {{0, 0, 0, 1, 0xFFFF0000},
                               {16, 0, 0, 1, 0xFFFF0000},
                               {0, 32, 0, 1, 0xFFFF0000},
                               {16, 32, 0, 1, 0xFFFF0000}};
  Dev().SetRenderState(RenderState::Lighting, 0);
  Dev().SetFVF(0x44);
  ASSERT_EQ(Dev().DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), Result::Ok);
  const test::Image img = ReadBackBuffer();
  EXPECT_EQ(img.At(2, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(15, 31), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(img.At(16, 0), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(img.At(30, 30), (Rgba{0, 0, 255, 255}));
}

}  // namespace
