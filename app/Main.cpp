// The glimvane executable.
#include <memory>

#include "app/ScenePreview.h"
#include "app/WinMain.h"

int main(int argc, char** argv) {
  // "-f SCENE" plays that scene through the scene player; made first, it is the program's
  // application object.
  std::unique_ptr<ScenePreviewApplication> preview;
  if (WantsScenePreview(argc, argv)) preview = std::make_unique<ScenePreviewApplication>();
  return WinMain(argc, argv);
}
