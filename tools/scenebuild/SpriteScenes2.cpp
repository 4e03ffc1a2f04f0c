// The second sprite effects' scene (see SpriteScenes2.h).
#include "tools/scenebuild/SpriteScenes2.h"

#include <string>

#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "scene/timing/TimeLines.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/effects/VQ_FishConstructor.h"
#include "sprites/effects/VQ_FogConstructor.h"
#include "sprites/effects/VQ_GodRayConstructor.h"
#include "sprites/effects/VQ_GrassConstructor.h"
#include "sprites/effects/VQ_LightingConstructor.h"
#include "sprites/effects/VQ_SparkleConstructor.h"
#include "sprites/effects/VQ_StatObjConstructor.h"
#include "tools/scenebuild/ExplosionObject.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

// Makes an embedded link to a file in the pictures directory that the build sets through
// GLIMVANE_SCENE_PICTURES, so callers give bare file names.
VQ_ImageFileLink Picture(const char* file) {
  return EmbeddedImageLink(std::filesystem::path(GLIMVANE_SCENE_PICTURES) / file);
}

// A sprite effect named `name` with `count` sprites of `size` showing `picture`, over the view
// fractions l, r, t, b.
template <class T>
T* Effect(const char16_t* name, unsigned count, unsigned size, const char* picture, float l,
          float r, float t, float b) {
  // Covers only the settings that the effects of this scene share. The caller gets the raw
  // pointer, sets what is special to its effect and then hands the object to AddObject.
  auto* e = new T();
  PlaceObject(*e, name);
  e->spriteCount.value = count;
  e->size.value = size;
  e->imageLink = Picture(picture);
  e->left = l;
  e->right = r;
  e->top = t;
  e->bottom = b;
  return e;
}

// A static object (or flower, discharge) of one sprite centred on (x, y) pixels.
template <class T>
T* Placed(const char16_t* name, unsigned size, const char* picture, float x, float y) {
  // The bounds stay the whole view here, since the position goes into the placement's two extra
  // values. These hold whole pixels and the cast cuts the fraction off: a flower at 0.18 of a 640
  // pixel width is at 115.2 and lands on 115.
  T* e = Effect<T>(name, 1, size, picture, 0.0f, 1.0f, 0.0f, 1.0f);
  e->placement.extra1.value = static_cast<int>(x);
  e->placement.extra2.value = static_cast<int>(y);
  return e;
}

// Gives each slide of this scene the same timing, 9 s in all with both fades. The returned slide
// is the one already added to the show, so objects can be put on it straight away.
VQ_SlideContainer* Slide(VQ_SlideShow_Light& show, const std::u16string& name,
                         const std::filesystem::path& picture) {
  VQ_SlideContainer* slide = AddPictureSlide(show, name, picture);
  slide->fadeIn = 0.5f;
  slide->showTime = 8.0f;
  slide->fadeOut = 0.5f;
  return slide;
}

}  // namespace

// Two ways of placing meet here. The effects of many sprites take fractions of the view and ignore
// w and h; the flowers and the sign are single sprites and need pixels, so their fractions are
// multiplied by w and h first.
void AddAmbientSprites(VQ_SlideContainer& slide, float w, float h) {
  auto* rays = Effect<VQ_GodRayConstructor>(u"god rays", 5, 70, "sprites_ray.png", 0.05f, 0.8f,
                                            0.0f, 1.0f);
  rays->blendMode.value = 1;
  rays->transparency.SetValue(30, nullptr);
  rays->phaseSpeed = 0.25f;
  rays->phaseMin = 0.35f;
  AddObject(slide, rays);

  auto* fog = Effect<VQ_FogConstructor>(u"fog", 7, 220, "sprites_fog.png", 0.0f, 1.0f, 0.55f,
                                        0.95f);
  AddObject(slide, fog);

  auto* grass = Effect<VQ_GrassConstructor>(u"grass", 90, 56, "sprites_grass.png", 0.0f, 1.0f,
                                            0.0f, 1.0f);
  grass->scaleMin = 0.7f;
  grass->scaleMax = 1.3f;
  grass->swayAmplitude = 6.0f;
  AddObject(slide, grass);

  // Each pair is a flower's centre as fractions of the width and height. The names below use one
  // digit character, so the table can hold up to nine entries before they stop being numbers.
  const float flowers[][2] = {{0.18f, 0.93f}, {0.34f, 0.95f}, {0.61f, 0.92f}, {0.83f, 0.94f}};
  int n = 0;
  for (const auto& at : flowers) {
    // The name takes n before the increment and the code below sees it after: the first flower is
    // "flower 1" and n is then 1.
    const std::u16string name = u"flower " + std::u16string(1, static_cast<char16_t>(u'1' + n++));
    auto* flower = Placed<VQ_FlowerConstructor>(name.c_str(), 64, "sprites_flower.png",
                                                at[0] * w, at[1] * h);
    flower->swayAmplitude = 4.0f;
    // Gives each flower its own speed, so that they don't move in step: 85, 110, 135 and 160 for n
    // from 1 to 4.
    flower->spriteSpeed.SetValue(60 + 25 * n, nullptr);
    AddObject(slide, flower);
  }

  auto* sign = Placed<VQ_StatObjConstructor>(u"sign", 110, "sprites_sign.png", 0.8f * w,
                                             0.3f * h);
  sign->angle.value = 15;  // turned a little clockwise
  AddObject(slide, sign);

  auto* sparkles = Effect<VQ_SparkleConstructor>(u"sparkles", 30, 28, "sprites_glint.png", 0.0f,
                                                 1.0f, 0.0f, 0.6f);
  sparkles->blendMode.value = 1;
  sparkles->phaseSpeed = 1.2f;
  AddObject(slide, sparkles);
}

// The size parameters are unnamed because everything here is placed by view fractions alone; they
// keep the signature in line with the other two functions.
void AddCreatureSprites(VQ_SlideContainer& slide, float, float) {
  auto* fish = Effect<VQ_FishConstructor>(u"fish", 6, 64, "sprites_fish.png", 0.0f, 1.0f, 0.45f,
                                          1.0f);
  fish->scaleMin = 0.7f;
  AddObject(slide, fish);

  // Ghosts: on for 2 to 3 s, off for 0.5 to 1.5 s, fading 0.8 s each way.
  auto* ghosts = Effect<VQ_GhostConstructor>(u"ghosts", 3, 90, "sprites_ghost.png", 0.1f, 0.9f,
                                             0.15f, 0.7f);
  ghosts->transparency.SetValue(20, nullptr);
  // The kind must be set before the cast below. The static_cast is unchecked and relies on the
  // current timeline being the random one that kind 1 selects.
  SetTimelineKind(*ghosts, 1);
  auto* random = static_cast<ZQK_RandomTimeLine*>(ghosts->timing.Current());
  // These times count hundredths of a second, so 50 is 0.5 s and 300 is 3 s.
  random->times.waitRange = {50, 150};
  random->times.onRange = {200, 300};
  random->times.fadeIn.SetValue(80);
  random->times.fadeOut.SetValue(80);
  AddObject(slide, ghosts);

  auto* birds = Effect<VQ_BirdConstructor>(u"birds", 5, 60, "sprites_bird.png", 0.0f, 1.0f, 0.0f,
                                           0.4f);
  birds->scaleMin = 0.6f;
  AddObject(slide, birds);
}

// The lightning is spread by view fractions, while the discharges and the explosion are centred on
// pixels worked out from w and h.
void AddFlashSprites(VQ_SlideContainer& slide, float w, float h) {
  auto* bolts = Effect<VQ_LightingConstructor>(u"lightning", 3, 180, "sprites_lightning.png",
                                               0.05f, 0.95f, 0.0f, 0.8f);
  bolts->delayMin.value = 20;  // 0.2 to 1.2 s between flashes
  bolts->delayMax.value = 120;
  AddObject(slide, bolts);

  const float sparks[][2] = {{0.25f, 0.75f}, {0.75f, 0.7f}};
  int n = 0;
  for (const auto& at : sparks) {
    const std::u16string name =
        u"discharge " + std::u16string(1, static_cast<char16_t>(u'1' + n++));
    auto* spark = Placed<VQ_DischargeConstructor>(name.c_str(), 110, "sprites_sparks.png",
                                                  at[0] * w, at[1] * h);
    spark->blendMode.value = 1;
    spark->stripFrameCount = 4;
    spark->stripOn = 1;
    // n has already moved on in the name above, so the two strips run at different rates: 12 for
    // the first and 16 for the second.
    spark->stripRate = 8.0f + 4.0f * n;
    AddObject(slide, spark);
  }
  // On a 640 x 480 picture the centre is at (320, 201.6).
  AddObject(slide, MakeExplosion(0.5f * w, 0.42f * h, 220, true));
}

std::filesystem::path Sprites2Backdrop() {
  return std::filesystem::path(GLIMVANE_SCENE_PICTURES) / "bursts_backdrop.png";
}

std::vector<uint8_t> BuildSprites2Scene(const std::filesystem::path& picture) {
  // The three slides are added in the order in which they play, inside the callback that
  // WriteScene runs on the show.
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* ambient = Slide(show, u"Ambient", picture);
    // The fallback size, kept when there is no resource manager or the picture's textures report
    // no size. It matches the default backdrop.
    float w = 640.0f, h = 480.0f;
    if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
      // The size can be asked for only after the first slide exists, because the lookup goes by
      // that slide's image link.
      const VQ_TextureSet& set = manager->GetTextures(ambient->content->imageLink);
      // Both sides must be positive before either is taken, so a half-known size never mixes with
      // the fallback.
      if (set.width > 0 && set.height > 0) {
        w = static_cast<float>(set.width);
        h = static_cast<float>(set.height);
      }
    }
    AddAmbientSprites(*ambient, w, h);
    // All three slides show the same picture, so the size measured on the first one serves here
    // too.
    AddCreatureSprites(*Slide(show, u"Creatures", picture), w, h);
    AddFlashSprites(*Slide(show, u"Flashes", picture), w, h);
  });
}

}  // namespace scenebuild
