// Scenes of the second group of lights (see LightScenes2.h).
#include "tools/scenebuild/LightScenes2.h"

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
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

std::vector<uint8_t> BuildLights2Scene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* under = AddPictureSlide(show, u"Underwater", picture);
    Relight<FakeUndervater>(*under)->effect.amplitude.SetValue(120u);
    AddWaves(*under);

    VQ_SlideContainer* ring = AddPictureSlide(show, u"Water ring", picture);
    Relight<VQ_WaterRingLight>(*ring);

    VQ_SlideContainer* mapped = AddPictureSlide(show, u"Water ring over the light map", picture);
    Relight<VQ_WaterRingLight>(*mapped)->lightMapSwitch.value = 1;
    AddWaves(*mapped);
  });
}

}  // namespace scenebuild
