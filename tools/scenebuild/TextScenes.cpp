/*
 * Builds a one-slide scene that puts the two text families side by side, quad texts centred on x =
 * 160 and text sprites on x = 480. Two templates make the objects from a table of fixed picture
 * sizes: one gives a quad an embedded image link, the other copies the picture file's bytes into
 * the object. The builder then sets what is special to each text and adds it to the slide.
 * Positions are fixed pixels and don't follow the size of the backdrop.
 */
#include "tools/scenebuild/TextScenes.h"

#include <string>

#include "base/VQ_Error.h"
#include "scene/io/ResourceData.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "sprites/text/VQ_StaticText.h"
#include "sprites/text/VQ_StaticTextConstructor.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

namespace {

const std::filesystem::path kPictures = std::filesystem::path(GLIMVANE_SCENE_PICTURES);

// The sizes are typed in by hand and not read from the file, so a picture that is redrawn at
// another size needs its entry below changed as well.
struct Picture {
  const char* file;
  float width, height;
};
constexpr Picture kTitle{"texts_title.png", 165, 43};
constexpr Picture kScroll{"texts_scroll.png", 182, 30};
constexpr Picture kLink{"texts_link.png", 61, 26};

// Makes the quad exactly as large as the picture and centres it on (x, y), so the text is shown
// unscaled.
template <class T>
T* QuadText(const std::u16string& name, const Picture& p, float x, float y) {
  auto* t = new T();
  PlaceObject(*t, name);
  t->quad.SetFromSize(p.width, p.height, {x, y, 0.0f});
  t->spin.SetValue(0, nullptr);
  UseOurParticleLook(t->appearance, EmbeddedImageLink(kPictures / p.file));
  return t;
}

// Unlike QuadText this takes a width of its own, since a scrolling text can be wider than its
// picture. The height still comes from the picture.
template <class T>
T* SpriteText(const std::u16string& name, const Picture& p, float x, float y, float width) {
  auto* t = new T();
  PlaceObject(*t, name);
  // The id is derived from the name, so two sprites need different names to get different keys.
  t->key.id = FixedGuid(name + u" picture");
  t->key.name = name;
  t->position.value = {x, y, 0.0f};
  t->width.value = static_cast<unsigned>(width);
  t->height.value = static_cast<unsigned>(p.height);
  t->colour.value = 0x00FFFFFFu;
  t->effectLink = LibraryEffectLink(VQ_StaticTextConstructor::kTextSpriteEffectId);
  VQ_ByteBuffer bytes;
  // A picture that can't be read ends the build with an exception, so no scene is written with an
  // empty text.
  if (!bytes.ReadFile(kPictures / p.file))
    throw VQ_Error(u"Cannot read the picture", std::string("cannot read ") + p.file);
  t->pictureBytes.assign(bytes.Data(), bytes.Data() + bytes.Count());
  return t;
}

}  // namespace

std::vector<uint8_t> BuildTextsScene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Texts", picture);
    slide->mode = 1;  // one slide that stays

    // Texts on a quad, left: plain, shadowed, scrolling up, down, left, right (each on a random
    // timeline, which has cycles), a link.
    AddObject(*slide, QuadText<VQ_StaticText>(u"title", kTitle, 160, 50));
    auto* shadowed = QuadText<VQ_StaticText>(u"shadowed title", kTitle, 160, 110);
    shadowed->shadowOn.value = 1;
    shadowed->shadow.color.value = 0x00000000u;
    shadowed->shadow.alpha.SetValue(30, nullptr);
    shadowed->shadowDistance.value = 4;
    shadowed->shadowDirection.SetValue(315);  // down and to the right
    AddObject(*slide, shadowed);
    const char16_t* const quadNames[] = {u"scrolling up", u"scrolling down", u"scrolling left",
                                         u"scrolling right"};
    for (int d = 0; d < 4; ++d) {
      // The rows are 50 pixels apart: 180, 230, 280 and 330.
      auto* t = QuadText<VQ_ScrollingTex>(quadNames[d], kScroll, 160, 180 + 50.0f * d);
      // The index is the direction's code, so the order of quadNames matters: 0 is up and 3 is
      // right.
      t->direction.value = d;
      SetTimelineKind(*t, 1);
      AddObject(*slide, t);
    }
    AddObject(*slide, QuadText<VQ_TextLink>(u"link", kLink, 160, 420));

    // Text sprites, right: static, scrolling left, right, up, down (one tile per 4 s), a link.
    AddObject(*slide, SpriteText<VQ_StaticTextConstructor>(u"sprite title", kTitle, 480, 50,
                                                           kTitle.width));
    // The sprites number their directions differently from the quads, with 0 for left and 2 for
    // up. The two name lists can't be shared or reordered.
    const char16_t* const spriteNames[] = {u"sprite scrolling left", u"sprite scrolling right",
                                           u"sprite scrolling up", u"sprite scrolling down"};
    for (int d = 0; d < 4; ++d) {
      auto* t = SpriteText<VQ_ScrollingTextConstructor>(spriteNames[d], kScroll, 480,
                                                        180 + 50.0f * d, 240);
      t->direction.value = d;
      t->period.value = 4;
      // The tile is the picture's own 182 x 30 pixels inside a window 240 wide, so more than one
      // tile is needed to fill a row.
      t->tileWidth = kScroll.width;
      t->tileHeight = kScroll.height;
      AddObject(*slide, t);
    }
    AddObject(*slide, SpriteText<VQ_TextLinkConstructor>(u"sprite link", kLink, 480, 420,
                                                         kLink.width));
  });
}

}  // namespace scenebuild
