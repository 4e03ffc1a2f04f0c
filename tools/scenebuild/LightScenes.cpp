// The light layers' scene (see LightScenes.h).
#include "tools/scenebuild/LightScenes.h"

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_GlassBallLight.h"
#include "screenfx/VQ_MatrixCodeLight.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

template <class Layer>
Layer* Add(VQ_SlideShow_Light& show, const std::u16string& name,
           const std::filesystem::path& picture, Layer* layer) {
  AddLayerSlide(show, name, picture, layer);
  return layer;
}

}  // namespace

VQ_2D_Light* AddLayerSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                           const std::filesystem::path& picture, VQ_2D_Light* layer) {
  // The plain light the slide is made with hands over its embedded picture link.
  VQ_SlideContainer* slide = AddPictureSlide(show, name, picture);
  slide->showTime = 10.0f;
  layer->imageLink = slide->content->imageLink;
  slide->content = VQ_SafePtr<VQ_2D_Light>(layer);
  return layer;
}

std::vector<uint8_t> BuildLayerScene(const std::filesystem::path& picture, VQ_2D_Light* layer,
                                     const std::function<void(VQ_2D_Light&)>& adjust) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    AddLayerSlide(show, u"Slide 0", picture, layer);
    if (adjust) adjust(*layer);
    show.slides.back()->mode = 1;  // stays
  });
}

std::vector<uint8_t> BuildLightsScene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    auto* gradient = Add(show, u"Glass ball", picture, new VQ_GlassBallLight());
    gradient->rotationMode.value = 3;
    gradient->lensDepth.value = 40;
    gradient->topColor.value = 0x00603010u;     // a dark blue at the top
    gradient->bottomColor.value = 0x00A0C0E0u;  // a light sand at the bottom
    gradient->bandOn.value = 1;

    auto* framed = Add(show, u"Glass ball on the picture", picture,
                                 new VQ_GlassBallLight());
    framed->pictureSwitch.value = 1;
    framed->backdropLink = framed->imageLink;
    framed->rotationMode.value = 1;
    framed->size.value = 80;

    auto* code = Add(show, u"Matrix code", picture, new VQ_MatrixCodeLight());
    code->normalColor.value = 0x0040FF40u;
    code->brightColor.value = 0x00E0FFE0u;
    code->density.value = 40;
    code->sparkle.value = 1;

    auto* luminance = Add(show, u"Matrix code by luminance", picture,
                                    new VQ_MatrixCodeLight());
    luminance->backgroundMode.value = 1;
    luminance->normalColor.value = 0x0040FF40u;
    luminance->brightColor.value = 0x00FFFFFFu;
    luminance->density.value = 60;
    luminance->cellSize.value = 12;
  });
}

}  // namespace scenebuild
