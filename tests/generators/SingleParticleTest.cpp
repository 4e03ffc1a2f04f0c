// The single-particle and path objects: their records (hand-written, written back, cut), the
// quad the static object writes once and turns every frame (spin clamp, direction, time
// running back, its centre, days of turning), its fade, and the path object's walk there and
// back, its smoothing, orientations, the picture size, the timeline it ignores and the paths
// it cannot walk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/VQ_Error.h"
#include "generators/Generators.h"
#include "generators/single/ZQK_ParticlePathCtrl.h"
#include "generators/single/ZQK_SingleParticle.h"
#include "scene/resources/VQ_FileLink3.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;

// A render object around a clone of `source` on the recording device, and the clone.
template <class T>
struct Running {
  explicit Running(const T& source)
      : mech(std::make_unique<ZQK_ParticleSystemMech>(source.Clone())) {}
  T& object() { return *static_cast<T*>(mech->system); }
  std::vector<DX_V::PCT> Quad() {
    std::vector<DX_V::PCT> out;
    if (mech->QuadCount(0) == 0) return out;
    const DX_V::PCT* v = mech->LockQuads(0, 1);
    out.assign(v, v + 4);
    mech->UnlockLayer(0);
    return out;
  }
  std::unique_ptr<ZQK_ParticleSystemMech> mech;
};

class SingleNull : public NullScene {
 protected:
  void SetUp() override {
    NullScene::SetUp();
    RegisterGeneratorsClasses();
    context_.sceneWidth = 300;
    context_.sceneHeight = 120;
  }
  // Our library's first particle shape, at `size` percent.
  static void Shape(ZQK_ParticleAppearance& look, unsigned size = 100) {
    VQ_NamedFileLinkData data;
    data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
    look.textureLink.Assign(data);
    look.size.Assign(size);
  }
};

// ---- records ----

Bytes QuadBytes() {
  return Cat({F32(10), F32(20), F32(0), F32(10), F32(60), F32(0), F32(90), F32(20), F32(0),
              F32(90), F32(60), F32(0)});
}

// The system record our writer makes of a default object: the tail of the hand-written ones.
Bytes SystemTail() {
  ZQK_StaticObject o;
  const Bytes all = Written(o);
  const size_t own = Head("ZQK_StaticObject", 1).size() + 8 + Head("ZQK_SingleParticle", 1).size() + 48;
  return Bytes(all.begin() + static_cast<long>(own), all.end());
}

Bytes StaticRecord() {
  return Cat({Head("ZQK_StaticObject", 1), U32(25), I32(1), Head("ZQK_SingleParticle", 1),
              QuadBytes(), SystemTail()});
}

Bytes PathRecord() {
  return Cat({Head("ZQK_SigleObjectPath", 1), U32(30), I32(2), Head("ZQK_ParticlePathCtrl", 1),
              I32(3), F32(0), F32(0), F32(0), F32(100), F32(50), F32(0), F32(200), F32(0), F32(0),
              SystemTail()});
}

TEST(SingleParticleRecords, ReadToTheirValuesAndWrittenBackByteForByte) {
  const auto s = ReadRecord<ZQK_StaticObject>(StaticRecord());
  EXPECT_EQ(s->spin.value, 25u);
  EXPECT_FLOAT_EQ(s->spin.result, 10.0f);  // degrees per second
  EXPECT_EQ(s->spinDirection.value, 1);
  EXPECT_FLOAT_EQ(s->quad.c1.value.y, 60.0f);
  EXPECT_FLOAT_EQ(s->quad.c2.value.x, 90.0f);
  EXPECT_EQ(Written(*s), StaticRecord());

  const auto p = ReadRecord<ZQK_SigleObjectPath>(PathRecord());
  EXPECT_FLOAT_EQ(p->stepSpeed.result, 3.0f);
  EXPECT_EQ(p->orientation.value, 2);
  ASSERT_EQ(p->path.GetCount(), 3);
  EXPECT_FLOAT_EQ(p->path.GetPoint(1)->value.y, 50.0f);
  EXPECT_EQ(Written(*p), PathRecord());
}

TEST(SingleParticleRecords, NestAsTheBuiltInSceneDoes) {
  // Class names and versions in record order: the object's, its base's, the system's, then
  // the scene object's.
  const Bytes b = StaticRecord();
  const Bytes heads[] = {Head("ZQK_StaticObject", 1), Head("ZQK_SingleParticle", 1),
                         Head("ZQK_ParticleSystemCtrl", 5), Head("VQ_ABObj_Constructor", 4)};
  auto at = b.begin();
  for (const Bytes& h : heads) {
    const auto found = std::search(at, b.end(), h.begin(), h.end());
    ASSERT_NE(found, b.end()) << "missing or out of order";
    at = found + static_cast<long>(h.size());
  }
}

TEST(SingleParticleRecords, ACutAnywhereInTheOwnFieldsIsAnError) {
  for (const Bytes& record : {StaticRecord(), PathRecord()}) {
    const size_t own = record.size() - SystemTail().size();
    for (size_t n = 1; n <= own; n += 3) {
      const Bytes cut(record.begin(), record.begin() + static_cast<long>(own - n));
      EXPECT_THROW(ReadRecord<ZQK_SigleObjectPath>(cut), VQ_Error) << n;
    }
  }
}

TEST(SingleParticleRecords, AHostilePointCountIsAnError) {
  const Bytes b = Cat({Head("ZQK_SigleObjectPath", 1), U32(30), I32(0),
                       Head("ZQK_ParticlePathCtrl", 1), I32(0x7FFFFFFF), F32(0)});
  EXPECT_THROW(ReadRecord<ZQK_SigleObjectPath>(b), VQ_Error);
}

// ---- the static object ----

TEST_F(SingleNull, TheQuadIsWrittenOnceFromCorners1032) {
  ZQK_StaticObject s;
  Shape(s.appearance);
  s.quad.SetFromSize(80, 40, {50, 40, 0});  // c0 (10, 20) c1 (10, 60) c2 (90, 20) c3 (90, 60)
  Running<ZQK_StaticObject> r(s);
  const auto v = r.Quad();
  ASSERT_EQ(v.size(), 4u);
  const float xy[4][2] = {{10, 60}, {10, 20}, {90, 60}, {90, 20}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, xy[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, xy[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].u, uv[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].v, uv[i][1]) << i;
  }
  EXPECT_TRUE(r.mech->system->particles.empty());  // the reset's pre-warm made nothing
  r.object().quad.SetFromSize(8, 8, {0, 0, 0});
  r.object().Update(0.5);
  EXPECT_FLOAT_EQ(r.Quad()[0].x, 10.0f);  // corners are not written again
}

TEST_F(SingleNull, SpinClampsItsStepFollowsItsDirectionAndTimeRunningBack) {
  ZQK_StaticObject s;
  s.spin.SetValue(25, nullptr);  // 10 degrees per second
  const struct {
    const char* what;
    int direction;
    std::vector<double> times;
    float angle;
  } cases[] = {
      {"one second in 0.1 s frames", 0, {0, .1, .2, .3, .4, .5, .6, .7, .8, .9, 1.0}, 10.0f},
      {"the other way", 1, {0, .2, .4, .6, .8, 1.0}, 350.0f},
      {"a 3 s frame turns 0.2 s worth", 0, {0, 3.0}, 2.0f},
      {"time back: that step is 0", 0, {0, 1.0, 0.4, 0.5}, 3.0f},
  };
  for (const auto& c : cases) {
    s.spinDirection.value = c.direction;
    Running<ZQK_StaticObject> r(s);
    for (double t : c.times) r.object().Update(t);
    EXPECT_NEAR(r.object().angle, c.angle, 1e-3) << c.what;
  }
  s.spin.SetValue(0, nullptr);
  Running<ZQK_StaticObject> still(s);
  still.object().angle = 77.0f;
  still.object().Update(1.0);
  EXPECT_EQ(still.object().angle, 0.0f);  // a spin of 0 stands the quad upright
}

TEST_F(SingleNull, TheQuadTurnsAboutTheMidpointOfCorners0And3AtZ0) {
  ZQK_StaticObject s;
  s.spin.SetValue(225, nullptr);  // 90 degrees per second
  s.quad.SetFromSize(40, 20, {100, 50, 7});
  Running<ZQK_StaticObject> r(s);
  r.object().Update(0.0);
  for (double t = 0.1; t < 1.05; t += 0.1) r.object().Update(t);  // 90 degrees
  ASSERT_NEAR(r.object().angle, 90.0f, 1e-3);
  const base::Matrix& world = r.mech->Layer(0)->world;
  const base::Vec3 centre = base::Vec3TransformCoord({100, 50, 0}, world);
  EXPECT_NEAR(centre.x, 100.0f, 1e-3);
  EXPECT_NEAR(centre.y, 50.0f, 1e-3);
  const base::Vec3 right = base::Vec3TransformCoord({120, 50, 0}, world);  // a quarter turn away
  EXPECT_NEAR(std::hypot(right.x - 100.0f, right.y - 50.0f), 20.0f, 1e-3);
  EXPECT_NEAR(right.x, 100.0f, 1e-3);
}

TEST_F(SingleNull, AfterTenMillionDegreesTheAngleStillAdvances) {
  ZQK_StaticObject s;
  s.spin.SetValue(250, nullptr);  // 100 degrees per second
  Running<ZQK_StaticObject> r(s);
  r.object().angle = 359.0f;
  r.object().spin.total = 1e7;
  r.object().spin.last = 1e5;
  r.object().Update(1e5);
  const float before = r.object().angle;
  r.object().Update(1e5 + 0.05);
  EXPECT_NEAR(r.object().angle, std::fmod(before + 5.0f, 360.0f), 1e-3);
  EXPECT_GE(r.object().angle, 0.0f);
  EXPECT_LT(r.object().angle, 360.0f);
}

TEST_F(SingleNull, TheColourFollowsTheTimeline) {
  ZQK_StaticObject s;  // opaque white
  Running<ZQK_StaticObject> r(s);
  GiveTimeline(r.object(), 0.5f);
  r.object().Update(0.1);
  const auto v = r.Quad();
  for (const DX_V::PCT& p : v) EXPECT_EQ(p.color >> 24, 128u);  // 255 x 0.5, rounded
}

// ---- the path object ----

ZQK_SigleObjectPath Along(const std::vector<base::Vec3>& points, uint32_t stepValue) {
  ZQK_SigleObjectPath p;
  for (const base::Vec3& at : points) p.path.AddPoint(DX_SmartPnt(at), nullptr);
  p.stepSpeed.SetValue(stepValue, nullptr);
  p.keepId = true;
  return p;
}

base::Vec3 Centre(const std::vector<DX_V::PCT>& v) {
  return {(v[1].x + v[2].x) * 0.5f, (v[1].y + v[2].y) * 0.5f, (v[1].z + v[2].z) * 0.5f};
}

TEST_F(SingleNull, TwoPointsAreWalkedThereAndBackAtValueTimesATenthPerFrame) {
  Running<ZQK_SigleObjectPath> r(Along({{0, 0, 0}, {100, 0, 0}}, 100));  // 10 units a frame
  const struct {
    int frames;
    float x;
  } stops[] = {{5, 50}, {10, 100}, {15, 50}, {20, 0}, {25, 50}};
  int done = 0;
  for (const auto& s : stops) {
    for (; done < s.frames; ++done) r.object().Update(done * 0.02);  // frame time plays no part
    EXPECT_NEAR(Centre(r.Quad()).x, s.x, 1e-3) << s.frames;
  }
}

TEST_F(SingleNull, ThreePointsAreSmoothedAndANewObjectGetsTwoAcrossTheMiddle) {
  Running<ZQK_SigleObjectPath> r(Along({{0, 0, 0}, {100, 50, 0}, {200, 0, 0}}, 10));
  // The smooth curve's samples (100 steps of t; the last can fall to rounding) through the
  // middle point, not the three points.
  const auto& line = r.object().path.polyline;
  ASSERT_GE(line.size(), 100u);
  EXPECT_NEAR(line[50].x, 100.0f, 1e-3);
  EXPECT_NEAR(line[50].y, 50.0f, 1e-3);
  ZQK_SigleObjectPath fresh;
  fresh.keepId = false;
  Running<ZQK_SigleObjectPath> placed(fresh);
  const auto points = placed.object().path.ControlPositions();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].x, 100.0f);
  EXPECT_FLOAT_EQ(points[1].x, 200.0f);
  EXPECT_FLOAT_EQ(points[0].y, 60.0f);
}

TEST_F(SingleNull, OrientationsChooseTheAxes) {
  // Moving right, 64 x 64 picture at 50 %: a 32 x 32 quad. (a.x, b.y) of vertex 0 - P is
  // (-16 a.x, +16 b.y) for axes along x and y.
  const struct {
    int orientation;
    std::vector<base::Vec3> points;
    float ax, by;
  } cases[] = {
      {ZQK_SigleObjectPath::kUpright, {{0, 0, 0}, {100, 0, 0}}, 1, 1},
      {ZQK_SigleObjectPath::kAlongMotion, {{0, 0, 0}, {100, 0, 0}}, 1, -1},  // b = (0, -1, 0)
      {ZQK_SigleObjectPath::kMirrorLeft, {{100, 0, 0}, {0, 0, 0}}, -1, 1},
      {ZQK_SigleObjectPath::kMirrorLeft, {{0, 0, 0}, {100, 0, 0}}, 1, 1},
      {ZQK_SigleObjectPath::kMirrorDown, {{0, 0, 0}, {0, 100, 0}}, 1, -1},
      {ZQK_SigleObjectPath::kMirrorDown, {{0, 100, 0}, {0, 0, 0}}, 1, 1},
  };
  for (const auto& c : cases) {
    ZQK_SigleObjectPath p = Along(c.points, 10);
    Shape(p.appearance, 50);
    p.orientation.value = c.orientation;
    Running<ZQK_SigleObjectPath> r(p);
    const VQ_TextureFrames* texture = r.object().appearance.CurrentTexture();
    ASSERT_NE(texture, nullptr);
    const float hw = static_cast<float>(texture->width * 50 / 100) / 2;
    const float hh = static_cast<float>(texture->height * 50 / 100) / 2;
    r.object().Update(0.0);
    const auto v = r.Quad();
    const base::Vec3 at = Centre(v);
    EXPECT_NEAR(v[0].x - at.x, -hw * c.ax, 1e-3) << c.orientation;
    EXPECT_NEAR(v[0].y - at.y, hh * c.by, 1e-3) << c.orientation;
  }
}

TEST_F(SingleNull, AlongTheMotionAtRestKeepsTheLastHeading) {
  ZQK_SigleObjectPath p = Along({{0, 0, 0}, {0, 100, 0}}, 10);  // moving down the screen
  Shape(p.appearance);
  p.orientation.value = ZQK_SigleObjectPath::kAlongMotion;
  Running<ZQK_SigleObjectPath> r(p);
  r.object().Update(0.0);
  r.object().stepSpeed.SetValue(0, nullptr);
  r.object().Update(0.1);
  const auto v = r.Quad();
  EXPECT_GT(std::hypot(v[0].x - v[3].x, v[0].y - v[3].y), 1.0f);  // still a visible quad
}

TEST_F(SingleNull, TheColourIgnoresTheTimeline) {
  ZQK_SigleObjectPath p = Along({{0, 0, 0}, {100, 0, 0}}, 10);  // opaque white
  Running<ZQK_SigleObjectPath> r(p);
  GiveTimeline(r.object(), 0.25f);
  r.object().Update(0.0);
  for (const DX_V::PCT& v : r.Quad()) EXPECT_EQ(v.color >> 24, 255u);
}

TEST_F(SingleNull, PathsThatCannotBeWalkedEnd) {
  const struct {
    const char* what;
    std::vector<base::Vec3> points;
    bool drawn;
  } cases[] = {
      {"no point", {}, false},
      {"one point", {{40, 30, 0}}, true},
      {"coinciding points", {{40, 30, 0}, {40, 30, 0}, {40, 30, 0}}, true},
  };
  for (const auto& c : cases) {
    Running<ZQK_SigleObjectPath> r(Along(c.points, 100000));
    for (int i = 0; i < 10; ++i) r.object().Update(i * 0.05);
    const auto v = r.Quad();
    EXPECT_EQ(!v.empty(), c.drawn) << c.what;
    if (c.drawn) {
      EXPECT_NEAR(Centre(v).x, 40.0f, 1e-3) << c.what;
      EXPECT_NEAR(Centre(v).y, 30.0f, 1e-3) << c.what;
    }
  }
}

}  // namespace
