/*
 * Gives a look the line effect and a single library picture, copies a layer's quads out of the
 * mech so that a test can measure vertices after the layer is unlocked, and puts a null device
 * that records no calls in place of the base fixture's.
 */
#include "tests/particle_effects/LineFixture.h"

#include <algorithm>
#include <cmath>

#include "scene/resources/ResourceDevice.h"

namespace line_test {

void UseLineLook(ZQK_ParticleAppearance& look, unsigned opacityPercent) {
  look.effectLink = VQ_HLSLEffectFile(kLineEffectId, kLibraryFileName);
  VQ_NamedFileLinkData data;
  data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
  look.textureLink.Assign(data);
  look.colors.opacity.SetValue(opacityPercent);
}

// The vertices are copied before UnlockLayer, so the result doesn't depend on the locked memory: 3
// quads give 12 vertices. No quads, or a null lock, gives an empty vector without an unlock.
std::vector<DX_V::PCT> LayerQuads(ZQK_ParticleSystemMech& mech, int layer) {
  const int n = mech.QuadCount(layer);
  if (n == 0) return {};
  const DX_V::PCT* v = mech.LockQuads(layer, n);
  if (v == nullptr) return {};
  std::vector<DX_V::PCT> out(v, v + 4 * n);
  mech.UnlockLayer(layer);
  return out;
}

bool AllFinite(const std::vector<DX_V::PCT>& v) {
  return std::all_of(v.begin(), v.end(), [](const DX_V::PCT& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::isfinite(p.u) && std::isfinite(p.v);
  });
}

// An empty vector gives +infinity here and -infinity in MaxX.
float MinX(const std::vector<DX_V::PCT>& v) {
  float m = INFINITY;
  for (const auto& p : v) m = std::min(m, p.x);
  return m;
}

float MaxX(const std::vector<DX_V::PCT>& v) {
  float m = -INFINITY;
  for (const auto& p : v) m = std::max(m, p.x);
  return m;
}

void LineTest::SetUp() {
  NullSystemTest::SetUp();
  RegisterParticleEffectClasses();
  gfx::PresentParams params;
  params.backBufferWidth = 200;
  params.backBufferHeight = 100;
  gfx::NullOptions options;
  options.trace = false;
  device_ = gfx::Device::CreateNull(params, options);
  SetResourceDevice(device_.get());
}

}  // namespace line_test
