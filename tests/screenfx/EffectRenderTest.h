// The shared fixture of the shader-effect GL tests: scenes written by the scene builder over
// corners64x40.png and drawn at 64x40 through the headless renderer's own path, so a golden
// shows what zeqrender and the player show.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "screenfx/VQ_FX_Constructor.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/EffectScenes.h"

namespace effect_test {

inline const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png";

class EffectRenderTest : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 40;
    test::SceneGlTest::SetUp();
  }
  // The scene `bytes` at `time` seconds, at the fixture's size.
  test::Image Render(const std::vector<uint8_t>& bytes, double time = 0.5) {
    return RenderSceneBytes(bytes, {.time = time});
  }
  // The effect scene without any effect: the plain picture.
  test::Image Plain() {
    return Render(scenebuild::BuildEffectScene(kPicture, 64, 40, [] {
      return std::vector<VQ_FX_Constructor*>{};
    }));
  }
  // The largest channel difference of two pictures in columns [x0, x1) and rows [y0, y1)
  // (y1 < 0: every row).
  static int MaxDiff(const test::Image& a, const test::Image& b, int x0, int x1, int y0 = 0,
                     int y1 = -1) {
    if (y1 < 0) y1 = static_cast<int>(a.height);
    int worst = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
};

}  // namespace effect_test
