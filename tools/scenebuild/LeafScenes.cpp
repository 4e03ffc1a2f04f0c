// The falling leaves of the meshes scene (see LeafScenes.h).
#include "tools/scenebuild/LeafScenes.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/FileReader.h"
#include "sprites/mesh/VQ_3D_in_2D_array.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

// An item holding the bytes of our file `relative` (below resources/scenes), named after it.
VQ_ResourceItem SceneFileItem(const std::string& relative) {
  const std::filesystem::path path =
      std::filesystem::path(GLIMVANE_SCENE_PICTURES).parent_path() / relative;
  std::string bytes;
  if (!base::ReadWholeFile(path, bytes)) throw std::runtime_error("cannot read " + path.string());
  VQ_ResourceItem item{path.filename().u16string()};
  item.SetBytes(bytes.data(), bytes.size());
  return item;
}

}  // namespace

void AddFallingLeaves(VQ_SlideContainer& slide, unsigned count) {
  auto* leaves = new VQ_3D_in_2D_array_Constructor();
  PlaceObject(*leaves, u"leaves");
  leaves->meshItem = SceneFileItem("meshes/leaf.x");
  leaves->pictureItem = SceneFileItem("pictures/leaf.png");
  leaves->leafCount.value = count;
  leaves->leaf.leafSize.value = 36;
  leaves->leaf.fallSpeed.value = 40;
  leaves->leaf.drift.value = 40;
  leaves->leaf.windChange.value = 30;
  leaves->leaf.spin.value = 100;
  leaves->leaf.direction.SetAngle(280);  // down, a little to the right
  AddObject(slide, leaves);
}

}  // namespace scenebuild
