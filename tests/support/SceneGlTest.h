// Scene renders on the GL device: a scene written by the scene builder goes to a file in the
// test's own folder, the headless renderer draws it the way zeqrender and the player draw it
// (load, prepare, fixed steps to the time, one frame), and the frame comes back as a test
// picture for pixel probes and CheckGolden.
//
// Use: derive the fixture from test::SceneGlTest (set width_ and height_ before calling its
// SetUp, as with GlTest) and link test_scene_support. Build the bytes with
// scenebuild::WriteScene or one of the scenebuild Build...Scene helpers, then
//   const test::Image image = RenderSceneBytes(bytes, {.time = 1.5, .picturePosition = 0});
//   EXPECT_EQ(test::CheckGolden(image, "area/name.png", 8, 0.5), "");
// The frame has the fixture's size. Pictures a scene refers to go into Dir() (WritePng there,
// or WriteFile for bytes); the folder goes at TearDown. Goldens live in tests/golden/ and are
// rewritten with GLIMVANE_UPDATE_GOLDENS=1: look at them before committing them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/GlTest.h"
#include "tests/support/Image.h"

namespace zeqrender {
struct Picture;
}

namespace test {

// What one render asks of the renderer; the size is the fixture's back buffer.
struct SceneShot {
  double time = 0.0;        // scene time in seconds
  int picturePosition = 2;  // 0 stretch, 1 fit inside, 2 fill, 3 plain
  int frames = 1;           // frames drawn a step apart from `time`; the last is read back
};

Image ToImage(const zeqrender::Picture& picture);

class SceneGlTest : public GlTest {
 public:
  void TearDown() override;

  // The test's own folder under the temporary directory, made on first use.
  const std::filesystem::path& Dir();
  // Writes `bytes` to Dir()/name and returns the path; a write that fails fails the test.
  std::filesystem::path WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);

  // One frame of the scene file (or of the program's built-in scene) at the fixture's size.
  // Throws what the loader throws.
  Image RenderSceneFile(const std::filesystem::path& scene, const SceneShot& shot);
  Image RenderBuiltInScene(const SceneShot& shot);
  // The same for scene bytes, written first to a file of their own in Dir().
  Image RenderSceneBytes(const std::vector<uint8_t>& bytes, const SceneShot& shot);

 private:
  std::filesystem::path dir_;
  int scenes_ = 0;
};

}  // namespace test
