// The path animation: both record versions, the walk there and back along the control points
// at the move speed, straight legs of a V, degenerate paths, the orientation-2 mirror table,
// orientation 1 standing still, frames on their own clock and the draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "generators/VQ_PathAnimtion.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

std::unique_ptr<VQ_PathAnimtion> ReadPath(const Bytes& bytes) {
  Reader in(Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  auto g = std::make_unique<VQ_PathAnimtion>();
  g->Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  return g;
}

VQ_PathAnimtion Along(const std::vector<base::Vec3>& points, uint32_t speedValue = 50) {
  VQ_PathAnimtion g;
  for (const base::Vec3& p : points) g.path.AddPoint(DX_SmartPnt(p), nullptr);
  g.moveSpeed.SetValue(speedValue, nullptr);
  g.pictureSize.SetValue(100, nullptr);
  g.keepId = true;
  return g;
}

TEST(PathAnimationRecord, BothVersionsReadAndTheCurrentWrittenBack) {
  VQ_PathAnimtion g = Along({{0, 0, 0}, {300, 0, 0}, {300, 40, 0}});
  g.orientation.value = 2;
  g.flipHorizontally.value = 1;
  g.pictureSize.SetValue(50, nullptr);
  g.frameClock.SetValue(40, nullptr);
  const Bytes v2 = Written(g);
  auto back = ReadPath(v2);
  EXPECT_EQ(back->path.GetCount(), 3);
  EXPECT_FLOAT_EQ(back->moveSpeed.result, 150.0f);
  EXPECT_FLOAT_EQ(back->pictureSize.result, 0.5f);
  EXPECT_FLOAT_EQ(back->frameClock.result, 0.4f);
  EXPECT_EQ(back->orientation.value, 2);
  EXPECT_EQ(Written(*back), v2);
  // Version 1 has no frame clock: 100.
  const size_t own = Head("VQ_PathAnimtion", 2).size() + 6 * 4;
  const Bytes fields(v2.begin() + static_cast<long>(Head("VQ_PathAnimtion", 2).size()),
                     v2.begin() + static_cast<long>(own - 4));
  const Bytes tail(v2.begin() + static_cast<long>(own), v2.end());
  auto old = ReadPath(Cat({Head("VQ_PathAnimtion", 1), fields, tail}));
  EXPECT_FLOAT_EQ(old->frameClock.result, 1.0f);
  EXPECT_EQ(old->path.GetCount(), 3);
}

class PathNull : public NullScene {
 protected:
  // The picture's position after running the object from 0 to `until` in 0.05 s frames.
  static void Run(Attached<VQ_PathAnimtion>& a, double from, double until) {
    for (double t = from; t <= until + 1e-9; t += 0.05) a.object->Update(t);
  }
};

TEST_F(PathNull, ThreeHundredUnitsAtValueFiftyTakeTwoSecondsEachWay) {
  Attached<VQ_PathAnimtion> a(Along({{0, 0, 0}, {300, 0, 0}}));
  a.gen().textureSets = {TextureSet(8, 8)};
  a.object->Update(0.0);
  const struct {
    double t;
    float x;
  } stops[] = {{1.0, 150}, {2.0, 300}, {3.0, 150}, {4.0, 0}, {5.0, 150}};
  double at = 0.0;
  for (const auto& s : stops) {
    Run(a, at + 0.05, s.t);
    at = s.t;
    EXPECT_NEAR(a.gen().position.x, s.x, 0.05f) << s.t;
    EXPECT_EQ(a.gen().position.y, 0.0f);
  }
}

TEST_F(PathNull, AVFollowsItsStraightLegs) {
  Attached<VQ_PathAnimtion> a(Along({{0, 0, 0}, {100, 100, 0}, {200, 0, 0}}, 1));
  a.object->Update(0.0);
  for (int i = 1; i <= 150; ++i) {
    a.gen().Walk(2.5f);
    const base::Vec3 p = a.gen().position;
    // On one of the two legs: y = x on the first, y = 200 - x on the second.
    const float off = p.x <= 100.0f ? std::fabs(p.y - p.x) : std::fabs(p.y - (200.0f - p.x));
    EXPECT_LT(off, 1e-3f) << i;
    EXPECT_GE(p.x, -1e-3f);
    EXPECT_LE(p.x, 200.0f + 1e-3f);
  }
}

TEST_F(PathNull, DegeneratePathsEndAndStand) {
  {  // no point: nothing drawn
    Attached<VQ_PathAnimtion> a(Along({}));
    a.object->Update(0.0);
    a.object->Update(0.1);
    EXPECT_EQ(a.object->QuadCount(0), 0u);
  }
  for (const auto& points : {std::vector<base::Vec3>{{7, 9, 0}},
                             std::vector<base::Vec3>{{7, 9, 0}, {7, 9, 0}, {7, 9, 0}}}) {
    Attached<VQ_PathAnimtion> a(Along(points, 1000));
    a.object->Update(0.0);
    a.object->Update(0.1);
    a.gen().Walk(1e30f);
    EXPECT_EQ(a.gen().position, (base::Vec3{7, 9, 0}));
    EXPECT_EQ(a.object->QuadCount(0), 1u);
    EXPECT_TRUE(AllFinite(Vertices(*a.object, 0)));
  }
  // A step longer than many round trips is folded, and a zero-length segment is stepped over.
  Attached<VQ_PathAnimtion> a(Along({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}}));
  a.gen().Walk(20.0f * 1000.0f + 5.0f);
  EXPECT_NEAR(a.gen().position.x, 5.0f, 1e-2f);
}

// u of vertex 0 below that of vertex 2: not mirrored left-right.
bool MirroredLeftRight(VQ_ParticlesObj& object) {
  const std::vector<DX_V::PCT> v = Vertices(object, 0);
  return v[0].u > v[2].u;
}

TEST_F(PathNull, OrientationTwoMirrorTable) {
  const struct {
    int flip;
    float step;  // > 0 right, < 0 left, 0 standing
    bool mirrored;
  } cases[] = {{0, 5, false}, {0, -5, true}, {0, 0, true},
               {1, 5, true},  {1, -5, false}, {1, 0, false}};
  for (const auto& c : cases) {
    VQ_PathAnimtion g = Along({{0, 0, 0}, {100, 0, 0}}, 0);
    g.orientation.value = 2;
    g.flipHorizontally.value = c.flip;
    Attached<VQ_PathAnimtion> a(g);
    a.gen().textureSets = {TextureSet()};
    // To the middle, on the way out (right) or back (left).
    a.gen().LayOutPicture(a.object.get(), c.step < 0 ? 150.0f : 50.0f);
    a.gen().LayOutPicture(a.object.get(), std::fabs(c.step));
    EXPECT_EQ(MirroredLeftRight(*a.object), c.mirrored) << c.flip << " " << c.step;
  }
}

TEST_F(PathNull, TurnedPictureKeepsItsDirectionStandingStill) {
  VQ_PathAnimtion g = Along({{0, 0, 0}, {100, 0, 0}}, 0);
  g.orientation.value = 1;
  Attached<VQ_PathAnimtion> a(g);
  a.gen().textureSets = {TextureSet(10, 6)};
  a.gen().position = a.gen().previous = {0, 0, 0};
  a.gen().LayOutPicture(a.object.get(), 0.0f);
  std::vector<DX_V::PCT> v = Vertices(*a.object, 0);
  EXPECT_NEAR(v[2].x - v[0].x, 10.0f, 1e-4f);  // along (1, 0, 0) before any motion
  // Moving down, then standing: it stays turned downwards.
  VQ_PathAnimtion down = Along({{0, 0, 0}, {0, 100, 0}}, 0);
  down.orientation.value = 1;
  Attached<VQ_PathAnimtion> b(down);
  b.gen().textureSets = {TextureSet(10, 6)};
  b.gen().LayOutPicture(b.object.get(), 20.0f);
  b.gen().LayOutPicture(b.object.get(), 0.0f);
  v = Vertices(*b.object, 0);
  EXPECT_NEAR(v[2].y - v[0].y, 10.0f, 1e-4f);
  EXPECT_NEAR(v[2].x - v[0].x, 0.0f, 1e-4f);
}

TEST_F(PathNull, FramesRunOnTheirOwnClockAndTheQuadIsDrawn) {
  Attached<VQ_PathAnimtion> a(Along({{0, 0, 0}, {100, 0, 0}}, 0));  // not moving
  VQ_TextureSet set = TextureSet();
  set.frames.push_back(TextureSet().frames.front());
  set.delays = {0.1f, 0.1f};
  a.gen().textureSets = {set};
  std::vector<int> frames;
  for (int i = 0; i <= 3; ++i) {
    a.object->Update(0.11 * i);
    frames.push_back(a.gen().textureSets[0].frameIndex);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 0, 1}));
  Dev().GetTrace().Clear();
  a.gen().Render(light_.get(), a.object.get());
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 1);
  EXPECT_EQ(a.gen().DrawsToLightMap(), 0);
}

}  // namespace
