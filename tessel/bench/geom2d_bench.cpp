// Benchmarks of the planar kernel's outline triangulation (ear clipping of
// outlines of 1,000, 10,000 and 100,000 vertices: a spiky star, a gently
// rippled round blob and a spiral band) and of hole bridging (a 10 x 10
// plate with 196 holes). Each reports the process's peak resident memory so
// far; bench/earcut_compare compares the triangulation with earcut.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "../tests/geom2d_property_cases.h"
#include "bench_support.h"
#include "geom2d/hole_bridging.h"
#include "geom2d/triangulate.h"

namespace {

using tessel::Point2;
namespace cases = tessel::property_cases;

// Shared body of the three ear-clipping benchmarks. The caller builds the outline before the timed
// loop starts, so generating it is not part of the figure. A failed triangulation does not stop
// the run: it shows up as a triangle count of 0.
void run_triangulation(benchmark::State& state, const std::vector<Point2>& outline) {
  std::size_t triangles = 0;
  for (auto _ : state) {
    const std::optional<std::vector<std::uint64_t>> result = tessel::triangulatePolygon(outline, false);
    // The result is a flat index list, three entries per triangle: 2,994 indices make 998
    // triangles, the full count for a simple outline of 1,000 vertices.
    triangles = result ? result->size() / 3 : 0;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["vertices"] = static_cast<double>(outline.size());
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["peak_rss_MiB"] = tessel::bench::peak_rss_mib();
}

void BM_EarClipStar(benchmark::State& state) {
  run_triangulation(state, cases::star_outline(static_cast<std::uint64_t>(state.range(0)), 1, false));
}
void BM_EarClipBlob(benchmark::State& state) {
  run_triangulation(state, cases::blob_outline(static_cast<std::uint64_t>(state.range(0)), 1));
}
void BM_EarClipSpiral(benchmark::State& state) {
  // The generator gets half the range value, so that the argument stays a vertex count as in the
  // other two: 10,000 passes 5,000.
  run_triangulation(state, cases::spiral_outline(static_cast<std::uint64_t>(state.range(0)) / 2, 1));
}
BENCHMARK(BM_EarClipStar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EarClipBlob)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EarClipSpiral)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Registered apart from the smaller sizes to fix it at one iteration; otherwise the library would
// choose the count itself. Its time is therefore a single sample.
BENCHMARK(BM_EarClipSpiral)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BridgePlate196Holes(benchmark::State& state) {
  // 14 x 14 gives the 196 holes; the plate is built once, outside the timing.
  const cases::PlateWithHoles plate = cases::plate_with_holes(10.0, 14, 14);
  std::size_t points = 0;
  for (auto _ : state) {
    const std::optional<std::vector<Point2>> merged = tessel::merge_holes_into_outline(plate.outer, plate.holes);
    points = merged ? merged->size() : 0;
    benchmark::DoNotOptimize(points);
  }
  state.counters["holes"] = static_cast<double>(plate.holes.size());
  state.counters["outline_points"] = static_cast<double>(points);
  state.counters["peak_rss_MiB"] = tessel::bench::peak_rss_mib();
}
BENCHMARK(BM_BridgePlate196Holes)->Unit(benchmark::kMillisecond);

// Times bridging and triangulation as one pipeline on the same plate as above, so the gap between
// the two benchmarks roughly shows the cost of triangulating the merged outline.
void BM_BridgeAndTriangulatePlate196Holes(benchmark::State& state) {
  const cases::PlateWithHoles plate = cases::plate_with_holes(10.0, 14, 14);
  std::size_t triangles = 0;
  for (auto _ : state) {
    const std::optional<std::vector<Point2>> merged = tessel::merge_holes_into_outline(plate.outer, plate.holes);
    // If bridging fails, triangulation is skipped and the count becomes 0.
    const auto result = merged ? tessel::triangulatePolygon(*merged, false) : std::nullopt;
    triangles = result ? result->size() / 3 : 0;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["peak_rss_MiB"] = tessel::bench::peak_rss_mib();
}
BENCHMARK(BM_BridgeAndTriangulatePlate196Holes)->Unit(benchmark::kMillisecond);

}  // namespace
