// The scene player on the recording backend with scenes loaded on real loader threads:
// adoption only once a switch is pending, failed loads, loss during a load, abandoned jobs,
// repeated resets without leaks, an idempotent Create, the per-monitor passes, sound and the
// overlay.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/player/ScenePlayer.h"
#include "tests/player/FakeScene.h"

namespace {

using player::MonitorRect;
using player::ScenePlayer;
using test::FakeScene;
using test::g_liveManagers;
using test::g_liveScenes;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baseScenes_ = g_liveScenes.load();
    baseManagers_ = g_liveManagers.load();
  }
  void TearDown() override {
    player_.reset();
    EXPECT_EQ(g_liveScenes.load(), baseScenes_);
    EXPECT_EQ(g_liveManagers.load(), baseManagers_);
    EXPECT_EQ(FakeScene::g_wrongManagerDeletes.load(), 0);
  }

  ScenePlayer& Make(bool overlay = false, std::vector<MonitorRect> monitors = {{0, 0, 64, 32}}) {
    player_ = std::make_unique<ScenePlayer>(overlay);
    player_->SetSceneSource(&source_);
    player_->SetSound(&sound_);
    player_->SetLog([this](bool error, const std::string& text) {
      if (error) errors_.push_back(text);
    });
    player_->SetLoadFailedHandler([this](const std::string& p) { failed_.push_back(p); });
    EXPECT_TRUE(player_->Create(test::NullHost(monitors), -1));
    player_->ShowBuiltInScene(107);
    return *player_;
  }

  // Frames until the load in flight is done (or a second has passed).
  void FramesUntilLoaded() {
    for (int i = 0; i < 200 && player_->LoadInFlight() && !player_->LoadDone(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    player_->RenderOneFrame();
  }
  std::string Current() const {
    auto* s = static_cast<FakeScene*>(player_->CurrentScene());
    return s ? s->Name() : "";
  }

  test::FakeSource source_;
  test::FakeSound sound_;
  std::vector<std::string> errors_, failed_;
  std::unique_ptr<ScenePlayer> player_;
  int baseScenes_ = 0, baseManagers_ = 0;
};

TEST_F(PlayerTest, AdoptsALoadedSceneOnlyOnceTheSwitchIsPending) {
  ScenePlayer& p = Make();
  EXPECT_EQ(Current(), "built-in 107");
  p.StartLoad("a.zeq");
  FramesUntilLoaded();
  ASSERT_TRUE(p.LoadDone());
  for (int i = 0; i < 3; ++i) p.RenderOneFrame();
  EXPECT_EQ(Current(), "built-in 107");  // finished, but no switch is due yet

  p.RequestSwitch();
  p.RenderOneFrame();
  EXPECT_EQ(Current(), "a.zeq");
  EXPECT_FALSE(p.switchPending);
  EXPECT_FALSE(p.LoadInFlight());
  auto* scene = static_cast<FakeScene*>(p.CurrentScene());
  EXPECT_EQ(scene->prepared, 1);
  // Device states are per thread: the adopted scene set its own again on the drawing thread.
  EXPECT_EQ(scene->resetThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(scene->picturePosition, p.picturePosition);
  EXPECT_GE(scene->updates, 2);  // Update(0) on the loader, then the frame
  EXPECT_EQ(g_liveScenes.load(), baseScenes_ + 1);
  EXPECT_EQ(g_liveManagers.load(), baseManagers_ + 1);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PlayerTest, AFailedLoadIsLoggedOnceAndTheCurrentScenePlaysOn) {
  struct Case {
    const char* path;
    const char* logged;
  };
  const Case cases[] = {{"corrupt.zeq", "read past the end"},
                        {"throws-int.zeq", "0x8200000b"}};
  for (const Case& c : cases) {
    errors_.clear();
    failed_.clear();
    ScenePlayer& p = Make();
    p.StartLoad("good.zeq");
    p.RequestSwitch();
    FramesUntilLoaded();
    ASSERT_EQ(Current(), "good.zeq");

    p.StartLoad(c.path);
    p.RequestSwitch();
    FramesUntilLoaded();
    for (int i = 0; i < 20; ++i) p.RenderOneFrame();
    EXPECT_EQ(Current(), "good.zeq") << c.path;
    ASSERT_EQ(errors_.size(), 1u) << c.path;  // one red line, not one per frame
    EXPECT_NE(errors_[0].find(c.path), std::string::npos);
    EXPECT_NE(errors_[0].find(c.logged), std::string::npos) << errors_[0];
    EXPECT_EQ(failed_, std::vector<std::string>{c.path});
    EXPECT_FALSE(p.switchPending);
    EXPECT_FALSE(p.LoadInFlight());
    // Nothing retries the entry on its own.
    int loads = 0;
    for (const auto& l : source_.FileLoads()) loads += l == c.path;
    EXPECT_EQ(loads, 1);
    player_.reset();
  }
}

TEST_F(PlayerTest, LossDuringALoadShowsTheBuiltInSceneThenAdoptsTheReloadedFile) {
  ScenePlayer& p = Make(true);
  p.StartLoad("first.zeq");
  p.RequestSwitch();
  FramesUntilLoaded();
  ASSERT_EQ(Current(), "first.zeq");

  p.StartLoad("slow.zeq");
  p.RequestSwitch();
  while (source_.FileLoads().size() < 2) std::this_thread::yield();  // the read has begun
  p.Kit().ForceDeviceLost();
  p.RenderOneFrame();  // lost: the load is waited for and dropped; reset: built-in, reload
  EXPECT_EQ(Current(), "built-in 107");
  EXPECT_TRUE(p.switchPending);
  EXPECT_TRUE(p.LoadInFlight());
  ASSERT_NE(p.IconQuad(), nullptr);
  EXPECT_TRUE(p.IconQuad()->texture);  // the overlay is back after the reset
  FramesUntilLoaded();
  EXPECT_EQ(Current(), "slow.zeq");
  int loads = 0;
  for (const auto& l : source_.FileLoads()) loads += l == "slow.zeq";
  EXPECT_EQ(loads, 2);  // read again on a loader thread after the reset
}

TEST_F(PlayerTest, AnAbandonedJobIsNeverAdoptedAndFreesItsScene) {
  ScenePlayer& p = Make();
  p.StartLoad("slow-stale.zeq");
  p.AbandonLoad();  // returns at once
  EXPECT_FALSE(p.LoadInFlight());
  p.StartLoad("fresh.zeq");
  p.RequestSwitch();
  FramesUntilLoaded();
  EXPECT_EQ(Current(), "fresh.zeq");
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the stale job finishes
  for (int i = 0; i < 5; ++i) p.RenderOneFrame();
  EXPECT_EQ(Current(), "fresh.zeq");
  EXPECT_EQ(g_liveScenes.load(), baseScenes_ + 1);
  EXPECT_EQ(g_liveManagers.load(), baseManagers_ + 1);

  // A stale job that finished before it was abandoned is freed by the player instead.
  p.StartLoad("quick.zeq");
  FramesUntilLoaded();
  ASSERT_TRUE(p.LoadDone());
  p.AbandonLoad();
  p.RequestSwitch();
  p.RenderOneFrame();
  EXPECT_EQ(Current(), "fresh.zeq");
  EXPECT_EQ(g_liveScenes.load(), baseScenes_ + 1);
}

TEST_F(PlayerTest, TenResetsFreeEveryScenAndManager) {
  ScenePlayer& p = Make(true);
  p.StartLoad("a.zeq");
  p.RequestSwitch();
  FramesUntilLoaded();
  for (int i = 0; i < 10; ++i) {
    p.Kit().ForceDeviceLost();
    p.RenderOneFrame();
    FramesUntilLoaded();
    ASSERT_EQ(Current(), "a.zeq") << "reset " << i;
    EXPECT_EQ(g_liveScenes.load(), baseScenes_ + 1);
    EXPECT_EQ(g_liveManagers.load(), baseManagers_ + 1);
  }
  EXPECT_EQ(source_.resourceLoads, 11);
  p.DeleteScene();
  EXPECT_EQ(g_liveScenes.load(), baseScenes_);
  EXPECT_EQ(g_liveManagers.load(), baseManagers_);
}

// A new monitor layout: a new host size resets the device to it (the scene is shown again at
// that size); monitors that only moved change the passes without a reset.
TEST_F(PlayerTest, TheFramesFollowTheHostWindowAfterALayoutChange) {
  ScenePlayer& p = Make(true, {{0, 0, 64, 32}});
  p.StartLoad("a.zeq");
  p.RequestSwitch();
  FramesUntilLoaded();
  ASSERT_EQ(Current(), "a.zeq");

  p.OnHostChanged(test::NullHost({{0, 0, 128, 48}}));
  p.RenderOneFrame();  // the reset: built-in scene, the current file reloads
  const gfx::SurfaceDesc back = p.Kit().GetDevice()->GetBackBufferDesc();
  EXPECT_EQ(back.width, 128u);
  EXPECT_EQ(back.height, 48u);
  ASSERT_TRUE(p.IconQuad()->texture);
  EXPECT_EQ(p.IconQuad()->width, 128u);
  EXPECT_EQ(p.IconQuad()->height, 64u);
  FramesUntilLoaded();
  ASSERT_EQ(Current(), "a.zeq");
  auto* scene = static_cast<FakeScene*>(p.CurrentScene());
  p.RenderOneFrame();
  ASSERT_FALSE(scene->views.empty());
  EXPECT_FLOAT_EQ(scene->views.back().x[2], 128.0f);
  EXPECT_FLOAT_EQ(scene->views.back().y[0], 48.0f);

  // Same size, two monitors side by side now: two passes, no reset.
  p.OnHostChanged(test::NullHost({{0, 0, 64, 48}, {64, 0, 128, 48}}));
  scene->views.clear();
  p.RenderOneFrame();
  EXPECT_EQ(p.CurrentScene(), scene);
  EXPECT_EQ(scene->lost, 0);
  ASSERT_EQ(scene->views.size(), 2u);
  EXPECT_FLOAT_EQ(scene->views[1].x[0], 64.0f);
}

TEST_F(PlayerTest, CreateAgainKeepsEverythingThatExists) {
  ScenePlayer& p = Make(true);
  gfx::Device* device = p.Kit().GetDevice();
  gfx::Texture* overlay = p.IconQuad()->texture.Get();
  const player::PlayerHost host = test::NullHost({{0, 0, 64, 32}});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.Create(host, -1));
  EXPECT_EQ(p.Kit().GetDevice(), device);
  EXPECT_EQ(p.IconQuad()->texture.Get(), overlay);
  EXPECT_EQ(sound_.Count("create"), 1);
  EXPECT_EQ(player::CurrentPlayer(), &p);
  p.RenderOneFrame();
  EXPECT_EQ(static_cast<FakeScene*>(p.CurrentScene())->renders.size(), 1u);
}

TEST_F(PlayerTest, TwoMonitorsGiveTwoPassesCutAtTheMonitorEdge) {
  ScenePlayer& p = Make(false, {{0, 0, 40, 30}, {40, 10, 100, 50}});
  auto& trace = p.Kit().GetDevice()->GetTrace();
  trace.Clear();
  p.RenderOneFrame();
  auto* scene = static_cast<FakeScene*>(p.CurrentScene());
  ASSERT_EQ(scene->views.size(), 2u);
  EXPECT_EQ(scene->renders, (std::vector<bool>{true, true}));
  const player::ViewQuad& second = scene->views[1];
  EXPECT_FLOAT_EQ(second.x[0], 40.0f);
  EXPECT_FLOAT_EQ(second.y[1], 10.0f);
  EXPECT_FLOAT_EQ(second.x[3], 100.0f);
  EXPECT_FLOAT_EQ(second.y[0], 50.0f);
  EXPECT_EQ(trace.Find("SetRenderState(ClipPlaneEnable, 3)").size(), 2u);
  EXPECT_EQ(trace.Find("SetRenderState(ClipPlaneEnable, 0)").size(), 2u);
  EXPECT_EQ(trace.Find("SetClipPlane(1").size(), 2u);
  EXPECT_EQ(scene->zoomResets, 0);

  // Picture position 0: one pass over the host window.
  p.picturePosition = 0;
  scene->views.clear();
  scene->renders.clear();
  p.RenderOneFrame();
  ASSERT_EQ(scene->views.size(), 1u);
  EXPECT_EQ(scene->renders, (std::vector<bool>{false}));
  EXPECT_EQ(scene->zoomResets, 1);
}

TEST_F(PlayerTest, NoSceneMeansNoDrawing) {
  ScenePlayer& p = Make();
  p.DeleteScene();
  auto& trace = p.Kit().GetDevice()->GetTrace();
  trace.Clear();
  EXPECT_FALSE(p.OnFrameRender());
  EXPECT_TRUE(trace.Find("Clear").empty());
  EXPECT_TRUE(trace.Find("BeginScene").empty());
}

TEST_F(PlayerTest, AudioFilesPlayInTurnAndTheBuiltInSceneIsSilent) {
  source_.audioFiles = test::AudioNamed({"a.mp3", "b.mp3"});
  source_.builtInAudio = test::AudioNamed({"loading.mp3"});
  ScenePlayer& p = Make();
  EXPECT_EQ(sound_.calls.back(), "graph -10000");
  p.volume = 50;
  p.muted = false;
  p.StartLoad("music.zeq");
  p.RequestSwitch();
  sound_.calls.clear();
  FramesUntilLoaded();
  p.PlayNextSound(1);
  p.PlayNextSound(2);  // other events do nothing
  p.PlayNextSound(1);
  EXPECT_EQ(sound_.calls,
            (std::vector<std::string>{"stop", "prepare 0", "prepare 1", "play 0", "graph -2000",
                                      "primary -2500", "play 1", "play 0"}));
}

TEST(PlayerVolume, Scales) {
  struct Case {
    int volume;
    bool mute;
    long graph, primary;
  };
  const Case cases[] = {{100, false, 0, 0},          {50, false, -2000, -2500},
                        {0, false, -4000, -5000},    {0, true, -10000, -10000},
                        {100, true, -10000, -10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(player::GraphVolume(c.volume, c.mute), c.graph) << c.volume;
    EXPECT_EQ(player::PrimaryVolume(c.volume, c.mute), c.primary) << c.volume;
  }
}

TEST(PlayerIcons, AlphaFixUpKeepsTheKeyColourTransparent) {
  // 3 x 2 picture, bottom row first in memory.
  std::vector<uint8_t> bits = {
      9, 9, 9, 0, /**/ 1, 1, 1, 0, /**/ 5, 5, 5, 0,      // bottom row (picture row 1)
      1, 1, 1, 0, /**/ 7, 7, 7, 0, /**/ 8, 8, 8, 128};   // top row (picture row 0)
  player::FixIconAlpha(bits, 3, 2, MonitorRect{0, 0, 1, 5});  // columns 0..1, rows 0..1
  const std::vector<uint8_t> alphas = {bits[3], bits[7], bits[11], bits[15], bits[19], bits[23]};
  EXPECT_EQ(alphas, (std::vector<uint8_t>{255, 0, 0, 0, 255, 128}));
}

TEST_F(PlayerTest, TheOverlayStartsClearAndIsDrawnWithItsFilter) {
  ScenePlayer& p = Make(true);
  p.iconFilter = 3;
  const player::OverlayQuad* quad = p.IconQuad();
  ASSERT_TRUE(quad && quad->texture);
  EXPECT_EQ(quad->width, 64u);
  EXPECT_EQ(quad->height, 32u);
  gfx::LockedRect locked;
  ASSERT_EQ(quad->texture->LockRect(0, &locked, nullptr, 0), gfx::Result::Ok);
  bool clear = true;
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 64 * 4; ++x)
      clear = clear && static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x] == 0;
  quad->texture->UnlockRect(0);
  EXPECT_TRUE(clear);
  auto& trace = p.Kit().GetDevice()->GetTrace();
  trace.Clear();
  p.RenderOneFrame();
  auto* scene = static_cast<FakeScene*>(p.CurrentScene());
  EXPECT_EQ(scene->overlayDraws, std::vector<gfx::Texture*>{quad->texture.Get()});
  EXPECT_EQ(trace.Find("SetSamplerState(0, MinFilter, 3)").size(), 1u);
  EXPECT_EQ(trace.Find("SetSamplerState(0, MinFilter, 2)").size(), 1u);
}

}  // namespace
