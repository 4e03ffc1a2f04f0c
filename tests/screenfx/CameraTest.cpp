// The 2D camera: its record at every version, the path flight back and forth with each leg's
// duration, the scaled mode's pause, the clock's clamping, and the view size it hands to the
// render context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "screenfx/VQM_Camera.h"
#include "tests/slides/SceneBytes.h"

using namespace scenebytes;

namespace {

VQ_TexQuad Quad(float w, float h) {
  VQ_TexQuad q;
  q.corners[0].y = h;
  q.corners[2].x = w;
  q.corners[2].y = h;
  q.corners[3].x = w;
  return q;
}

VQ_TextureInfo Picture(uint32_t w, uint32_t h) {
  VQ_TextureInfo info;
  info.width = w;
  info.height = h;
  return info;
}

void AddStop(VQM_Camera& camera, float x, float y, float seconds, unsigned zoom) {
  auto* point = new DX_CamPathPnt(DX_SmartPnt(base::Vec3{x, y, 0.0f}));
  point->duration.value = seconds;
  point->zoom.value = zoom;
  camera.path.points.push_back(VQ_SafePtr<DX_CamPathPnt>(point));
}

TEST(CameraRecord, ReadsEveryVersion) {
  const Bytes link = Cat({W("pic.jpg"), U64(77)});
  {  // version 3: mode, path view, points (one of point version 0: zoom stays 100)
    const Bytes v3 = Cat({I32(2), U32(640), U32(400), I32(2),
                          I32(1), F32(10), F32(20), F32(0), F32(3.0f), U32(150),
                          I32(0), F32(30), F32(40), F32(0), F32(4.0f),
                          U32(130), U32(100), link});
    fixture::Reader r(fixture::Source::File, v3);
    VQM_Camera read;
    ASSERT_TRUE(read.Read(r.ar(), 3));
    EXPECT_EQ(r.ar()->BytesLeft(), 0u);
    VQM_Camera camera;
    camera = read;  // how the 2D light takes it in
    EXPECT_EQ(camera.mode.value, VQM_Camera::kPath);
    EXPECT_EQ(camera.pathViewWidth.value, 640u);
    ASSERT_EQ(camera.path.points.size(), 2u);
    EXPECT_EQ(camera.path.points[0]->zoom.value, 150u);
    EXPECT_EQ(camera.path.points[1]->zoom.value, 100u);
    EXPECT_FLOAT_EQ(camera.path.points[1]->duration.value, 4.0f);
    EXPECT_NEAR(camera.zoom.result, 1.3f, 1e-6f);
    EXPECT_NEAR(camera.speed.result, 2.0f, 1e-6f);
    EXPECT_EQ(camera.imageLink.value.path, u"pic.jpg");
    EXPECT_EQ(camera.imageLink.value.key, 77);
  }
  {  // versions 1 and 2: the old on flag gives the mode; only version 2 has the link
    struct Case { int version; int32_t flag; int mode; bool link; };
    for (const Case c : {Case{1, 5, 1, false}, Case{2, 0, 0, true}, Case{0, 1, 1, false}}) {
      const Bytes bytes = Cat({I32(c.flag), U32(200), U32(25), c.link ? link : Bytes{}});
      fixture::Reader r(fixture::Source::File, bytes);
      VQM_Camera camera;
      ASSERT_TRUE(camera.Read(r.ar(), c.version));
      EXPECT_EQ(r.ar()->BytesLeft(), 0u) << c.version;
      EXPECT_EQ(camera.mode.value, c.mode) << c.version;
      EXPECT_NEAR(camera.zoom.result, 2.0f, 1e-6f);
      EXPECT_NEAR(camera.speed.result, 0.5f, 1e-6f);
    }
  }
}

TEST(CameraRecord, WrittenRecordReadsBack) {
  VQM_Camera camera;
  camera.mode = VQM_Camera::kPath;
  camera.SetPathViewSize(1000, 500);
  AddStop(camera, 1, 2, 3.5f, 90);
  VQ_Archive ar(new VQ_IOF_W());
  camera.Write(ar);
  fixture::Reader r(fixture::Source::File, static_cast<VQ_IOF_W*>(ar.Get())->Bytes());
  zqk_string name;
  int32_t version = 0;
  r.ar()->ReadRecordHead(name, version);
  EXPECT_EQ(name, u"VQM_Camera");
  VQM_Camera back;
  ASSERT_TRUE(back.Read(r.ar(), version));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  EXPECT_EQ(back.pathViewWidth.value, 800u);
  EXPECT_EQ(back.pathViewHeight.value, 400u);
  ASSERT_EQ(back.path.points.size(), 1u);
  EXPECT_EQ(back.path.points[0]->zoom.value, 90u);
  EXPECT_EQ(back.imageLink.ResourceId(), 6);
}

// Flies a camera with the given stops and returns the index of each stop it turns towards,
// with the camera time at which that leg began.
struct Leg {
  size_t to;
  double start, end;
};
std::vector<Leg> Fly(VQM_Camera& camera, float seconds) {
  std::vector<Leg> legs;
  camera.onFlag.value = 1;
  camera.Reset();
  for (float t = 0.0f; t <= seconds; t += 0.05f) {
    camera.Update(t);
    if (legs.empty() || legs.back().start != camera.segmentStart)
      legs.push_back({camera.pathCursor, camera.segmentStart, camera.segmentEnd});
  }
  return legs;
}

TEST(CameraPathFlight, GoesBackAndForthAndEachLegTakesItsFirstPointsDuration) {
  VQM_Camera camera;
  camera.mode = VQM_Camera::kPath;
  camera.speed.value = 50;  // factor 1
  camera.speed.NotifyAll(nullptr);
  AddStop(camera, 0, 0, 1.0f, 100);
  AddStop(camera, 100, 0, 2.0f, 200);
  AddStop(camera, 100, 100, 3.0f, 100);
  const std::vector<Leg> legs = Fly(camera, 12.0f);
  ASSERT_GE(legs.size(), 6u);
  const size_t expected[] = {1, 2, 1, 0, 1, 2};
  const float durations[] = {1.0f, 2.0f, 2.0f, 1.0f, 1.0f, 2.0f};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(legs[i].to, expected[i]) << "leg " << i;
    EXPECT_NEAR(legs[i].end - legs[i].start, durations[i], 1e-4f) << "leg " << i;
  }
}

TEST(CameraPathFlight, EasesPositionAndZoomAlongALeg) {
  VQM_Camera camera;
  camera.mode = VQM_Camera::kPath;
  AddStop(camera, 0, 0, 2.0f, 100);
  AddStop(camera, 100, 50, 2.0f, 200);
  camera.onFlag.value = 1;
  camera.Reset();
  for (float t = 0.0f; t <= 1.0001f; t += 0.1f) camera.Update(t);  // half the first leg
  EXPECT_NEAR(camera.Centre().x, 50.0f, 0.5f);
  EXPECT_NEAR(camera.Centre().y, 25.0f, 0.5f);
  EXPECT_NEAR(camera.CurrentZoom(), 1.5f, 0.01f);
}

TEST(CameraPathFlight, ZeroLengthLegsShowTheirTargetInsteadOfNaN) {
  VQM_Camera camera;
  camera.mode = VQM_Camera::kPath;
  AddStop(camera, 10, 20, 0.0f, 100);
  AddStop(camera, 30, 40, 0.0f, 0);  // zoom percent 0 as well
  camera.onFlag.value = 1;
  camera.Reset();
  for (float t = 0.0f; t < 1.0f; t += 0.1f) {
    camera.Update(t);
    EXPECT_FALSE(std::isnan(camera.Centre().x) || std::isnan(camera.Centre().y));
    EXPECT_FALSE(std::isnan(camera.CurrentZoom()));
  }
  VQM_Camera single;  // one point: no leg at all, the camera stays on it
  single.mode = VQM_Camera::kPath;
  AddStop(single, 7, 8, 5.0f, 100);
  single.onFlag.value = 1;
  single.Reset();
  single.Update(0.0f);
  EXPECT_FLOAT_EQ(single.Centre().x, 7.0f);
  EXPECT_FLOAT_EQ(single.Centre().y, 8.0f);
}

TEST(CameraScaled, EvenFirstRandomNumberHoldsStillForHalfASecond) {
  // Find a seed whose first number is even, then replay it for the camera.
  uint32_t seed = 1;
  for (;; ++seed) {
    base::SRand(seed);
    if (base::Rand() % 2 == 0) break;
  }
  base::SRand(seed);
  VQM_Camera camera;
  camera.mode = VQM_Camera::kScaled;
  camera.pictureWidth = 1200;
  camera.pictureHeight = 600;
  camera.onFlag.value = 1;
  camera.Reset();
  camera.Update(0.0f);
  EXPECT_FLOAT_EQ(camera.segmentEnd, 0.5f);
  EXPECT_EQ(camera.target, (base::Vec3{600.0f, 300.0f, 0.0f}));
  base::SRand(1);
}

TEST(CameraClock, ClampsFrameGapsAndIgnoresJumpsBack) {
  VQM_Camera camera;  // speed 50: factor 1
  camera.Update(0.0f);
  camera.Update(1.0f);  // a 1 s gap counts 0.2 s
  EXPECT_NEAR(camera.Time(), 0.2f, 1e-6f);
  camera.Update(0.5f);  // slide restarted: no negative step
  EXPECT_NEAR(camera.Time(), 0.2f, 1e-6f);
  camera.Update(0.6f);
  EXPECT_NEAR(camera.Time(), 0.3f, 1e-5f);
}

TEST(CameraView, ShownPartOfThePictureByModeAndPicturePosition) {
  ZQK_RenderContext context;
  ScopedRenderContext current(&context);
  struct Case { int mode; int on; int position; float w, h; };
  const Case cases[] = {
      {VQM_Camera::kScaled, 1, 1, 1000.0f, 500.0f},  // picture / 1.2
      {VQM_Camera::kScaled, 0, 1, 1200.0f, 600.0f},  // camera off: the whole picture
      {VQM_Camera::kPath, 1, 2, 960.0f, 480.0f},    // the path view
      {VQM_Camera::kScaled, 1, 3, 1200.0f, 600.0f},  // mode 3 always shows everything
      {VQM_Camera::kPath, 1, 3, 1200.0f, 600.0f},
  };
  for (const Case& c : cases) {
    VQM_Camera camera;
    camera.mode = c.mode;
    camera.onFlag.value = c.on;
    camera.SetPathViewSize(1200, 600);
    camera.SetView(Quad(800, 600), Picture(1200, 600), c.position, false);
    EXPECT_FLOAT_EQ(context.viewWidth, c.w) << c.mode << " " << c.position;
    EXPECT_FLOAT_EQ(context.viewHeight, c.h) << c.mode << " " << c.position;
  }
  VQM_Camera zero;  // zoom percent 0: the whole picture, not a division by 0
  zero.mode = VQM_Camera::kScaled;
  zero.onFlag.value = 1;
  zero.zoom.value = 0;
  zero.zoom.NotifyAll(nullptr);
  zero.SetView(Quad(800, 600), Picture(1200, 600), 1, false);
  EXPECT_FLOAT_EQ(context.viewWidth, 1200.0f);
}

}  // namespace
