// The sprite effects' scene (see SpriteScenes.h).
#include "tools/scenebuild/SpriteScenes.h"

#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/flow/VQ_FlowConstructor.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

void SetView(VQ_ViewObjCtrl& object, float l, float r, float t, float b) {
  object.left = l;
  object.right = r;
  object.top = t;
  object.bottom = b;
}

void SetEdges(VQ_FlowConstructor& flow, int mode, unsigned fade, unsigned pauseMax) {
  for (VQ_BoundControl* e : {&flow.topEdge, &flow.bottomEdge, &flow.leftEdge, &flow.rightEdge}) {
    e->mode.value = mode;
    e->fadeOut.value = fade;
    e->fadeIn.value = fade;
    e->pauseMin.value = 0;
    e->pauseMax.value = pauseMax;
  }
}

}  // namespace

void AddSprites1Objects(VQ_SlideContainer& slide, float w, float h) {
  auto* snow = new VQ_FlowConstructor();
  snow->name = u"snow";
  SetView(*snow, 0.0f, 1.0f, 0.0f, 1.0f);
  snow->spriteCount.value = 80;
  snow->size.value = 14;
  snow->scaleMin = 0.5f;
  snow->scaleMax = 1.0f;
  snow->speed = 45.0f;
  snow->turbulence.SetValue(8, nullptr);  // 24 px/s sideways
  snow->driftRate.SetValue(6, nullptr);   // 1.5 changes a second
  snow->direction.SetValue(280, nullptr);
  snow->transparency.SetValue(10, nullptr);
  snow->imageLink = LibraryImageLink(2022);  // a soft white dot
  SetEdges(*snow, 0, 400, 300);
  AddObject(slide, snow);

  auto* bubbles = new VQ_FlowConstructor();
  bubbles->name = u"bubbles";
  SetView(*bubbles, 0.05f, 0.45f, 0.45f, 0.95f);
  bubbles->spriteCount.value = 6;
  bubbles->size.value = 28;
  bubbles->scaleMin = 0.6f;
  bubbles->scaleMax = 1.0f;
  bubbles->speed = 90.0f;
  bubbles->direction.SetValue(35, nullptr);
  bubbles->blendMode.value = 1;
  bubbles->imageLink = LibraryImageLink(2026);
  SetEdges(*bubbles, 1, 0, 0);
  AddObject(slide, bubbles);

  auto* rain = new VQ_RainConstructor();
  rain->name = u"rain";
  SetView(*rain, 0.55f, 0.95f, 0.0f, 1.0f);
  rain->spriteCount.value = 40;
  rain->size.value = 26;
  rain->speed = 500.0f;
  rain->direction.SetValue(265, nullptr);
  rain->phaseSpeed = 1.5f;
  rain->phaseMin = 0.25f;
  rain->transparency.SetValue(20, nullptr);
  rain->imageLink = LibraryImageLink(2027);
  AddObject(slide, rain);

  auto* discharge = new VQ_DischargeFXConstructor();
  discharge->name = u"discharge";
  discharge->spriteCount.value = 8;
  discharge->size.value = 24;
  discharge->startPoint.value = {0.15f * w, 0.3f * h, 0.0f};
  discharge->endPoint.value = {0.85f * w, 0.22f * h, 0.0f};
  discharge->overlayLink = LibraryImageLink(2022);  // the glow picture: a soft dot
  AddObject(slide, discharge);
}

std::vector<uint8_t> BuildSprites1Scene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Sprites", picture);
    slide->mode = 1;  // one slide that stays
    float w = 800.0f, h = 600.0f;
    if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
      const VQ_TextureSet& set = manager->GetTextures(slide->content->imageLink);
      if (set.width > 0 && set.height > 0) {
        w = static_cast<float>(set.width);
        h = static_cast<float>(set.height);
      }
    }
    AddSprites1Objects(*slide, w, h);
  });
}

}  // namespace scenebuild
