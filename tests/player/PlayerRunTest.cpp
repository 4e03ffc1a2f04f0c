// glimvane -f on a private X server: the demo scene plays in the host window at the bottom of
// the stack, so a normal window stays on top of it. The screen, reduced to block averages (the
// camera moves slowly), is compared with a golden picture. A scene's embedded music, on SDL's
// disk driver, is written to the private sound folder and played over and over, and the Mute
// setting silences it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/audio/DiskCapture.h"
#include "tests/platform/desktop/XServer.h"
#include "tests/support/Image.h"
#include "tools/scenebuild/SceneBuilder.h"

// Xlib after gtest: its macros (None, Bool) would break gtest's templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

constexpr int kBlock = 30;  // 1920 x 1080 -> 64 x 36 block averages

test::Image ScreenBlocks(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes a{};
  XGetWindowAttributes(display, root, &a);
  XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(a.width),
                           static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  test::Image out;
  if (shot == nullptr) return out;
  out.width = static_cast<uint32_t>(a.width / kBlock);
  out.height = static_cast<uint32_t>(a.height / kBlock);
  out.rgba.assign(size_t{out.width} * out.height * 4, 255);
  for (uint32_t by = 0; by < out.height; ++by) {
    for (uint32_t bx = 0; bx < out.width; ++bx) {
      unsigned long sum[3] = {0, 0, 0};
      for (int y = 0; y < kBlock; ++y) {
        for (int x = 0; x < kBlock; ++x) {
          const unsigned long p = XGetPixel(shot, static_cast<int>(bx) * kBlock + x,
                                            static_cast<int>(by) * kBlock + y);
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
        }
      }
      const unsigned long n = kBlock * kBlock;
      out.Set(bx, by, test::Rgba{static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                                 static_cast<uint8_t>(sum[2] / n), 255});
    }
  }
  XDestroyImage(shot);
  return out;
}

TEST(PlayerRun, DemoScenePlaysBehindANormalWindow) {
  testing_x11::XServer server;
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  testing_x11::TempDir home;
  std::filesystem::create_directories(home.File("config/Tessavo"));

  // A normal white window in the middle of the screen, mapped first.
  const int screen = DefaultScreen(display);
  const Window normal = XCreateSimpleWindow(display, DefaultRootWindow(display), 640, 360, 640,
                                            360, 0, 0, WhitePixel(display, screen));
  XMapRaised(display, normal);
  XSync(display, False);

  testing_x11::Process glimvane(
      {GLIMVANE_BINARY_DIR "/app/glimvane", "-f", GLIMVANE_SOURCE_DIR "/resources/scenes/demo.zeq"},
      server.Env({{"XDG_CONFIG_HOME", home.File("config")},
                  {"XDG_RUNTIME_DIR", home.Path()},
                  {"HOME", home.Path()},
                  {"LSAN_OPTIONS",
                   "suppressions=" GLIMVANE_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0"}}));
  ASSERT_TRUE(glimvane.Started());
  // The scene is adopted once read; give it time to show and settle.
  const bool shown = testing_x11::WaitFor(
      [&] {
        const test::Image blocks = ScreenBlocks(display);
        return !blocks.rgba.empty() && blocks.At(2, 2).g > 40;  // the green picture
      },
      30s);
  EXPECT_TRUE(shown) << "the demo scene never showed";
  std::this_thread::sleep_for(2s);
  const test::Image blocks = ScreenBlocks(display);
  EXPECT_TRUE(glimvane.Running());
  EXPECT_EQ(glimvane.Stop(), 0);
  XDestroyWindow(display, normal);
  XCloseDisplay(display);

  ASSERT_FALSE(blocks.rgba.empty());
  // The normal window stays on top: its blocks are white.
  EXPECT_EQ(blocks.At(32, 18), (test::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(test::CheckGolden(blocks, "player_demo_blocks.png", 60, 6.0), "");
}

// A one-slide scene whose music is the files `music`, their bytes embedded under names from
// another machine ("tone0.mp3", "tone1.mp3", ...).
void WriteMusicScene(const std::string& path, const std::vector<std::string>& music) {
  std::vector<std::vector<char>> files;
  for (const std::string& name : music) {
    std::ifstream in(name, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(files.back().empty()) << name;
  }
  const std::vector<uint8_t> scene =
      scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
        scenebuild::AddPictureSlide(show, u"Slide 0",
                                    GLIMVANE_SOURCE_DIR "/resources/scenes/black.png");
        for (size_t i = 0; i < files.size(); ++i) {
          auto* file = new VQ_AudioFile();
          file->path = u"C:\\Users\\maker\\Music\\tone" +
                       std::u16string(1, char16_t(u'0' + i)) + u".mp3";
          file->data.SetName(file->path);
          file->data.SetBytes(files[i].data(), files[i].size());
          show.audioFiles.push_back(VQ_SafePtr<VQ_AudioFile>(file));
        }
      });
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(scene.data()), std::streamsize(scene.size()));
}

TEST(PlayerRun, SceneMusicPlaysOverAndOverAndMuteSilencesIt) {
  constexpr int kRate = 44100;
  testing_x11::XServer server("640x480x24");
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  testing_x11::TempDir home;
  const std::string scene = home.File("music.zeq");
  ASSERT_NO_FATAL_FAILURE(
      WriteMusicScene(scene, {AUDIO_FIXTURES "/a.mp3", AUDIO_FIXTURES "/b.mp3"}));
  std::filesystem::create_directories(home.File("config/Tessavo"));
  const std::string played = home.File("glimvane-sound/tone1.mp3");

  struct Case {
    const char* name;
    const char* settings;
    bool heard;
  };
  const Case cases[] = {{"heard", "SoundVolume=100\nMute=0\n", true},
                        {"muted", "SoundVolume=100\nMute=1\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(home.File("config/Tessavo/Glimvane.ini")) << c.settings;
    std::filesystem::remove(played);
    const std::string capture = home.File(std::string(c.name) + ".raw");
    testing_x11::Process glimvane(
        {GLIMVANE_BINARY_DIR "/app/glimvane", "-f", scene},
        server.Env({{"XDG_CONFIG_HOME", home.File("config")},
                    {"XDG_RUNTIME_DIR", home.Path()},
                    {"HOME", home.Path()},
                    {"SDL_AUDIODRIVER", "disk"},
                    {"SDL_DISKAUDIOFILE", capture},
                    {"LSAN_OPTIONS",
                     "suppressions=" GLIMVANE_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0"}}));
    ASSERT_TRUE(glimvane.Started());
    // The scene was adopted once its music is in the sound folder; then A, B, A (0.3 s each)
    // follow one another, each started by the end of the one before.
    ASSERT_TRUE(testing_x11::WaitFor([&] { return std::filesystem::exists(played); }, 30s))
        << "the music was never prepared";
    std::vector<capture::Segment> tones;
    const bool enough = capture::WaitFor(
        [&] {
          tones = capture::FindTones(capture::ReadStereo(capture), kRate);
          return tones.size() >= 3;
        },
        std::chrono::milliseconds(c.heard ? 15000 : 2500));
    EXPECT_EQ(glimvane.Stop(), 0);
    if (c.heard) {
      ASSERT_TRUE(enough) << tones.size() << " tones";
      for (size_t i = 0; i + 1 < tones.size(); ++i) {
        const double pitch = i % 2 == 0 ? 440 : 880;
        EXPECT_NEAR(tones[i].frequency, pitch, pitch * 0.08) << "tone " << i;
        EXPECT_NEAR(tones[i].Seconds(kRate), 0.3, 0.03) << "tone " << i;  // each played whole
      }
    } else {
      EXPECT_TRUE(capture::FindSegments(capture::ReadStereo(capture), kRate).empty());
    }
  }
}

// A small scene loads in a few milliseconds, before or while the device is made, first reset
// and first framed: whatever the order, its picture must show. Started 20 times, each start
// with its own window manager session, as a user would start the preview of a small scene.
TEST(PlayerRun, APreviewOfASmallSceneShowsAtEveryStart) {
  testing_x11::XServer server("1280x800x24");
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  ASSERT_TRUE(server.StartWindowManager()) << "openbox did not start";
  Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  testing_x11::TempDir home;
  std::filesystem::create_directories(home.File("config/Tessavo"));
  test::Image picture;
  picture.width = 64;
  picture.height = 48;
  picture.rgba.resize(64 * 48 * 4);
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 64; ++x) picture.Set(x, y, test::Rgba{200, 60, 30, 255});
  ASSERT_TRUE(test::WritePng(home.File("small.png"), picture));
  const std::vector<uint8_t> scene =
      scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
        scenebuild::AddPictureSlide(show, u"Slide 0", home.File("small.png"));
      });
  const std::string path = home.File("small.zeq");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(scene.data()), std::streamsize(scene.size()));

  int shownCount = 0;
  for (int start = 0; start < 20; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    testing_x11::Process glimvane(
        {GLIMVANE_BINARY_DIR "/app/glimvane", "-f", path},
        server.Env({{"XDG_CONFIG_HOME", home.File("config")},
                    {"XDG_RUNTIME_DIR", home.Path()},
                    {"HOME", home.Path()},
                    {"LSAN_OPTIONS", "suppressions=" GLIMVANE_SOURCE_DIR
                                     "/tests/lsan.supp:print_suppressions=0"}}));
    ASSERT_TRUE(glimvane.Started());
    // The picture fills the screen after its 1 s fade-in; a block above the Exit Preview
    // dialog (near the bottom) is looked at. It must show before the program has spent 10 s
    // of CPU time (it shows after some 0.7 s): a loaded machine slows the program down, not
    // the verdict.
    const bool shown = testing_x11::WaitForWhileWorking(
        [&] {
          const test::Image blocks = ScreenBlocks(display);
          if (blocks.rgba.empty()) return false;
          const test::Rgba c = blocks.At(blocks.width / 2, blocks.height / 3);
          return c.r > 150 && c.g > 30 && c.g < 90 && c.b < 60;
        },
        glimvane, 10.0);
    EXPECT_TRUE(shown) << "the picture never showed";
    shownCount += shown;
    EXPECT_TRUE(glimvane.Running());
    EXPECT_EQ(glimvane.Stop(), 0);
  }
  EXPECT_EQ(shownCount, 20);
  XCloseDisplay(display);
}

}  // namespace
