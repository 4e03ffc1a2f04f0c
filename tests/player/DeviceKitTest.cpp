// The device kit's callback protocol on the recording backend: the creation order, one frame
// move and one render per frame with the absolute time, no frames while paused, loss and
// reset on resize, monitor change and the test hook, lost at the end, refusal of a device
// without signed two-channel textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/devicekit/DeviceKit.h"
#include "scene/resources/ResourceDevice.h"

namespace {

using devicekit::Backend;
using devicekit::DeviceKit;

struct Recorder {
  std::vector<std::string> calls;
  std::vector<double> times;
  bool acceptable = true;
  void Attach(DeviceKit& kit) {
    kit.SetCallbackFrameMove([this](double t, float, void*) {
      calls.push_back("move");
      times.push_back(t);
    });
    kit.SetCallbackDeviceCreated([this](gfx::Device*, const gfx::SurfaceDesc&, void*) {
      calls.push_back("created");
      return true;
    });
    kit.SetCallbackFrameRender([this](gfx::Device*, double, float, void*) { calls.push_back("render"); });
    kit.SetCallbackDeviceChanging([this](devicekit::DeviceSettings& s, void*) {
      calls.push_back("changing");
      s.params.presentInterval = 1;
      return true;
    });
    kit.SetCallbackDeviceReset([this](gfx::Device*, const gfx::SurfaceDesc& back, void*) {
      calls.push_back("reset " + std::to_string(back.width) + "x" + std::to_string(back.height));
      return true;
    });
    kit.SetCallbackDeviceLost([this](void*) { calls.push_back("lost"); });
    kit.SetCallbackDeviceAcceptable(
        [this](const gfx::Caps& caps, const gfx::Device& d, bool, void*) {
          calls.push_back("acceptable");
          return acceptable && devicekit::IsDeviceAcceptable(caps, d);
        });
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST(DeviceKit, CallsTheCallbacksInTheClassicOrder) {
  Recorder rec;  // outlives the kit, whose end still reports "lost"
  DeviceKit kit;
  rec.Attach(kit);
  double now = 100.0;
  kit.SetClock([&] { return now; });
  ASSERT_TRUE(kit.Init());
  ASSERT_TRUE(kit.CreateDevice(Backend::kNull, 64, 32));
  EXPECT_EQ(GetResourceDevice(), kit.GetDevice());
  EXPECT_EQ(rec.Take(), (Calls{"acceptable", "changing", "created", "reset 64x32"}));

  now = 100.5;
  kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"move", "render"}));
  EXPECT_DOUBLE_EQ(rec.times.back(), 0.5);  // absolute time since Init

  // A second CreateDevice keeps the device and runs nothing.
  gfx::Device* device = kit.GetDevice();
  EXPECT_TRUE(kit.CreateDevice(Backend::kNull, 64, 32));
  EXPECT_EQ(kit.GetDevice(), device);
  EXPECT_TRUE(rec.Take().empty());

  struct Case {
    const char* what;
    std::function<void()> cause;
    std::string reset;
  };
  const Case cases[] = {
      {"test hook", [&] { kit.ForceDeviceLost(); }, "reset 64x32"},
      {"resize", [&] { kit.OnResize(80, 40); }, "reset 80x40"},
      {"monitor change", [&] { kit.OnMonitorChange(); }, "reset 80x40"},
  };
  for (const Case& c : cases) {
    c.cause();
    kit.Render3DEnvironment();
    EXPECT_EQ(rec.Take(), (Calls{"lost", c.reset, "move", "render"})) << c.what;
    EXPECT_EQ(kit.GetDevice()->TestCooperativeLevel(), gfx::Result::Ok) << c.what;
  }
  // A resize to the same size is no loss.
  kit.OnResize(80, 40);
  kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"move", "render"}));

  kit.Shutdown();
  EXPECT_EQ(rec.Take(), (Calls{"lost"}));
  EXPECT_EQ(GetResourceDevice(), nullptr);
}

TEST(DeviceKit, PauseStopsFramesAndTheClock) {
  Recorder rec;  // outlives the kit, whose end still reports "lost"
  DeviceKit kit;
  rec.Attach(kit);
  double now = 0.0;
  kit.SetClock([&] { return now; });
  kit.Init();
  ASSERT_TRUE(kit.CreateDevice(Backend::kNull, 16, 16));
  rec.Take();
  now = 1.0;
  kit.Render3DEnvironment();
  kit.Pause(true, true);
  now = 5.0;
  for (int i = 0; i < 3; ++i) kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"move", "render"}));
  EXPECT_DOUBLE_EQ(kit.GetTime(), 1.0);
  kit.Pause(false, false);
  now = 6.0;
  kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"move", "render"}));
  EXPECT_DOUBLE_EQ(rec.times.back(), 2.0);  // the four paused seconds do not count
  EXPECT_EQ(kit.FramesRendered(), 2u);
}

TEST(DeviceKit, ResetWaitsUntilDefaultPoolResourcesAreReleased) {
  Recorder rec;  // outlives the kit, whose end still reports "lost"
  DeviceKit kit;
  rec.Attach(kit);
  kit.Init();
  ASSERT_TRUE(kit.CreateDevice(Backend::kNull, 16, 16));
  gfx::Ptr<gfx::Texture> held = kit.GetDevice()->CreateTexture(
      4, 4, 1, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default);
  ASSERT_TRUE(held);
  rec.Take();
  kit.ForceDeviceLost();
  kit.Render3DEnvironment();
  kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"lost"}));  // lost once, no frame while the reset is refused
  held = nullptr;
  kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"reset 16x16", "move", "render"}));
}

TEST(DeviceKit, RefusesADeviceWithoutSignedTwoChannelTextures) {
  Recorder rec;  // outlives the kit, whose end still reports "lost"
  DeviceKit kit;
  rec.Attach(kit);
  kit.Init();
  gfx::NullOptions refusing;
  refusing.refuseV8U8 = true;
  EXPECT_FALSE(kit.CreateDevice(Backend::kNull, 16, 16, refusing));
  EXPECT_FALSE(kit.HasDevice());
  EXPECT_EQ(rec.Take(), (Calls{"acceptable"}));
  kit.Render3DEnvironment();  // no device: nothing runs
  EXPECT_TRUE(rec.Take().empty());
}

TEST(DeviceKit, HeadlessGlDeviceIsAcceptable) {
  Recorder rec;  // outlives the kit, whose end still reports "lost"
  DeviceKit kit;
  rec.Attach(kit);
  kit.Init();
  if (!kit.CreateDevice(Backend::kHeadless, 32, 16)) GTEST_SKIP() << "no GL 3.3 context";
  EXPECT_EQ(rec.Take(), (Calls{"acceptable", "changing", "created", "reset 32x16"}));
  kit.Render3DEnvironment();
  EXPECT_EQ(rec.Take(), (Calls{"move", "render"}));
}

}  // namespace
