// The 3D mesh objects' scene (see MeshScenes.h).
#include "tools/scenebuild/MeshScenes.h"

#include <algorithm>

#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "sprites/mesh/VQ_ButterflyConstructor.h"
#include "tools/scenebuild/ClockScene.h"
#include "tools/scenebuild/LeafScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

const std::filesystem::path kPictures(GLIMVANE_SCENE_PICTURES);

VQ_ButterflyConstructor* Butterflies(const std::u16string& name, unsigned count, unsigned size,
                                     float l, float r, float t, float b) {
  auto* flies = new VQ_ButterflyConstructor();
  PlaceObject(*flies, name);
  flies->instanceCount.value = count;
  flies->size.value = size;
  flies->left = l;
  flies->right = r;
  flies->top = t;
  flies->bottom = b;
  flies->pictureLink = EmbeddedImageLink(kPictures / "butterfly_wing.png");
  return flies;
}

}  // namespace

void AddButterflies(VQ_SlideContainer& slide) {
  AddObject(slide, Butterflies(u"butterflies", 5, 200, 0.1f, 0.9f, 0.15f, 0.85f));
  VQ_ButterflyConstructor* large = Butterflies(u"large butterflies", 2, 300, 0.3f, 0.7f, 0.3f, 0.7f);
  large->wingScale = 1.2f;
  large->speed.value = 40;
  AddObject(slide, large);
}

std::vector<uint8_t> BuildMeshesScene(const std::filesystem::path& picture) {
  const std::filesystem::path path =
      picture.empty() ? std::filesystem::path(GLIMVANE_LIBRARY_PICTURES) / "backdrop5.png"
                      : picture;
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Meshes", path);
    slide->mode = 1;  // one slide that stays
    AddButterflies(*slide);
    int w = 256, h = 256;
    if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
      const VQ_TextureSet& set = manager->GetTextures(slide->content->imageLink);
      if (set.width > 0 && set.height > 0) {
        w = static_cast<int>(set.width);
        h = static_cast<int>(set.height);
      }
    }
    AddClock(*slide, w * 4 / 5, h / 4, static_cast<unsigned>(std::min(w, h) * 2 / 5));
    AddFallingLeaves(*slide, 30);
  });
}

}  // namespace scenebuild
