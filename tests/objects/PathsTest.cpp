// Path points and paths: handle shaping, sampling, the plain polyline, the cursor and the
// ping-pong walker on straight, curved and degenerate paths. Every walk here must end: the test
// harness's time limit catches a walker that loops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/VQ_Error.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/paths/PathSampling.h"
#include "scene/paths/SplinePath.h"
#include "scene/paths/ZQK_PathCursor.h"
#include "tests/timing/RecordBytes.h"

using base::Vec3;

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

SplinePath PathThrough(std::initializer_list<Vec3> positions) {
  SplinePath path;
  for (const Vec3& p : positions) path.AddPoint(DX_SmartPnt(p), nullptr);
  return path;
}

// Samples straight from positions, tangent along x: segments of the given lengths.
std::vector<ZQK_PathSample> Straight(std::vector<float> xs) {
  std::vector<Vec3> pos, tan;
  for (float x : xs) {
    pos.push_back({x, 0, 0});
    tan.push_back({1, 0, 0});
  }
  std::vector<ZQK_PathSample> s;
  BuildPathSamples(pos, tan, s);
  return s;
}

TEST(SplinePathPoints, AddPointShapesHandles) {
  SplinePath path;
  path.AddPoint(DX_SmartPnt({0, 0, 0}), nullptr);
  auto* first = static_cast<DX_BSplinePnt*>(path.GetPoint(0));
  ExpectVec(first->inHandle.value, {0, 0, 0});
  ExpectVec(first->outHandle.value, {0, 0, 0});

  path.AddPoint(DX_SmartPnt({3, 0, 0}), nullptr);
  auto* second = static_cast<DX_BSplinePnt*>(path.GetPoint(1));
  ExpectVec(second->inHandle.value, {-0.99f, 0, 0});
  ExpectVec(first->outHandle.value, {0.99f, 0, 0});

  path.AddPoint(DX_SmartPnt({3, 3, 0}), nullptr);
  auto* third = static_cast<DX_BSplinePnt*>(path.GetPoint(2));
  ExpectVec(third->inHandle.value, {0, -0.99f, 0});
  ExpectVec(second->outHandle.value, {0.99f, 0, 0});  // mirrors its own in handle
}

TEST(SplinePathPoints, CopySharesPointsRemovalStaysLocal) {
  SplinePath source = PathThrough({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  DX_SmartPnt* middle = source.GetPoint(1);
  SplinePath copy(source);
  EXPECT_EQ(copy.GetPoint(1), middle);
  copy.RemovePoint(1, nullptr);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(source.GetCount(), 3);
  EXPECT_EQ(source.GetPoint(1), middle);
  EXPECT_EQ(source.smoothing.value, 0);  // paths do not smooth unless asked
  EXPECT_TRUE(source.walker.forward);
}

TEST(SplinePathPoints, UndoBringsBackTheRemovedPoint) {
  SplinePath path = PathThrough({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  path.undo.PushHistory();  // what an editor's undo manager does before a change
  DX_SmartPnt* middle = path.GetPoint(1);
  path.RemovePoint(1, nullptr);
  ASSERT_EQ(path.GetCount(), 2);
  path.undo.Undo();
  ASSERT_EQ(path.GetCount(), 3);
  EXPECT_EQ(path.GetPoint(1), middle);
  path.undo.Redo();
  EXPECT_EQ(path.GetCount(), 2);
  for (int i = 0; i < 25; ++i) path.undo.PushHistory();
  EXPECT_EQ(path.undo.history.size(), 20u);  // the oldest steps are dropped
}

TEST(SplinePathSampling, CountsLengthsAndDirections) {
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    size_t samples;
  };
  const Case cases[] = {
      {"one_point", {{0, 0, 0}}, 0},
      {"two_points", {{0, 0, 0}, {3, 0, 0}}, 21},
      {"three_points", {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplinePath path;
    for (const Vec3& p : c.points) path.AddPoint(DX_SmartPnt(p), nullptr);
    path.RebuildSamples();
    ASSERT_EQ(path.samples.size(), c.samples);
    if (c.samples == 0) continue;
    EXPECT_EQ(path.samples.back().segmentLength, 0.0f);
    EXPECT_EQ(path.samples.back().reach, 0.0f);
    EXPECT_FLOAT_EQ(path.totalLength, path.samples[c.samples - 2].reach);
    float sum = 0;
    for (size_t i = 0; i + 1 < c.samples; ++i) sum += path.samples[i].segmentLength;
    EXPECT_FLOAT_EQ(sum, path.totalLength);
  }
}

TEST(SplinePathSampling, ZeroHandlesGiveZeroEndDirections) {
  SplinePath path;
  path.points.push_back(VQ_SafePtr<DX_BSplinePnt>(new DX_BSplinePnt(DX_SmartPnt({0, 0, 0}))));
  path.points.push_back(VQ_SafePtr<DX_BSplinePnt>(new DX_BSplinePnt(DX_SmartPnt({2, 0, 0}))));
  path.RebuildSamples();
  ASSERT_EQ(path.samples.size(), 21u);
  ExpectVec(path.samples.front().direction, {0, 0, 0});
  ExpectVec(path.samples.back().direction, {0, 0, 0});
  ExpectVec(path.samples[10].direction, {1, 0, 0});
  EXPECT_NEAR(path.totalLength, 2.0f, 1e-5);
}

TEST(SplinePathSampling, ReverseRunsFromTheLastPoint) {
  SplinePath path = PathThrough({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}});
  std::vector<ZQK_PathSample> forward, reverse;
  path.Sample(forward, 20, false);
  const float forward_length = path.totalLength;
  path.Sample(reverse, 20, true);
  ASSERT_EQ(reverse.size(), forward.size());
  ExpectVec(reverse.front().position, {3, 3, 0});
  ExpectVec(reverse.back().position, {0, 0, 0});
  for (size_t i = 0; i < forward.size(); ++i)
    ExpectVec(reverse[i].position, forward[forward.size() - 1 - i].position, 1e-4f);
  EXPECT_NEAR(path.totalLength, forward_length, 1e-4);
}

TEST(PlainPolyline, SmoothingGivesTheSplineCurve) {
  SplinePath controls = PathThrough({{0, 0, 5}, {1, 2, 5}, {2, 0, 5}});
  ZQK_PathCtrlPoints& base_path = controls;
  base_path.ZQK_PathCtrlPoints::RebuildSamples();
  ASSERT_EQ(controls.polyline.size(), 3u);  // smoothing off: the points themselves
  ExpectVec(controls.polyline[1], {1, 2, 5});
  controls.smoothing = 1;
  base_path.ZQK_PathCtrlPoints::RebuildSamples();
  ASSERT_GE(controls.polyline.size(), 100u);
  ASSERT_LE(controls.polyline.size(), 101u);
  ExpectVec(controls.polyline.front(), {0, 0, 0});
  for (const Vec3& p : controls.polyline) EXPECT_EQ(p.z, 0.0f);
  ExpectVec(controls.polyline[50], {1, 2, 0}, 1e-4f);  // passes through the middle point
  int segments = 0;
  base_path.ZQK_PathCtrlPoints::ForEachSegment([&](const Vec3&, const Vec3&) { ++segments; });
  EXPECT_EQ(segments, static_cast<int>(controls.polyline.size()) - 1);
  EXPECT_THROW(base_path.ZQK_PathCtrlPoints::ForEachSegment({}), std::bad_function_call);
}

TEST(CubicSpline, PassesThroughItsKnots) {
  const double t[] = {0, 1, 2, 3};
  const double y[] = {1, 3, 2, 5};
  ZQK_CubicSpline spline;
  spline.Build(t, y, 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(spline.Evaluate(t[i]), y[i], 1e-9) << i;
  EXPECT_EQ(spline.Knots()[0].c, 0.0);  // the first end has no curvature
  ZQK_CubicSpline empty;
  EXPECT_TRUE(std::isnan(empty.Evaluate(1.0)));
}

// ---- the cursor ----

TEST(PathCursor, SeekTableOnAStraightPath) {
  const auto s = Straight({0, 1, 3});  // segments of 1 and 2, total 3
  struct Case {
    float distance, side;
    bool result;
    Vec3 position;
  };
  const Case cases[] = {{0, 0, true, {0, 0, 0}},     {0.5f, 0, true, {0.5f, 0, 0}},
                        {1, 0, true, {1, 0, 0}},     {2, 0, true, {2, 0, 0}},
                        {3, 0, true, {3, 0, 0}},     {3.5f, 0, false, {3, 0, 0}},
                        {1.5f, 1, true, {1.5f, -1, 0}}, {0, 2, true, {0, -2, 0}}};
  for (const Case& c : cases) {
    ZQK_PathCursor cursor(&s);
    Vec3 position{9, 9, 9}, segment;
    EXPECT_EQ(cursor.Seek(c.distance, c.side, position, segment), c.result) << c.distance;
    ExpectVec(position, c.position);
  }
  ZQK_PathCursor cursor(&s);
  Vec3 position{9, 9, 9}, segment{7, 7, 7};
  EXPECT_FALSE(cursor.Seek(-1, 0, position, segment));
  ExpectVec(position, {9, 9, 9});  // untouched
}

TEST(PathCursor, AdvanceStepAndMoveByOnAStraightPath) {
  const auto s = Straight({0, 1, 3});
  {
    ZQK_PathCursor cursor(&s);
    Vec3 p, seg;
    const float moves[] = {0.5f, 0.5f, 1.5f};
    const float xs[] = {0.5f, 1.0f, 2.5f};
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(cursor.Advance(moves[i], 0, p, seg));
      EXPECT_FLOAT_EQ(p.x, xs[i]);
    }
    ExpectVec(seg, {2, 0, 0});
    EXPECT_FALSE(cursor.Advance(1.0f, 0, p, seg));
    ExpectVec(p, {3, 0, 0});
    EXPECT_EQ(cursor.Index(), 1);
  }
  {
    ZQK_PathCursor cursor(&s);
    Vec3 p, d;
    float distance = 0.4f;
    EXPECT_FALSE(cursor.Step(distance, p, d));  // fits in the first segment
    EXPECT_EQ(distance, 0.0f);
    ExpectVec(p, {0.4f, 0, 0});
    distance = 1.5f;
    EXPECT_TRUE(cursor.Step(distance, p, d));  // passes the first segment's end
    ExpectVec(p, {1, 0, 0});
    EXPECT_FLOAT_EQ(distance, 0.5f);
    EXPECT_EQ(cursor.Index(), 1);
  }
  {
    ZQK_PathCursor cursor(&s);
    Vec3 p, d;
    EXPECT_TRUE(cursor.MoveBy(2.5f, p, d));
    ExpectVec(p, {2.5f, 0, 0});
    ExpectVec(d, {1, 0, 0});
    EXPECT_FLOAT_EQ(cursor.Distance(), 1.5f);
    cursor.Rewind();
    EXPECT_FALSE(cursor.MoveBy(5, p, d));
    ExpectVec(p, {3, 0, 0});
  }
  ZQK_PathCursor cursor(&s);
  EXPECT_EQ(cursor.SegmentsAhead(0), 0);
  EXPECT_EQ(cursor.SegmentsAhead(0.5f), 1);
  EXPECT_EQ(cursor.SegmentsAhead(1.5f), 2);
}

TEST(PathCursor, SeekHalfwayOnASymmetricCurve) {
  SplinePath path;
  auto* a = new DX_BSplinePnt(DX_SmartPnt({0, 0, 0}));
  auto* b = new DX_BSplinePnt(DX_SmartPnt({4, 0, 0}));
  a->outHandle.value = {0, 2, 0};
  b->inHandle.value = {0, 2, 0};
  path.points.push_back(VQ_SafePtr<DX_BSplinePnt>(a));
  path.points.push_back(VQ_SafePtr<DX_BSplinePnt>(b));
  path.RebuildSamples();
  VQ_SafePtr<ZQK_PathCursor> cursor = ZQK_PathCursor::Create(path);
  Vec3 p, seg;
  ASSERT_TRUE(cursor->Seek(path.totalLength / 2, 0, p, seg));
  EXPECT_NEAR(p.x, 2.0f, 1e-3);
  EXPECT_NEAR(p.y, 1.5f, 1e-3);  // the Bezier midpoint
  Vec3 q, dir;
  ASSERT_TRUE(PathPointAt(path.samples, 0, 10, q, dir));
  ExpectVec(q, {2, 1.5f, 0}, 1e-4f);
  ExpectVec(dir, {1, 0, 0}, 1e-4f);
  ASSERT_TRUE(PathPointAt(path.samples, 0, 99, q, dir));  // clamped to the last sample
  ExpectVec(q, {4, 0, 0}, 1e-4f);
}

TEST(PathCursor, DegeneratePathsEndWithoutReadingPastTheSamples) {
  struct Case {
    const char* name;
    std::vector<ZQK_PathSample> samples;
    bool seek_half;  // what Seek(0.5) answers
  };
  ZQK_PathSample at{{5, 5, 0}, {}, 0, 0};
  const Case cases[] = {
      {"empty", {}, false},
      {"one_sample", {at}, false},
      {"all_at_one_point", Straight({2, 2, 2, 2}), false},  // no length: 0.5 is past the end
      {"zero_length_middle", Straight({0, 1, 1, 2}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool walkable = c.samples.size() >= 2;
    ZQK_PathCursor cursor(&c.samples);
    Vec3 p{9, 9, 9}, seg{9, 9, 9};
    EXPECT_EQ(cursor.Seek(0.5f, 0, p, seg), c.seek_half);
    if (!walkable) ExpectVec(p, {9, 9, 9});  // outputs untouched
    EXPECT_TRUE(Finite(p));
    cursor.Rewind();
    for (int i = 0; i < 8; ++i) {
      cursor.Advance(0.75f, 0.5f, p, seg);
      EXPECT_TRUE(Finite(p) && Finite(seg));
    }
    cursor.Rewind();
    float distance = 10;
    int steps = 0;
    Vec3 d;
    while (cursor.Step(distance, p, d)) ASSERT_LT(++steps, 8);
    EXPECT_EQ(distance, 0.0f);
    EXPECT_TRUE(Finite(p) && Finite(d));
    cursor.Rewind();
    distance = 0;
    cursor.Step(distance, p, d);  // nothing to go on a zero-length segment: no 0/0
    EXPECT_TRUE(Finite(p) && Finite(d));
    cursor.Rewind();
    cursor.MoveBy(0, p, d);
    EXPECT_TRUE(Finite(p) && Finite(d));
    EXPECT_LE(cursor.SegmentsAhead(100), static_cast<int>(c.samples.size()));
  }
  std::vector<ZQK_PathSample> none;
  Vec3 p{1, 2, 3}, d;
  EXPECT_FALSE(PathPointAt(none, 0, 0, p, d));
  ExpectVec(p, {1, 2, 3});
}

TEST(PathCursor, ZeroLengthSegmentIsSteppedOver) {
  const auto s = Straight({0, 1, 1, 2});
  ZQK_PathCursor cursor(&s);
  Vec3 p, seg;
  EXPECT_TRUE(cursor.Seek(1.5f, 0, p, seg));
  ExpectVec(p, {1.5f, 0, 0});
}

// ---- the ping-pong walker ----

TEST(PingPongWalker, WalksAndTurnsAtBothEnds) {
  const std::vector<Vec3> line = {{0, 0, 0}, {2, 0, 0}};
  ZQK_PingPongWalker walker;
  Vec3 p;
  walker.distanceToGo += 3.0f;  // 1.5 segment lengths from the start
  walker.Advance(line, p);
  ExpectVec(p, {1, 0, 0});
  EXPECT_FALSE(walker.forward);
  walker.distanceToGo += 0.5f;
  walker.Advance(line, p);
  ExpectVec(p, {0.5f, 0, 0});
  walker.distanceToGo += 1.0f;  // past the start: turns forward again
  walker.Advance(line, p);
  ExpectVec(p, {0.5f, 0, 0});
  EXPECT_TRUE(walker.forward);
}

TEST(PingPongWalker, CrossesSeveralSegmentsInOneStep) {
  const std::vector<Vec3> line = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  ZQK_PingPongWalker walker;
  Vec3 p;
  walker.distanceToGo = 1.5f;
  walker.Advance(line, p);
  ExpectVec(p, {1, 0.5f, 0});
  ExpectVec(walker.direction, {0, 1, 0});
  walker.distanceToGo += 1.0f;  // to the end (0.5), then back down 0.5
  walker.Advance(line, p);
  ExpectVec(p, {1, 0.5f, 0});
  EXPECT_FALSE(walker.forward);
}

TEST(PingPongWalker, WalkerLeftAtAnEndTurnsInward) {
  // The polyline was rebuilt, or the walker moved to another path: it stands at an end,
  // moving outward. It turns instead of stepping off the samples.
  const std::vector<Vec3> line = {{0, 0, 0}, {2, 0, 0}};
  struct Case {
    int index;
    bool forward;
    Vec3 expected;
  };
  for (const Case& c : {Case{1, true, {1.5f, 0, 0}}, Case{0, false, {0.5f, 0, 0}}}) {
    ZQK_PingPongWalker walker;
    walker.index = c.index;
    walker.forward = c.forward;
    walker.distanceToGo = 0.5f;
    Vec3 p;
    walker.Advance(line, p);
    ExpectVec(p, c.expected);
  }
}

TEST(PingPongWalker, DegeneratePolylinesEnd) {
  struct Case {
    const char* name;
    std::vector<Vec3> line;
    float distance;
    bool moves;  // false: the position stays as given (no samples)
    Vec3 expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"no_samples", {}, 1, false, {7, 7, 7}},
      {"one_sample", {{3, 4, 0}}, 1, true, {3, 4, 0}},
      {"all_at_one_point", {{2, 2, 0}, {2, 2, 0}, {2, 2, 0}}, 1, true, {2, 2, 0}},
      {"zero_length_middle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1.5f, true, {1.5f, 0, 0}},
      {"many_round_trips", {{0, 0, 0}, {1, 0, 0}}, 1000.5f, true, {0.5f, 0, 0}},
      {"infinite_step", {{0, 0, 0}, {1, 0, 0}}, inf, true, {0, 0, 0}},
      {"nan_step", {{0, 0, 0}, {1, 0, 0}}, nan, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZQK_PingPongWalker walker;
    walker.distanceToGo = c.distance;
    Vec3 p{7, 7, 7};
    walker.Advance(c.line, p);
    ExpectVec(p, c.expected, 1e-3f);
    EXPECT_TRUE(std::isfinite(walker.distanceToGo));
  }
}

// ---- point records ----

TEST(PointRecords, ReadFromHandWrittenBytes) {
  {
    RecordBytes b;
    b.I32(2).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    MemoryArchive in(b);
    std::vector<VQ_SafePtr<DX_SmartPnt>> points;
    ReadSmartPntVector(in.Ar(), points);
    ASSERT_EQ(points.size(), 2u);
    ExpectVec(points[1]->value, {4, 5, 6});
    EXPECT_EQ(points[0].UseCount(), 1);
    VQ_Archive out(new VQ_IOF_W());
    WriteSmartPntVector(out, points);
    EXPECT_EQ(static_cast<VQ_IOF_W*>(out.Get())->Bytes(), b.Bytes());
  }
  {
    RecordBytes b;
    b.I32(1).I32(1).F32(1).F32(2).F32(3).F32(0.5f).F32(0).F32(0).F32(-0.5f).F32(0).F32(0);
    MemoryArchive in(b);
    std::vector<VQ_SafePtr<DX_BSplinePnt>> points;
    ReadBSplinePntVector(in.Ar(), points);
    ASSERT_EQ(points.size(), 1u);
    ExpectVec(points[0]->outHandle.value, {0.5f, 0, 0});
    ExpectVec(points[0]->inHandle.value, {-0.5f, 0, 0});
    VQ_Archive out(new VQ_IOF_W());
    WriteBSplinePntVector(out, points);
    EXPECT_EQ(static_cast<VQ_IOF_W*>(out.Get())->Bytes(), b.Bytes());
  }
  {  // a camera point of version 0 has no zoom: it keeps 100
    RecordBytes b;
    b.I32(2).I32(0).F32(1).F32(2).F32(3).F32(7.5f).I32(1).F32(0).F32(0).F32(0).F32(2).U32(150);
    MemoryArchive in(b);
    std::vector<VQ_SafePtr<DX_CamPathPnt>> points;
    ReadCamPathPntVector(in.Ar(), points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0]->duration.value, 7.5f);
    EXPECT_EQ(points[0]->zoom.value, 100u);
    EXPECT_EQ(points[1]->zoom.value, 150u);
  }
  {  // a count the bytes cannot hold
    RecordBytes b;
    b.I32(1000).F32(1);
    MemoryArchive in(b);
    std::vector<VQ_SafePtr<DX_SmartPnt>> points;
    EXPECT_THROW(ReadSmartPntVector(in.Ar(), points), VQ_Error);
    EXPECT_TRUE(points.empty());
  }
}

TEST(PointRecords, AssignmentSharesTheAttachment) {
  struct Counted : DX_PointAttachment {
    explicit Counted(int* n) : alive(n) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
  };
  int alive = 0;
  {
    DX_SmartPnt a({1, 1, 1});
    a.attachment = VQ_SafePtr<DX_PointAttachment>(new Counted(&alive));
    DX_BSplinePnt b(a);
    DX_SmartPnt c;
    c = a;
    ExpectVec(c.value, {1, 1, 1});
    EXPECT_EQ(a.attachment.UseCount(), 3);
    EXPECT_TRUE(b.attachment.SharesBlockWith(a.attachment));
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);  // the last copy deleted it
}

}  // namespace
