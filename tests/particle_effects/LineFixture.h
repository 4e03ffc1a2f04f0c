// Test support for the ribbon lines: the recording device with our library, a timeline whose
// value, state, progress and cycle a test sets, straight paths, the lines' look (our line
// effect and a strip picture of the library), and reading the quads a layer holds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/lines/LineStrip.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/paths/SplinePath.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"

namespace line_test {

// A timeline that reports what the test sets.
class SetTimeline : public ZQK_Timing {
 public:
  float GetProgress() const override { return progress; }
  float GetCycleLength() const override { return cycle; }
  bool Write(VQ_Archive&) override { return true; }
  void Set(float v, int s, float p = 0.0f, float c = 0.0f) {
    value = v;
    state = s;
    progress = p;
    cycle = c;
  }
  float progress = 0.0f;
  float cycle = 0.0f;
};

// Makes `timeline` the object's current timeline under type index `type` (2: manual).
inline SetTimeline* UseTimeline(VQ_ABObj_Constructor& object, int type = 2) {
  auto* timeline = new SetTimeline();
  object.timing.value = type;
  object.timing.SetTiming(timeline);
  return timeline;
}

// A straight path along x from `from` to `to` (handles zero).
inline void StraightPath(SplinePath& path, base::Vec3 from, base::Vec3 to) {
  path.points.clear();
  path.AddPoint(DX_SmartPnt(from), nullptr);
  path.AddPoint(DX_SmartPnt(to), nullptr);
}

// A light that counts its light-map switches.
class CountingLight : public VQ_2D_Light {
 public:
  void SwitchLightMap(int& remaining, bool replace) override {
    ++switches;
    replaces += replace ? 1 : 0;
    --remaining;
  }
  int switches = 0;
  int replaces = 0;
};

// The line look: our line effect and the library's soft dot as the strip picture (64 x 64).
void UseLineLook(ZQK_ParticleAppearance& look, unsigned opacityPercent = 0);
// The system look: our particle effect and the soft dot.
void UseHeadLook(ZQK_ParticleAppearance& look);

// The first n quads of a layer (4 vertices each).
std::vector<DX_V::PCT> LayerQuads(ZQK_ParticleSystemMech& mech, int layer);
// True when every coordinate of every vertex is finite.
bool AllFinite(const std::vector<DX_V::PCT>& v);
// The smallest and largest x of the vertices.
float MinX(const std::vector<DX_V::PCT>& v);
float MaxX(const std::vector<DX_V::PCT>& v);

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual bool Tracing() const { return false; }
  // The render object around `line` (it attaches and resets it).
  ZQK_ParticleSystemMech& Run(ZQK_ParticleSystemCtrl* line);
  CountingLight& Light();

  std::unique_ptr<gfx::Device> device_;
  VQ_DocResManager manager_;
  ZQK_RenderContext context_;
  std::unique_ptr<ZQK_ParticleSystemMech> mech_;
  std::unique_ptr<CountingLight> light_;
};

}  // namespace line_test
