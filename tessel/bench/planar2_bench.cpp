// Benchmarks of the planar kernel's segment arrangement and triangle
// structure:
//   the arrangement of two jagged rings (union, intersection and difference
//   in one call) with 1,000 and 10,000 segments in all;
//   building, refining (T-junction removal, at most 8 passes) and grouping
//   plus boundary tracing of a 100,000-triangle region whose blocks
//   alternate between two subdivisions, so that every block seam carries
//   T-junctions.
// Each reports its time, the heap its result keeps and the process's peak
// resident memory (run one benchmark per process for a clean peak).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "bench_support.h"
#include "mesh_structure2d/boundary_loops.h"
#include "mesh_structure2d/refine.h"
#include "mesh_structure2d/structure2d.h"
#include "mesh_structure2d/triangle_groups.h"
#include "polygon_arrangement/polygon_arrangement.h"

namespace tessel {
namespace {

double heap_in_use_mib() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// A ring of n points around `centre` whose radius wobbles, so that two such
// rings cross each other many times.
std::vector<Point2> jagged_ring(Point2 centre, std::int64_t n, double phase, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> wobble(-0.05, 0.05);
  std::vector<Point2> ring;
  ring.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double r = 1 + 0.1 * std::sin(37 * a + phase) + wobble(rng);
    ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return ring;
}

void BM_Arrangement(benchmark::State& state) {
  const std::int64_t segments = state.range(0);
  std::mt19937_64 rng(11);
  const std::vector<std::vector<Point2>> first = {jagged_ring({0, 0}, segments / 2, 0, rng)};
  const std::vector<std::vector<Point2>> second = {jagged_ring({0.3, 0.1}, segments / 2, 1.3, rng)};
  const std::vector<std::uint8_t> ops = {0, 1, 2};
  const double heap_before = heap_in_use_mib();
  double kept = 0;
  std::size_t loops = 0;
  for (auto _ : state) {
    ArrangementOutput out = collect_arrangement_faces(first, second, ops, std::nullopt);
    kept = heap_in_use_mib() - heap_before;
    if (!out) {
      state.SkipWithError("the arrangement gave up");
      return;
    }
    loops = (*out)[0].size() + (*out)[1].size() + (*out)[2].size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["loops"] = static_cast<double>(loops);
  state.counters["result_heap_MiB"] = kept;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_Arrangement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Blocks of 4 x 4 unit cells in a 35 x 35 checkerboard; odd blocks split
// every cell in four, so their seam vertices lie inside the edges of the
// even blocks. 98,000 counter-clockwise triangles in all.
std::vector<Triangle2d> checkerboard_region() {
  constexpr int kBlocks = 35;
  constexpr int kCells = 4;
  std::vector<Triangle2d> records;
  std::uint32_t next_id = 0;
  auto cell = [&](double x, double y, double h) {
    const Point2 a{x, y}, b{x + h, y}, c{x + h, y + h}, d{x, y + h};
    records.push_back(Triangle2d{{{{a, next_id}, {b, next_id + 1}, {c, next_id + 2}}}, next_id});
    records.push_back(Triangle2d{{{{a, next_id}, {c, next_id + 2}, {d, next_id + 3}}}, next_id + 1});
    next_id += 4;
  };
  for (int by = 0; by < kBlocks; ++by) {
    for (int bx = 0; bx < kBlocks; ++bx) {
      const int split = (bx + by) % 2 ? 2 : 1;
      const double h = 1.0 / split;
      for (int j = 0; j < kCells * split; ++j) {
        for (int i = 0; i < kCells * split; ++i) cell(bx * kCells + i * h, by * kCells + j * h, h);
      }
    }
  }
  return records;
}

MeshStructure2d built_region(const std::vector<Triangle2d>& records) {
  MeshStructure2d structure = new_structure2d(0, 3);
  const std::vector<std::uint32_t> materials(records.size(), 0);
  if (!build_structure2d(structure, records, std::span<const std::uint32_t>(materials), std::nullopt)) {
    structure.triangles.clear();
  }
  return structure;
}

void BM_StructureBuild(benchmark::State& state) {
  const std::vector<Triangle2d> records = checkerboard_region();
  for (auto _ : state) {
    MeshStructure2d structure = built_region(records);
    benchmark::DoNotOptimize(structure);
  }
  state.counters["triangles"] = static_cast<double>(records.size());
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_StructureBuild)->Unit(benchmark::kMillisecond);

void BM_StructureRefine(benchmark::State& state) {
  const std::vector<Triangle2d> records = checkerboard_region();
  std::uint64_t replaced = 0;
  std::size_t slots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MeshStructure2d structure = built_region(records);
    state.ResumeTiming();
    replaced = refine_structure2d(structure, 8);
    slots = structure.triangles.size();
    benchmark::DoNotOptimize(structure);
  }
  state.counters["triangles"] = static_cast<double>(records.size());
  state.counters["replaced"] = static_cast<double>(replaced);
  state.counters["slots_after"] = static_cast<double>(slots);
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_StructureRefine)->Unit(benchmark::kMillisecond);

void BM_StructureGroupsAndBoundary(benchmark::State& state) {
  const std::vector<Triangle2d> records = checkerboard_region();
  MeshStructure2d structure = built_region(records);
  refine_structure2d(structure, 8);
  std::size_t points = 0;
  for (auto _ : state) {
    const std::vector<std::vector<std::uint64_t>> groups = group_structure2d_triangles(structure);
    points = 0;
    for (const std::vector<std::uint64_t>& group : groups) {
      for (const BoundaryLoop2d& loop : structure2d_boundary(structure, group)) points += loop.points.size();
    }
    benchmark::DoNotOptimize(points);
  }
  state.counters["boundary_points"] = static_cast<double>(points);
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_StructureGroupsAndBoundary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
