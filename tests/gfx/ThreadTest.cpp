// Threads: each thread's context has its own state with the defaults, resources may be made
// on any thread, and a loader thread hands GL objects to the UI thread behind a fence.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "gfx/Device.h"
#include "tests/gfx/GlFixture.h"

namespace {

using namespace gfx;
using test::Rgba;

TEST(DeviceThreads, EachThreadHasItsOwnStateAndResourcesAreShared) {
  PresentParams p;
  p.backBufferWidth = 320;
  p.backBufferHeight = 200;
  NullOptions o;
  o.trace = false;
  auto dev = Device::CreateNull(p, o);
  dev->SetRenderState(RenderState::Lighting, 0);  // the UI thread's state only
  std::atomic<int> wrongDefaults{0}, wrongTarget{0}, failed{0};
  std::vector<Ptr<Texture>> made(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      if (dev->RenderStateValue(RenderState::Lighting) != 1) ++wrongDefaults;
      Ptr<Surface> rt = dev->GetRenderTarget(0);
      if (!rt || rt->Desc() != dev->GetBackBufferDesc()) ++wrongTarget;
      for (int k = 0; k < 20; ++k) {
        dev->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(k));
        Ptr<Texture> t = dev->CreateTexture(16, 16, 0, 0, Format::A8R8G8B8, Pool::Managed);
        Ptr<VertexBuffer> vb = dev->CreateVertexBuffer(240, 0, 0x142, Pool::Managed);
        if (!t || !vb) {
          ++failed;
          continue;
        }
        LockedRect lr;
        t->LockRect(0, &lr, nullptr, 0);
        std::memset(lr.bits, i, 4);
        t->UnlockRect(0);
        made[i] = t;
      }
      dev->ReleaseThread();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrongDefaults.load(), 0);
  EXPECT_EQ(wrongTarget.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(dev->RenderStateValue(RenderState::Lighting), 0u);
  EXPECT_EQ(dev->RenderStateValue(RenderState::SrcBlend), static_cast<uint32_t>(Blend::One));
  for (int i = 0; i < 8; ++i) {
    LockedRect lr;
    ASSERT_EQ(made[i]->LockRect(0, &lr, nullptr, kLockReadOnly), Result::Ok);
    EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[0], i);
    made[i]->UnlockRect(0);
  }
}

class GlThreads : public GlDraw {};

// A loader thread makes and fills a texture in its own shared context, fences, and the UI
// thread draws with it after waiting on the fence.
TEST_F(GlThreads, LoaderTextureHandedOverBehindAFence) {
  for (bool release : {true, false}) {  // with ReleaseThread, and by thread exit alone
    Ptr<Texture> loaded;
    Fence fence;
    uint32_t seenWidth = 0;
    std::thread loader([&] {
      Ptr<Texture> t = Dev().CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
      LockedRect lr;
      t->LockRect(0, &lr, nullptr, 0);
      const Color c = 0xFFFF8000;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
      t->UnlockRect(0);
      seenWidth = Dev().GetRenderTarget(0)->Desc().width;
      fence = Dev().InsertFence();
      loaded = t;
      if (release) Dev().ReleaseThread();
    });
    loader.join();
    EXPECT_EQ(seenWidth, width_);
    Dev().WaitFence(fence);
    fence.reset();
    ASSERT_TRUE(loaded);
    Ptr<Texture> rt = Target(2, 2);
    Unlit();
    Dev().SetTexture(0, loaded.Get());
    Dev().SetTextureStageState(0, TextureStageState::ColorOp,
                               static_cast<uint32_t>(TextureOp::SelectArg1));
    ScreenQuad(2, 2);
    EXPECT_EQ(Read(*rt).At(1, 1), (Rgba{255, 128, 0, 255}));
    loaded.Reset();  // the last reference goes on the UI thread
  }
}

}  // namespace
