// The scene reader the program plays with: scene files and the built-in scene read by the
// scene loader, wrapped as the player's scenes.
#pragma once

#include "host/player/PlayerScene.h"

namespace player {

SceneSource* DefaultSceneSource();

}  // namespace player
