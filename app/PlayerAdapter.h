// The scene player behind the application object's player interface, drawing on the host
// window of a normal instance.
#pragma once

#include <memory>

#include "app/PlayerPort.h"

class BQApplication;

std::unique_ptr<ScenePlayerPort> MakeScenePlayer(BQApplication& app);
