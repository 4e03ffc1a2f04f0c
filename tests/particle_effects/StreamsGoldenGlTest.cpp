// Golden renders of the stream, smoke 2, vortex, ray and rain systems on the headless GL device:
// a one-object scene per class from the scene builder (the object in a 200 x 200 cell of our
// 256 x 256 backdrop), drawn by the headless renderer's own path at 3 s. The smoke 2 is made as
// the stream (corners and look) and so draws the stream's golden. The scene files are the scene fuzzer's
// seeds (tests/fuzz/corpus/fuzz_scene/streams_*).
//
// Tolerances: llvmpipe filters the same way on every run; the margins (max 8, mean 0.5) only
// absorb rounding differences between Mesa versions. Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/particle_effects/streams_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "particle_effects/ParticleEffectClasses.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/scenebuild/StreamScenes.h"

namespace {

using scenebuild::StreamsKind;

const std::filesystem::path kSource(GLIMVANE_SOURCE_DIR);
const std::filesystem::path kPicture = kSource / "resources/library/pictures/backdrop5.png";

class StreamsGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 256;
    height_ = 256;
    test::SceneGlTest::SetUp();
    RegisterParticleEffectClasses();
  }
  test::Image Render(const char* name, StreamsKind kind, bool likeStream = false) {
    const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
      scenebuild::AddStreamsObject(*slide, kind, {28, 28, 200, 200}, likeStream);
    });
    const auto path = WriteFile(std::string(name) + ".zeq", bytes);
    if (std::getenv("GLIMVANE_UPDATE_GOLDENS") != nullptr) {
      const auto seed = kSource / "tests/fuzz/corpus/fuzz_scene" / (std::string("streams_") + name);
      std::ofstream(seed, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return RenderSceneFile(path, {.time = 3.0, .picturePosition = 0});
  }
};

TEST_F(StreamsGolden, EachClassDraws) {
  const struct {
    const char* name;
    StreamsKind kind;
    bool likeStream;
    const char* golden;
  } cases[] = {
      {"stream", StreamsKind::kStream, false, "streams/stream.png"},
      {"smoke2", StreamsKind::kSmoke2, true, "streams/stream.png"},
      {"vortex", StreamsKind::kVortex, false, "streams/vortex.png"},
      {"rays", StreamsKind::kRays, false, "streams/rays.png"},
      {"rain", StreamsKind::kRain, false, "streams/rain.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Image image = Render(c.name, c.kind, c.likeStream);
    EXPECT_EQ(test::CheckGolden(image, c.golden, 8, 0.5), "");
  }
}

}  // namespace
