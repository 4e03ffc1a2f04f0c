// Scene renders on the GL device (see SceneGlTest.h).
#include "tests/support/SceneGlTest.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "tools/zeqrender/SceneRender.h"

namespace test {

namespace {

zeqrender::Options OptionsFor(uint32_t width, uint32_t height, const SceneShot& shot) {
  zeqrender::Options options;
  options.width = width;
  options.height = height;
  options.time = shot.time;
  options.picturePosition = shot.picturePosition;
  options.frames = shot.frames;
  return options;
}

}  // namespace

Image ToImage(const zeqrender::Picture& picture) {
  Image image;
  image.width = picture.width;
  image.height = picture.height;
  image.rgba = picture.rgba;
  return image;
}

void SceneGlTest::TearDown() {
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
  GlTest::TearDown();
}

const std::filesystem::path& SceneGlTest::Dir() {
  if (dir_.empty()) {
    // A fresh folder per test: tests of one program may run side by side under ctest -j.
    std::string name = (std::filesystem::temp_directory_path() / "glimvane-scene-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a folder from " << name;
      name = (std::filesystem::temp_directory_path() / "glimvane-scene").string();
      std::filesystem::create_directories(name);
    }
    dir_ = name;
  }
  return dir_;
}

std::filesystem::path SceneGlTest::WriteFile(const std::string& name,
                                             const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = Dir() / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
  return path;
}

Image SceneGlTest::RenderSceneFile(const std::filesystem::path& scene, const SceneShot& shot) {
  return ToImage(zeqrender::RenderScene(Dev(), scene, OptionsFor(width_, height_, shot)));
}

Image SceneGlTest::RenderBuiltInScene(const SceneShot& shot) {
  return ToImage(zeqrender::RenderBuiltInScene(Dev(), OptionsFor(width_, height_, shot)));
}

Image SceneGlTest::RenderSceneBytes(const std::vector<uint8_t>& bytes, const SceneShot& shot) {
  return RenderSceneFile(WriteFile("scene" + std::to_string(scenes_++) + ".zeq", bytes), shot);
}

}  // namespace test
