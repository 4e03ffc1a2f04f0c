// Per-frame path walking: the operations particle routines and line objects run once per
// particle per frame, on a spline path of 10 control points (181 samples). Seek should stay
// near-constant as the path grows (it bisects), the others are a few samples' work. The
// ping-pong walker steps along a 101-point smoothed polyline. Sampling is shown for scale: it
// runs only when a path changes or is loaded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "scene/paths/SplinePath.h"
#include "scene/paths/ZQK_PathCursor.h"

namespace {

SplinePath Wave(int points) {
  SplinePath path;
  for (int i = 0; i < points; ++i)
    path.AddPoint(DX_SmartPnt({i * 100.0f, (i % 2) * 80.0f, 0}), nullptr);
  path.RebuildSamples();
  return path;
}

void BM_CursorSeek(benchmark::State& state) {
  SplinePath path = Wave(static_cast<int>(state.range(0)));
  ZQK_PathCursor cursor(&path.samples);
  base::Vec3 p, seg;
  float d = 0;
  for (auto _ : state) {
    d += 7.3f;
    if (d > path.totalLength) d -= path.totalLength;
    benchmark::DoNotOptimize(cursor.Seek(d, 2.0f, p, seg));
  }
  state.SetLabel(std::to_string(path.samples.size()) + " samples");
}
BENCHMARK(BM_CursorSeek)->Arg(10)->Arg(100)->Arg(1000);

void BM_CursorAdvance(benchmark::State& state) {
  SplinePath path = Wave(10);
  ZQK_PathCursor cursor(&path.samples);
  base::Vec3 p, seg;
  for (auto _ : state) {
    if (!cursor.Advance(3.1f, 1.0f, p, seg)) cursor.Rewind();
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_CursorAdvance);

void BM_PingPong(benchmark::State& state) {
  SplinePath path = Wave(10);
  path.smoothing = 1;
  path.ZQK_PathCtrlPoints::RebuildSamples();
  base::Vec3 p;
  for (auto _ : state) {
    path.walker.distanceToGo += 5.0f;
    path.PingPongAdvance(p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_PingPong);

void BM_SampleSpline(benchmark::State& state) {
  SplinePath path = Wave(10);
  for (auto _ : state) {
    path.RebuildSamples();
    benchmark::DoNotOptimize(path.samples.data());
  }
}
BENCHMARK(BM_SampleSpline);

}  // namespace
