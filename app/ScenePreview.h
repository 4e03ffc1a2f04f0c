// The application object of "glimvane -f SCENE": the scene player on the host window, showing
// the built-in scene at once and the given scene as soon as it has been read on a loader
// thread, behind the desktop. Made by main before the entry point runs, so that it is the
// program's application object.
#pragma once

#include <memory>
#include <string>

#include "app/BQApplication.h"

namespace player {
class ScenePlayer;
}

class ScenePreviewApplication : public BQApplication {
 public:
  ScenePreviewApplication();
  ~ScenePreviewApplication() override;

  bool RunScreensaver() override;
  void RenderOneFrame() override;
  void PauseRendering(bool pause) override;
  void OnDisplayChange() override;
  void Stop() override;
  int Suspend() override;
  // The window is about to go (or the instance is suspended): the player ends with the
  // window, before the display connection closes.
  void RemoveTrayIcon() override;

  player::ScenePlayer* Player() const { return player_.get(); }

 private:
  std::unique_ptr<player::ScenePlayer> player_;
  std::string scene_;
  bool suspending_ = false;
};

// Whether the command line asks for a scene ("-f PATH" naming a regular file).
bool WantsScenePreview(int argc, char** argv);
