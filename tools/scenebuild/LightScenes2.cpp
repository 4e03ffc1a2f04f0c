// Scenes of the second group of lights (see LightScenes2.h).
#include "tools/scenebuild/LightScenes2.h"

#include <cmath>
#include <numbers>

#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/FakeLake2D.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "screenfx/VQ_WavesFX.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

template <class Light>
Light* Relight(VQ_SlideContainer& slide) {
  auto* light = new Light();
  light->imageLink = slide.content->imageLink;
  slide.content = VQ_SafePtr<VQ_2D_Light>(light);
  return light;
}

void AddWaves(VQ_SlideContainer& slide) {
  auto* waves = new VQ_WavesFX();
  waves->mode.value = 1;
  AddEffect(slide, waves, 2560.0f, 1600.0f, {});
}

}  // namespace

std::vector<uint8_t> LakeNormalMap(int size) {
  const double k = 2.0 * std::numbers::pi / size;
  // h = sin(2 k x + 3 k y) + 0.6 sin(5 k x - k y) + 0.4 sin(k x + 4 k y), slopes scaled so the
  // largest stays within +-127.
  return BumpPicture(size, size, [k](int x, int y) {
    const double a = 2 * k * x + 3 * k * y, b = 5 * k * x - k * y, c = k * x + 4 * k * y;
    const double dx = 2 * std::cos(a) + 3.0 * std::cos(b) + 0.4 * std::cos(c);
    const double dy = 3 * std::cos(a) - 0.6 * std::cos(b) + 1.6 * std::cos(c);
    const double scale = 127.0 / 5.4;
    return std::pair<int8_t, int8_t>(static_cast<int8_t>(std::lround(dx * scale)),
                                     static_cast<int8_t>(std::lround(dy * scale)));
  });
}

FakeLake2D* MakeLake(VQ_SlideContainer& slide, const std::vector<uint8_t>& map) {
  FakeLake2D* lake = Relight<FakeLake2D>(slide);
  if (!map.empty()) {
    VQ_ResourceBlob blob;
    blob.SetBytes(map.data(), map.size());
    CurrentDocResManagerSlot()->GetTables().savedTargetTextures[lake->key] = blob;
  }
  return lake;
}

std::vector<uint8_t> BuildLights2Scene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* under = AddPictureSlide(show, u"Underwater", picture);
    Relight<FakeUndervater>(*under)->effect.amplitude.SetValue(120u);
    AddWaves(*under);

    MakeLake(*AddPictureSlide(show, u"Lake", picture), LakeNormalMap(64));

    VQ_SlideContainer* ring = AddPictureSlide(show, u"Water ring", picture);
    Relight<VQ_WaterRingLight>(*ring);

    VQ_SlideContainer* mapped = AddPictureSlide(show, u"Water ring over the light map", picture);
    Relight<VQ_WaterRingLight>(*mapped)->lightMapSwitch.value = 1;
    AddWaves(*mapped);
  });
}

}  // namespace scenebuild
