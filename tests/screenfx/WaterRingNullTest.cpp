// The water ring light on the recording device: its records (hand-written fixtures, written
// back), drop timing, the view it sets, and a device loss and reset with a ring slide.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/timing/RecordBytes.h"

namespace {

using ::testing::HasSubstr;

// Builds a ring record by hand. Version 1 holds just the light map switch and the base light. From
// version 2 on, nine unsigned values come before the switch, so Ring(2, 0) has 40 bytes of its own
// between its head and the base record.
RecordBytes Ring(int32_t version, int32_t lightMap) {
  RecordBytes b;
  b.Head(u"VQ_WaterRingLight", version);
  if (version >= 2) b.U32(10).U32(20).U32(30).U32(40).U32(60).U32(70).U32(60).U32(80).U32(25);
  return b.I32(lightMap).Head(u"VQ_2D_Light", 1);
}

// ReadByName picks the class from the name at the start of the record, so RegisterSlideClasses
// must have run before this is called.
std::unique_ptr<VQ_WaterRingLight> ReadRing(const RecordBytes& bytes) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_2D_Light> light(VQ_2D_Light::ReadByName(in.Ar()));
  return std::unique_ptr<VQ_WaterRingLight>(dynamic_cast<VQ_WaterRingLight*>(light.release()));
}

std::vector<uint8_t> Written(VQ_2D_Light& light) {
  VQ_Archive out(new VQ_IOF_W());
  light.Write(out);
  return static_cast<VQ_IOF_W*>(out.Get())->Bytes();
}

bool Finite(const base::Matrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

TEST(WaterRingRecord, VersionsReadAndTheCurrentOneIsWrittenBack) {
  RegisterSlideClasses();
  auto old = ReadRing(Ring(1, 1));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->lightMapSwitch.value, 1);
  EXPECT_TRUE(old->NeedsLightMap());
  EXPECT_EQ(old->dropStrength.value, 50u);  // defaults kept
  EXPECT_FLOAT_EQ(old->dropRate.result, 0.5f);
  EXPECT_FLOAT_EQ(old->shininess.result, 40.0f);
  EXPECT_FLOAT_EQ(old->Damping(), 0.99f);
  EXPECT_FLOAT_EQ(old->DropStrength(), 0.45f);

  auto ring = ReadRing(Ring(2, 0));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->heightScale.value, 10u);
  EXPECT_EQ(ring->refractionDepth.value, 70u);
  EXPECT_FLOAT_EQ(ring->dropRate.result, 1.0f);
  EXPECT_FLOAT_EQ(ring->specular.result, 0.8f);
  EXPECT_FLOAT_EQ(ring->shininess.result, 20.0f);
  EXPECT_FLOAT_EQ(ring->HeightScale(), 1.2f);
  EXPECT_FLOAT_EQ(ring->RowFactor(), 1.2f);
  EXPECT_FLOAT_EQ(ring->ColumnFactor(), 1.3f);
  EXPECT_NEAR(ring->Damping(), 0.99f + 10 * 0.009f * 0.02f, 1e-6f);
  EXPECT_FALSE(ring->NeedsLightMap());
  const std::vector<uint8_t> once = Written(*ring);
  // The ring's own fields as read; the base is written at its current version.
  const size_t own = Ring(2, 0).Size() - RecordBytes().Head(u"VQ_2D_Light", 1).Size();
  EXPECT_TRUE(std::equal(once.begin(), once.begin() + static_cast<long>(own),
                         Ring(2, 0).Bytes().begin()));
  // The first write has already brought the base to its current version, so a second round trip
  // must match to the last byte, not just in the ring's own part.
  MemoryArchive in(once);
  std::unique_ptr<VQ_2D_Light> again(VQ_2D_Light::ReadByName(in.Ar()));
  ASSERT_NE(dynamic_cast<VQ_WaterRingLight*>(again.get()), nullptr);
  EXPECT_EQ(Written(*again), once);

  const RecordBytes whole = Ring(2, 0);
  const size_t head = RecordBytes().Head(u"VQ_WaterRingLight", 2).Size();
  const size_t base = RecordBytes().Head(u"VQ_2D_Light", 1).Size();
  // Cuts start one byte past the base record, so the data ends inside the ring's own fields and
  // the error must name the ring. With 40 bytes of such fields, cut runs from base + 1 to base +
  // 40, where just the head is left.
  for (size_t cut = base + 1; cut + head <= whole.Size(); ++cut) {
    RecordBytes bytes = whole;
    bytes.Cut(cut);
    try {
      ReadRing(bytes);
      ADD_FAILURE() << "cut " << cut << " read";
    } catch (const VQ_Error& e) {
      EXPECT_THAT(e.Describe(), HasSubstr("VQ_WaterRingLight")) << cut;
      EXPECT_THAT(e.Describe(), HasSubstr("offset")) << cut;
    }
  }
}

class WaterRing : public test::NullSlideTest {
 protected:
  void SetUp() override {
    RegisterSlideClasses();
    StartDevice(64, 36);
  }
  // other_ is a member, so without this release its light would live until the fixture is
  // destroyed, after the base class has torn down.
  void TearDown() override {
    other_.content.Release();
    NullSlideTest::TearDown();
  }
  // The switch, path and picture are set before Show puts the ring in the slide. Inside the
  // fixture's tests this member hides the record builder of the same name.
  VQ_WaterRingLight* Ring(VQ_SlideContainer& slide, int lightMap, uint32_t w = 64,
                          uint32_t h = 36) {
    auto* ring = new VQ_WaterRingLight();
    ring->lightMapSwitch.value = lightMap;
    ring->imageLink.value.path = u"ring.png";
    Picture(ring->imageLink, w, h);
    return Show(ring, slide);
  }

  VQ_SlideContainer other_;
};

TEST_F(WaterRing, DefaultGridAndBothModesDrawTheWater) {
  for (int mode : {0, 1}) {
    auto* ring = Ring(slide_, mode, 1920, 1080);
    EXPECT_EQ(ring->surface->columns, 128);
    EXPECT_EQ(ring->surface->rows, 72);
    ring->Update(0.1);
    const auto calls = Render();
    EXPECT_EQ(Count(calls, "DrawIndexedPrimitive"), 1) << mode;
    // Mode 1 changes the target twice, to the light map and back, while mode 0 stays on the
    // current target. After either, no view may be left on the stack for the next frame.
    EXPECT_EQ(Count(calls, "SetRenderTarget"), mode == 1 ? 2 : 0) << mode;
    EXPECT_FALSE(ring->InsideLightMap());
    EXPECT_TRUE(GetViewQuadStack().empty());
  }
}

TEST_F(WaterRing, DropTiming) {
  auto* ring = Ring(slide_, 0);
  // Returns a copy of the cells, so a later Update cannot alter the snapshot it is compared with.
  auto field = [&] { return ring->surface->field; };
  auto same = [](const auto& a, const auto& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].velocity != b[i].velocity || a[i].height != b[i].height) return false;
    return true;
  };
  // Rate 0.5: a drop once more than 2 s have passed since the last.
  ring->Update(1.0);
  EXPECT_DOUBLE_EQ(ring->lastDropTime, 0.0);
  ring->Update(2.5);
  EXPECT_DOUBLE_EQ(ring->lastDropTime, 2.5);
  // A time earlier than the last drop restarts the interval there.
  ring->Update(1.0);
  EXPECT_DOUBLE_EQ(ring->lastDropTime, 1.0);
  // Counted from 1.0, 2.9 is 1.9 s later and drops nothing, while 3.1 is 2.1 s later and does.
  // Counted from 2.5, neither would be due.
  ring->Update(2.9);
  EXPECT_DOUBLE_EQ(ring->lastDropTime, 1.0);
  ring->Update(3.1);
  EXPECT_DOUBLE_EQ(ring->lastDropTime, 3.1);
  // Rate 0: no drops after the first; the field calms down and stays flat.
  ring->dropRate.SetValue(0u);
  ring->ResizeSurface();
  // Clears the cells, so any later movement would show that a drop fell. The loop makes twelve
  // updates, from t = 4 to t = 708588, all far enough apart for a drop at the earlier rate.
  ring->surface->field.assign(ring->surface->field.size(), VQ_RippleSurface::Cell{});
  const auto flat = field();
  for (double t = 4; t < 1e6; t *= 3) ring->Update(t);
  EXPECT_TRUE(same(field(), flat));
  EXPECT_DOUBLE_EQ(ring->lastDropTime, 3.1);
}

TEST_F(WaterRing, ViewOfZeroSizeAndAMissingPicture) {
  auto* ring = Ring(slide_, 0);
  const base::Matrix before = ring->projection;
  EXPECT_NE(before, base::Matrix::Identity());
  VQ_TexQuad empty;
  // The corners all meet at (5, 5), so the view has neither width nor height and ApplyView must
  // keep the old projection.
  for (auto& c : empty.corners) c.x = c.y = 5.0f;
  ring->ApplyView(empty);
  EXPECT_EQ(ring->projection, before);

  // A 0 x 0 picture stands for a missing one. Its size must not turn the projection or the cell
  // heights into infinity or NaN.
  auto* missing = Ring(other_, 0, 0, 0);
  EXPECT_TRUE(Finite(missing->projection));
  EXPECT_NE(missing->projection, base::Matrix::Identity());
  missing->Update(0.5);
  for (const auto& cell : missing->surface->field) ASSERT_TRUE(std::isfinite(cell.height));
}

TEST_F(WaterRing, LossAndResetReleaseAndMakeTheBuffersAgain) {
  auto* ring = Ring(slide_, 0);
  auto* idle = Ring(other_, 1);
  ASSERT_TRUE(ring->surface->HasBuffers());
  ring->OnLostDevice();
  idle->OnLostDevice();
  manager_.OnLostDevice();
  EXPECT_FALSE(ring->surface->HasBuffers());
  // The reset succeeds only when no default-pool buffer lives.
  ASSERT_EQ(device_->Reset(params_), gfx::Result::Ok);
  // Just the first ring is told of the reset. The idle one is left out, as for a slide that is not
  // showing.
  ring->OnResetDevice();
  EXPECT_TRUE(ring->surface->HasBuffers());
  ring->Update(0.1);
  EXPECT_EQ(Count(Render(), "DrawIndexedPrimitive"), 1);
  // The ring that was not current stays without buffers: it neither steps nor draws.
  EXPECT_FALSE(idle->surface->HasBuffers());
  idle->Update(5.0);
  device_->GetTrace().Clear();
  other_.Render(true);
  EXPECT_EQ(Count(device_->GetTrace().Calls(), "DrawIndexedPrimitive"), 0);
}

}  // namespace
