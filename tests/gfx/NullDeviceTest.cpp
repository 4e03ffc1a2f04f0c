// The device front end on the recording backend: defaults, the trace, locks and their
// shadows, targets and viewports, loss and reset, queries. No pixels are drawn here, except
// clears, which the null backend applies to the target's CPU copy.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Device.h"
#include "tests/gfx/DrawHelpers.h"

namespace {

using namespace gfx;

std::unique_ptr<Device> MakeNull(NullOptions o = {}, uint32_t w = 64, uint32_t h = 32) {
  PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  return Device::CreateNull(p, o);
}

struct RsDefault {
  RenderState state;
  uint32_t value;
};

// The classic defaults, including the lighting and material-source states the scene code
// relies on without setting them.
TEST(NullDevice, RenderStatesStartAtTheirDefaults) {
  const RsDefault cases[] = {
      {RenderState::ZEnable, 1},  // the device has a depth surface
      {RenderState::ZWriteEnable, 1},
      {RenderState::ZFunc, static_cast<uint32_t>(Cmp::LessEqual)},
      {RenderState::AlphaBlendEnable, 0},
      {RenderState::SrcBlend, static_cast<uint32_t>(Blend::One)},
      {RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero)},
      {RenderState::BlendOp, static_cast<uint32_t>(BlendOp::Add)},
      {RenderState::CullMode, static_cast<uint32_t>(Cull::CCW)},
      {RenderState::ColorWriteEnable, 0xF},
      {RenderState::AlphaTestEnable, 0},
      {RenderState::AlphaFunc, static_cast<uint32_t>(Cmp::Always)},
      {RenderState::AlphaRef, 0},
      {RenderState::ClipPlaneEnable, 0},
      {RenderState::Lighting, 1},
      {RenderState::SpecularEnable, 0},
      {RenderState::Ambient, 0},
      {RenderState::ShadeMode, static_cast<uint32_t>(ShadeMode::Gouraud)},
      {RenderState::DitherEnable, 0},
      {RenderState::ColorVertex, 1},
      {RenderState::LocalViewer, 1},
      {RenderState::NormalizeNormals, 0},
      {RenderState::DiffuseMaterialSource, 1},
      {RenderState::SpecularMaterialSource, 2},
      {RenderState::AmbientMaterialSource, 0},
      {RenderState::EmissiveMaterialSource, 0},
      {RenderState::TextureFactor, 0xFFFFFFFF},
      {RenderState::FogEnable, 0},
      {RenderState::Clipping, 1},
      {RenderState::FillMode, static_cast<uint32_t>(FillMode::Solid)},
      {RenderState::ScissorTestEnable, 0},
      {RenderState::StencilEnable, 0},
      {RenderState::StencilMask, 0xFFFFFFFF},
      {RenderState::PointSize, FloatBits(1.0f)},
      {RenderState::PointSizeMax, FloatBits(64.0f)},
      {RenderState::FogEnd, FloatBits(1.0f)},
      {RenderState::SeparateAlphaBlendEnable, 0},
      {RenderState::MultisampleAntialias, 1},
  };
  auto dev = MakeNull();
  for (const auto& c : cases) {
    uint32_t v = 0xDEAD;
    ASSERT_EQ(dev->GetRenderState(c.state, &v), Result::Ok) << RenderStateName(c.state);
    EXPECT_EQ(v, c.value) << RenderStateName(c.state);
  }
  // Without a depth surface the z test starts off.
  NullOptions o;
  PresentParams p;
  p.backBufferWidth = p.backBufferHeight = 8;
  p.enableAutoDepthStencil = false;
  auto bare = Device::CreateNull(p, o);
  EXPECT_EQ(bare->RenderStateValue(RenderState::ZEnable), 0u);
  EXPECT_EQ(bare->GetDepthStencilSurface(), nullptr);
}

TEST(NullDevice, StageAndSamplerStatesStartAtTheirDefaults) {
  auto dev = MakeNull();
  auto tss = [&](uint32_t stage, TextureStageState s) {
    uint32_t v = 0xDEAD;
    EXPECT_EQ(dev->GetTextureStageState(stage, s, &v), Result::Ok);
    return v;
  };
  EXPECT_EQ(tss(0, TextureStageState::ColorOp), static_cast<uint32_t>(TextureOp::Modulate));
  EXPECT_EQ(tss(0, TextureStageState::AlphaOp), static_cast<uint32_t>(TextureOp::SelectArg1));
  for (uint32_t st = 1; st < kMaxStages; ++st) {
    EXPECT_EQ(tss(st, TextureStageState::ColorOp), static_cast<uint32_t>(TextureOp::Disable));
    EXPECT_EQ(tss(st, TextureStageState::AlphaOp), static_cast<uint32_t>(TextureOp::Disable));
  }
  for (uint32_t st = 0; st < kMaxStages; ++st) {
    EXPECT_EQ(tss(st, TextureStageState::ColorArg1), kTaTexture);
    EXPECT_EQ(tss(st, TextureStageState::ColorArg2), kTaCurrent);
    EXPECT_EQ(tss(st, TextureStageState::AlphaArg1), kTaTexture);
    EXPECT_EQ(tss(st, TextureStageState::AlphaArg2), kTaCurrent);
    EXPECT_EQ(tss(st, TextureStageState::TexCoordIndex), st);
    EXPECT_EQ(tss(st, TextureStageState::TextureTransformFlags), kTtfDisable);
    EXPECT_EQ(tss(st, TextureStageState::BumpEnvMat00), 0u);
    EXPECT_EQ(tss(st, TextureStageState::ResultArg), kTaCurrent);
  }
  auto ss = [&](SamplerState s) {
    uint32_t v = 0xDEAD;
    EXPECT_EQ(dev->GetSamplerState(3, s, &v), Result::Ok);
    return v;
  };
  EXPECT_EQ(ss(SamplerState::AddressU), static_cast<uint32_t>(TextureAddress::Wrap));
  EXPECT_EQ(ss(SamplerState::AddressV), static_cast<uint32_t>(TextureAddress::Wrap));
  EXPECT_EQ(ss(SamplerState::MinFilter), static_cast<uint32_t>(TextureFilter::Point));
  EXPECT_EQ(ss(SamplerState::MagFilter), static_cast<uint32_t>(TextureFilter::Point));
  EXPECT_EQ(ss(SamplerState::MipFilter), static_cast<uint32_t>(TextureFilter::None));
  EXPECT_EQ(ss(SamplerState::MaxAnisotropy), 1u);
  base::Matrix m;
  for (TransformState t : {TransformState::World, TransformState::View,
                           TransformState::Projection, TransformState::Texture0,
                           TransformState::Texture7}) {
    ASSERT_EQ(dev->GetTransform(t, &m), Result::Ok);
    EXPECT_EQ(m, base::Matrix::Identity()) << TransformName(t);
  }
  Material mat;
  dev->GetMaterial(&mat);
  EXPECT_EQ(mat, Material{});
  Viewport vp;
  dev->GetViewport(&vp);
  EXPECT_EQ(vp, (Viewport{0, 0, 64, 32, 0, 1}));
  EXPECT_EQ(dev->GetFVF(), 0u);
}

TEST(NullDevice, UnknownStatesAreRefusedAndChangeNothing) {
  auto dev = MakeNull();
  EXPECT_EQ(dev->SetRenderState(static_cast<RenderState>(1), 5), Result::InvalidCall);
  EXPECT_EQ(dev->SetRenderState(static_cast<RenderState>(500), 5), Result::InvalidCall);
  EXPECT_EQ(dev->SetSamplerState(kMaxSamplers, SamplerState::MinFilter, 2), Result::InvalidCall);
  EXPECT_EQ(dev->SetTextureStageState(kMaxStages, TextureStageState::ColorOp, 2),
            Result::InvalidCall);
  EXPECT_EQ(dev->SetTransform(static_cast<TransformState>(99), base::Matrix{}),
            Result::InvalidCall);
  const float plane[4] = {1, 0, 0, 0};
  EXPECT_EQ(dev->SetClipPlane(kMaxClipPlanes, plane), Result::InvalidCall);
  uint32_t v;
  EXPECT_EQ(dev->GetSamplerState(0, SamplerState::MinFilter, &v), Result::Ok);
  EXPECT_EQ(v, 1u);
}

TEST(NullDevice, TraceRecordsCallsAndTheStateOfEachDraw) {
  auto dev = MakeNull();
  dev->GetTrace().Clear();
  dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
  dev->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::SrcAlpha));
  dev->SetFVF(0x44);
  const RhwColorVertex v[3] = {};
  dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]);
  dev->SetRenderState(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
  const auto calls = dev->GetTrace().Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], "SetRenderState(AlphaBlendEnable, 1)");
  EXPECT_EQ(calls[1], "SetRenderState(SrcBlend, 5)");
  EXPECT_EQ(calls[2], "SetFVF(0x44)");
  EXPECT_EQ(calls[3], "DrawPrimitiveUP(TriangleList, 1, fvf 0x44)");
  const auto draws = dev->GetTrace().Find("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_NE(draws[0].state, nullptr);
  EXPECT_EQ(draws[0].state->Rs(RenderState::SrcBlend), 5u);  // as it was at the draw
}

TEST(NullDevice, LocksReturnWhatWasWrittenBefore) {
  auto dev = MakeNull();
  // A write-only managed buffer is locked twice for different fields, then read back.
  Ptr<VertexBuffer> vb = dev->CreateVertexBuffer(4 * sizeof(ColorTexVertex), kUsageWriteOnly,
                                                 0x142, Pool::Managed);
  ASSERT_TRUE(vb);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), Result::Ok);
  for (int i = 0; i < 4; ++i) static_cast<ColorTexVertex*>(p)[i].u = float(i);
  vb->Unlock();
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), Result::Ok);
  for (int i = 0; i < 4; ++i) static_cast<ColorTexVertex*>(p)[i].x = float(10 + i);
  vb->Unlock();
  ASSERT_EQ(vb->Lock(0, 0, &p, kLockReadOnly), Result::Ok);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<ColorTexVertex*>(p)[i].u, float(i));
    EXPECT_EQ(static_cast<ColorTexVertex*>(p)[i].x, float(10 + i));
  }
  vb->Unlock();
  // A sub-range lock points into the same bytes.
  ASSERT_EQ(vb->Lock(24, 24, &p, kLockReadOnly), Result::Ok);
  EXPECT_EQ(static_cast<ColorTexVertex*>(p)->x, 11.0f);
  vb->Unlock();
  EXPECT_EQ(vb->Lock(90, 10, &p, 0), Result::InvalidCall);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(vb->Unlock(), Result::InvalidCall);  // nothing locked

  // Texture levels start zero-filled and keep what was written.
  Ptr<Texture> t = dev->CreateTexture(8, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetLevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
  for (uint32_t level = 0; level < t->GetLevelCount(); ++level) {
    LockedRect lr;
    ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), Result::Ok);
    SurfaceDesc d;
    t->GetLevelDesc(level, &d);
    for (uint32_t y = 0; y < d.height; ++y)
      for (uint32_t x = 0; x < d.width * 4; ++x)
        ASSERT_EQ(static_cast<uint8_t*>(lr.bits)[y * lr.pitch + x], 0) << "level " << level;
    std::memset(lr.bits, 0x40 + level, lr.pitch);
    t->UnlockRect(level);
  }
  LockedRect lr;
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, kLockReadOnly), Result::Ok);
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[3], 0x41);
  t->UnlockRect(1);
  const Rect outside{0, 0, 9, 4};
  EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), Result::InvalidCall);
}

TEST(NullDevice, SetRenderTargetResetsTheViewportAndTargetZeroAnswersTheBackBuffer) {
  auto dev = MakeNull();
  Ptr<Surface> bb = dev->GetRenderTarget(0);
  ASSERT_TRUE(bb);
  EXPECT_EQ(bb, dev->GetBackBuffer());
  EXPECT_EQ(bb->Desc().width, 64u);
  EXPECT_EQ(bb->Desc().type, ResourceType::Surface);
  Ptr<Texture> rt = dev->CreateTexture(16, 8, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                       Pool::Default);
  ASSERT_TRUE(rt);
  dev->SetViewport(Viewport{4, 4, 8, 8, 0, 1});
  ASSERT_EQ(dev->SetRenderTarget(0, rt->GetSurfaceLevel(0).Get()), Result::Ok);
  Viewport vp;
  dev->GetViewport(&vp);
  EXPECT_EQ(vp, (Viewport{0, 0, 16, 8, 0, 1}));
  EXPECT_EQ(dev->SetViewport(Viewport{0, 0, 17, 8, 0, 1}), Result::InvalidCall);
  EXPECT_EQ(dev->SetRenderTarget(0, nullptr), Result::InvalidCall);
  // A plain texture is no target.
  Ptr<Texture> plain = dev->CreateTexture(16, 8, 1, 0, Format::A8R8G8B8, Pool::Managed);
  EXPECT_EQ(dev->SetRenderTarget(0, plain->GetSurfaceLevel(0).Get()), Result::InvalidCall);
  ASSERT_EQ(dev->SetRenderTarget(0, bb.Get()), Result::Ok);
  dev->GetViewport(&vp);
  EXPECT_EQ(vp, (Viewport{0, 0, 64, 32, 0, 1}));
  // Render targets live in the default pool.
  Result r;
  EXPECT_FALSE(dev->CreateTexture(16, 8, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                  Pool::Managed, &r));
  EXPECT_EQ(r, Result::InvalidCall);
}

TEST(NullDevice, ClearIgnoresTheColourMaskAndSkipsZWithoutDepth) {
  auto dev = MakeNull();
  Ptr<Texture> rt = dev->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                       Pool::Default);
  dev->SetRenderTarget(0, rt->GetSurfaceLevel(0).Get());
  dev->SetDepthStencilSurface(nullptr);
  dev->SetRenderState(RenderState::ColorWriteEnable, 7);  // no alpha
  EXPECT_EQ(dev->Clear(0, nullptr, kClearTarget, 0x80FF0000, 1.0f, 0), Result::Ok);
  LockedRect lr;
  rt->LockRect(0, &lr, nullptr, kLockReadOnly);
  const uint8_t* p = static_cast<uint8_t*>(lr.bits);
  EXPECT_EQ(p[0], 0x00);  // B
  EXPECT_EQ(p[2], 0xFF);  // R
  EXPECT_EQ(p[3], 0x80);  // A written despite the mask
  rt->UnlockRect(0);
  dev->GetTrace().Clear();
  EXPECT_EQ(dev->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0), Result::Ok);
  EXPECT_EQ(dev->GetTrace().Find("Clear").size(), 1u);
}

TEST(NullDevice, DrawsOutsideTheirBuffersAreRefused) {
  auto dev = MakeNull();
  Ptr<VertexBuffer> vb = dev->CreateVertexBuffer(4 * 20, 0, 0x102, Pool::Managed);
  Ptr<IndexBuffer> ib = dev->CreateIndexBuffer(6 * 2, 0, Format::Index16, Pool::Managed);
  void* p;
  ib->Lock(0, 0, &p, 0);
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 4};  // 4 is past the four vertices
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev->SetFVF(0x102);
  dev->SetStreamSource(0, vb.Get(), 0, 20);
  dev->SetIndices(ib.Get());
  EXPECT_EQ(dev->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
  EXPECT_EQ(dev->DrawPrimitive(PrimitiveType::TriangleStrip, 1, 2), Result::InvalidCall);
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 1), Result::Ok);
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2),
            Result::InvalidCall);
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 2, 0, 4, 0, 1),
            Result::InvalidCall);  // base vertex pushes index 2 to 4
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2),
            Result::InvalidCall);  // past the index buffer
  dev->SetFVF(0x1);  // no position
  EXPECT_EQ(dev->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::InvalidCall);
}

TEST(NullDevice, IndexBoundsComeFromTheLargestIndexWrittenOrAScanOfTheDrawnRange) {
  auto dev = MakeNull();
  Ptr<VertexBuffer> vb = dev->CreateVertexBuffer(8 * 20, 0, 0x102, Pool::Managed);
  Ptr<IndexBuffer> ib = dev->CreateIndexBuffer(12 * 2, 0, Format::Index16, Pool::Managed);
  EXPECT_EQ(ib->LargestIndex(), 0u);
  void* p;
  // Quads 0 and 1 of an 8-vertex layer.
  const uint16_t idx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  EXPECT_EQ(ib->LargestIndex(), 7u);
  // A lock starting inside an index counts the whole index it touches.
  ib->Lock(5, 1, &p, 0);
  static_cast<uint8_t*>(p)[0] = 0x01;  // index 2 becomes 0x0102
  ib->Unlock();
  EXPECT_EQ(ib->LargestIndex(), 0x0102u);
  ib->Lock(4, 2, &p, 0);
  const uint16_t two = 2;
  std::memcpy(p, &two, 2);
  ib->Unlock();
  EXPECT_EQ(ib->LargestIndex(), 0x0102u);  // an upper bound: it never shrinks
  dev->SetFVF(0x102);
  dev->SetStreamSource(0, vb.Get(), 0, 20);
  dev->SetIndices(ib.Get());
  // The bound does not fit the 8 vertices: the drawn range is scanned and is valid.
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, 4), Result::Ok);
  // The second quad with base vertex 2: index 7 + 2 is past the 8 vertices, refused.
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 2, 0, 8, 6, 2),
            Result::InvalidCall);
  // The first quad with base vertex 4 (a later chunk through the same indices): valid.
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), Result::Ok);
  // While a lock is open the bound says nothing: what the lock wrote so far is scanned.
  ib->Lock(0, 2, &p, 0);
  const uint16_t far = 40;
  std::memcpy(p, &far, 2);
  EXPECT_EQ(ib->LargestIndex(), UINT32_MAX);
  EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, 2),
            Result::InvalidCall);
  ib->Unlock();
  EXPECT_EQ(ib->LargestIndex(), 0x0102u);  // 40 is below the bound kept
}

TEST(NullDevice, ResetRefusedWhileDefaultPoolResourcesLiveAndRestoresDefaults) {
  auto dev = MakeNull();
  Ptr<Texture> rt = dev->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                       Pool::Default);
  Ptr<Texture> managed = dev->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  dev->SetRenderState(RenderState::Lighting, 0);
  dev->SetRenderTarget(0, rt->GetSurfaceLevel(0).Get());
  dev->MarkLost();
  EXPECT_EQ(dev->TestCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(dev->Present(), Result::DeviceLost);
  PresentParams p = dev->GetPresentParams();
  p.backBufferWidth = 100;
  p.backBufferHeight = 50;
  EXPECT_EQ(dev->Reset(p), Result::InvalidCall);  // rt is still alive
  dev->SetRenderTarget(0, dev->GetBackBuffer().Get());
  rt.Reset();
  ASSERT_EQ(dev->Reset(p), Result::Ok);  // managed resources may stay
  EXPECT_EQ(dev->TestCooperativeLevel(), Result::Ok);
  EXPECT_EQ(dev->RenderStateValue(RenderState::Lighting), 1u);
  EXPECT_EQ(dev->GetBackBufferDesc().width, 100u);
  EXPECT_EQ(dev->GetRenderTarget(0), dev->GetBackBuffer());
  Viewport vp;
  dev->GetViewport(&vp);
  EXPECT_EQ(vp.width, 100u);
  // A lost device cannot be reset until it comes back.
  dev->SimulateLoss();
  EXPECT_EQ(dev->TestCooperativeLevel(), Result::DeviceLost);
  EXPECT_EQ(dev->Reset(p), Result::DeviceLost);
  EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, &vp, 4), Result::DeviceLost);
  dev->SimulateRestore();
  EXPECT_EQ(dev->TestCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(dev->Reset(p), Result::Ok);
}

TEST(NullDevice, QueriesReportCapabilitiesAndFormats) {
  auto dev = MakeNull();
  const Caps caps = dev->GetDeviceCaps();
  EXPECT_NE(caps.textureOpCaps & kTexOpCapsBumpEnvMap, 0u);
  EXPECT_GE(caps.maxTextureBlendStages, 2u);
  EXPECT_GE(caps.maxUserClipPlanes, 2u);
  EXPECT_EQ(dev->CheckDeviceFormat(0, ResourceType::Texture, Format::V8U8), Result::Ok);
  NullOptions refuse;
  refuse.refuseV8U8 = true;
  auto picky = MakeNull(refuse);
  EXPECT_EQ(picky->CheckDeviceFormat(0, ResourceType::Texture, Format::V8U8),
            Result::NotAvailable);
  Result r;
  EXPECT_FALSE(picky->CreateTexture(4, 4, 1, 0, Format::V8U8, Pool::Managed, &r));
  EXPECT_EQ(r, Result::NotAvailable);
  EXPECT_FALSE(dev->CreateTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &r));
  EXPECT_FALSE(dev->CreateTexture(1u << 20, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &r));
  EXPECT_EQ(r, Result::InvalidCall);
}

TEST(NullDevice, CopySurfaceScalesAndConverts) {
  auto dev = MakeNull();
  Ptr<Texture> src = dev->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  Ptr<Texture> dst = dev->CreateTexture(2, 2, 1, 0, Format::X8R8G8B8, Pool::Managed);
  LockedRect lr;
  src->LockRect(0, &lr, nullptr, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4;
      p[0] = 0;
      p[1] = 0;
      p[2] = (x + y) % 2 ? 200 : 100;  // a checker: each 2x2 box averages to 150
      p[3] = 0x10;
    }
  src->UnlockRect(0);
  ASSERT_EQ(dev->CopySurface(src->GetSurfaceLevel(0).Get(), nullptr,
                             dst->GetSurfaceLevel(0).Get(), nullptr, CopyFilter::Triangle),
            Result::Ok);
  dst->LockRect(0, &lr, nullptr, kLockReadOnly);
  const uint8_t* q = static_cast<uint8_t*>(lr.bits);
  EXPECT_EQ(q[2], 150);
  EXPECT_EQ(q[3], 0xFF);  // X8 has opaque alpha
  dst->UnlockRect(0);
}


// The state recorded with each draw is the state at that draw: later changes, a render-target
// switch and a texture change leave the earlier record alone; notes from other layers (the
// effect layer's technique and pass) land in order among the calls.
TEST(NullDevice, TraceKeepsEachDrawsOwnState) {
  auto dev = MakeNull();
  Ptr<Texture> rt = dev->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                       Pool::Default);
  Ptr<Texture> tex = dev->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed);
  dev->GetTrace().Clear();
  const RhwColorVertex v[4] = {};
  dev->SetFVF(0x44);
  dev->TraceNote("Effect blur BeginPass(GaussianBlurH, 0)");
  dev->SetTexture(0, tex.Get());
  dev->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::One));
  dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
  dev->SetRenderTarget(0, rt->GetSurfaceLevel(0).Get());
  dev->SetTexture(0, nullptr);
  dev->SetRenderState(RenderState::DestBlend, static_cast<uint32_t>(Blend::InvSrcAlpha));
  dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
  const auto draws = dev->GetTrace().Find("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].state->textures[0], tex);
  EXPECT_EQ(draws[0].state->renderTargets[0], dev->GetBackBuffer());
  EXPECT_EQ(draws[0].state->Rs(RenderState::DestBlend), static_cast<uint32_t>(Blend::One));
  EXPECT_EQ(draws[1].state->textures[0], nullptr);
  EXPECT_EQ(&draws[1].state->renderTargets[0]->Container(), rt.Get());
  EXPECT_EQ(draws[1].state->Rs(RenderState::DestBlend),
            static_cast<uint32_t>(Blend::InvSrcAlpha));
  const auto calls = dev->GetTrace().Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1], "Effect blur BeginPass(GaussianBlurH, 0)");
  // A stream source is unset by a draw from user memory.
  EXPECT_EQ(dev->State().stream.buffer, nullptr);
}


// The drawing context of a surface: pixels written through it reach the level; formats other
// than the 32-bit colour ones, and a surface that is locked, refuse it.
TEST(NullDevice, SurfaceDrawingContext) {
  auto dev = MakeNull();
  Ptr<Texture> t = dev->CreateTexture(4, 2, 1, kUsageDynamic, Format::A8R8G8B8, Pool::Default);
  Ptr<Surface> s = t->GetSurfaceLevel(0);
  SurfaceDC dc;
  ASSERT_EQ(s->GetDC(&dc), Result::Ok);
  EXPECT_EQ(dc.width, 4u);
  EXPECT_EQ(dc.height, 2u);
  LockedRect lr;
  dc.bits[dc.pitch + 4] = 0x7F;  // second row, second pixel, blue
  SurfaceDC again;
  EXPECT_EQ(s->GetDC(&again), Result::InvalidCall);
  ASSERT_EQ(s->ReleaseDC(dc), Result::Ok);
  ASSERT_EQ(s->LockRect(&lr, nullptr, kLockReadOnly), Result::Ok);
  EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[lr.pitch + 4], 0x7F);
  s->UnlockRect();
  Ptr<Texture> a8 = dev->CreateTexture(4, 2, 1, 0, Format::A8, Pool::Managed);
  EXPECT_EQ(a8->GetSurfaceLevel(0)->GetDC(&dc), Result::InvalidCall);
}

}  // namespace
