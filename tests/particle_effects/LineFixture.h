// Test support for the ribbon lines (on the framework's null-device fixture): a timeline whose
// value, state, progress and cycle a test sets, straight paths, the lines' look (our line
// effect and a strip picture of the library), and reading the quads a layer holds.
#pragma once

#include <vector>

#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/lines/LineStrip.h"
#include "scene/paths/SplinePath.h"
#include "tests/particles/NullSystemFixture.h"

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

// The line look: our line effect and the library's soft dot as the strip picture (64 x 64).
void UseLineLook(ZQK_ParticleAppearance& look, unsigned opacityPercent = 0);

// The first n quads of a layer (4 vertices each).
std::vector<DX_V::PCT> LayerQuads(ZQK_ParticleSystemMech& mech, int layer);
// True when every coordinate of every vertex is finite.
bool AllFinite(const std::vector<DX_V::PCT>& v);
// The smallest and largest x of the vertices.
float MinX(const std::vector<DX_V::PCT>& v);
float MaxX(const std::vector<DX_V::PCT>& v);

using particle_test::CountingLight;

// The shared null-device fixture, with a device that records no calls (so that allocation
// counts see only the lines).
class LineTest : public particle_test::NullSystemTest {
 protected:
  void SetUp() override;
};

}  // namespace line_test
