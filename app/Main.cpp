// The glimvane executable.
#include <memory>

#include "app/BQApplication.h"
#include "app/ScenePlayerBridge.h"
#include "app/WinMain.h"

int main(int argc, char** argv) {
  // "-f SCENE" plays that scene through the scene player.
  if (WantsScenePreview(argc, argv))
    BQApplication::Instance().SetPlayer(std::make_unique<ScenePlayerBridge>());
  return WinMain(argc, argv);
}
