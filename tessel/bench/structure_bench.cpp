// Benchmarks of the structure, the welding grid and the bounding-volume
// hierarchy on a 1,000,000-triangle sphere, each against a reference run in
// the same process:
//   welding          vs inserting every position's quantised cell key into a
//                    std::unordered_map (goal: ratio <= 2);
//   building the BVH vs sorting the triangle centroids along one axis (goal:
//                    ratio <= 3);
//   1,000,000 rays   vs the same crossing test scanning every triangle
//                    (the figure is the speed-up).
// Each prints its times, the ratio, the heap the result keeps and the
// process's peak resident memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <unordered_map>

#include "bench_support.h"
#include "bvh/bvh.h"
#include "bvh/ray_walk.h"
#include "grid/vertex_grid.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double heap_in_use_mib() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// A UV sphere of radius 1 with 2 x slices x (stacks - 1) triangles, as a
// triangle soup: every triangle has its own three corners, as a file of
// loose triangles delivers them, so welding has work to do.
Mesh sphere_soup(int slices, int stacks) {
  std::vector<Point3> grid;
  for (int j = 0; j <= stacks; ++j) {
    const double theta = std::numbers::pi * j / stacks;
    for (int i = 0; i < slices; ++i) {
      const double phi = 2 * std::numbers::pi * i / slices;
      grid.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  Mesh mesh;
  mesh.positions.reserve(static_cast<std::size_t>(6) * slices * stacks);
  const auto corner = [&](int i, int j) {
    mesh.positions.push_back(grid[static_cast<std::size_t>(j) * slices + (i % slices)]);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
  };
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      if (j > 0) mesh.triangles.push_back({corner(i, j), corner(i, j + 1), corner(i + 1, j)});
      if (j < stacks - 1) mesh.triangles.push_back({corner(i + 1, j), corner(i, j + 1), corner(i + 1, j + 1)});
    }
  }
  return mesh;
}

const Mesh& sphere() {
  static const Mesh mesh = sphere_soup(1000, 501);
  return mesh;
}

// The structure's fields as build_structure has them before welding.
MeshStructure unwelded(const Mesh& mesh) {
  MeshStructure s;
  s.positions = mesh.positions;
  s.triangles = mesh.triangles;
  s.removed.assign((s.triangles.size() + 63) / 64, 0);
  return s;
}

std::vector<Aabb> triangle_boxes(const Mesh& mesh) {
  std::vector<Aabb> boxes;
  boxes.reserve(mesh.triangles.size());
  for (const TriangleIndices& t : mesh.triangles) {
    Aabb box;
    for (std::uint32_t v : t) box.include(mesh.positions[v]);
    boxes.push_back(box);
  }
  return boxes;
}

void report(benchmark::State& state, double subject, double reference, int runs, double kept_mib) {
  state.counters["subject_ms"] = subject / runs * 1e3;
  state.counters["reference_ms"] = reference / runs * 1e3;
  state.counters["ratio"] = subject / reference;
  state.counters["kept_MiB"] = kept_mib;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}

void BM_WeldSphere(benchmark::State& state) {
  const Mesh& mesh = sphere();
  double subject = 0, reference = 0, kept = 0;
  int runs = 0;
  for (auto _ : state) {
    MeshStructure s = unwelded(mesh);
    const double before = heap_in_use_mib();
    auto start = Clock::now();
    update_bounds_and_weld(s);
    const double weld = seconds_since(start);
    kept = heap_in_use_mib() - before;
    benchmark::DoNotOptimize(s.welded.data());

    // The reference quantises with the same tolerance.
    const double inv_cell_size = 1 / (2 * weld_tolerance(s));
    start = Clock::now();
    std::unordered_map<std::uint32_t, std::uint32_t> cells;
    for (std::uint32_t k = 0; k < mesh.positions.size(); ++k) {
      const Point3 p = mesh.positions[k];
      cells.try_emplace(cell_key(cell_coordinate(p.x * inv_cell_size), cell_coordinate(p.y * inv_cell_size),
                                 cell_coordinate(p.z * inv_cell_size)),
                        k);
    }
    const double insert = seconds_since(start);
    benchmark::DoNotOptimize(cells.size());

    state.SetIterationTime(weld);
    subject += weld;
    reference += insert;
    ++runs;
    state.counters["welded"] = static_cast<double>(s.welded.size());
  }
  report(state, subject, reference, runs, kept);
  state.counters["positions"] = static_cast<double>(mesh.positions.size());
}
BENCHMARK(BM_WeldSphere)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole build (welding, linking, collapsed-triangle removal), for scale;
// state.range(0) == 1 limits the pool to one thread.
void BM_BuildStructureSphere(benchmark::State& state) {
  std::optional<tbb::global_control> one_thread;
  if (state.range(0) == 1) one_thread.emplace(tbb::global_control::max_allowed_parallelism, 1);
  const Mesh& mesh = sphere();
  double kept = 0;
  for (auto _ : state) {
    const double before = heap_in_use_mib();
    auto s = build_structure(mesh);
    kept = heap_in_use_mib() - before;
    benchmark::DoNotOptimize(s.ok());
  }
  state.counters["kept_MiB"] = kept;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_BuildStructureSphere)
    ->ArgName("threads_limited_to_one")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Turning a built structure with every tenth triangle removed back into a
// mesh: the compaction, a fresh weld and linking; state.range(0) == 1
// limits the pool to one thread.
void BM_StructureToMeshSphere(benchmark::State& state) {
  std::optional<tbb::global_control> one_thread;
  if (state.range(0) == 1) one_thread.emplace(tbb::global_control::max_allowed_parallelism, 1);
  auto built = build_structure(sphere());
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return;
  }
  for (std::uint32_t t = 0; t < built->triangles.size(); t += 10) remove_triangle(*built, t);
  std::size_t triangles = 0;
  for (auto _ : state) {
    MeshStructure s = *built;
    const auto start = Clock::now();
    const Mesh mesh = structure_to_mesh(s);
    state.SetIterationTime(seconds_since(start));
    triangles = mesh.triangles.size();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_StructureToMeshSphere)
    ->ArgName("threads_limited_to_one")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// state.range(0) == 1 limits the pool to one thread: the figure of a serial
// build (the WebAssembly build's case).
void BM_BuildBvhSphere(benchmark::State& state) {
  std::optional<tbb::global_control> one_thread;
  if (state.range(0) == 1) one_thread.emplace(tbb::global_control::max_allowed_parallelism, 1);
  const std::vector<Aabb> boxes = triangle_boxes(sphere());
  struct Centroid {
    Point3 centre;
    std::uint32_t index;
  };
  std::vector<Centroid> centroids;
  for (std::uint32_t i = 0; i < boxes.size(); ++i)
    centroids.push_back({(boxes[i].min + boxes[i].max) * 0.5, i});
  double subject = 0, reference = 0, kept = 0;
  int runs = 0;
  for (auto _ : state) {
    std::vector<Aabb> input = boxes;
    const double before = heap_in_use_mib();
    auto start = Clock::now();
    Bvh bvh = build_bvh(std::move(input));
    const double build = seconds_since(start);
    kept = heap_in_use_mib() - before;
    benchmark::DoNotOptimize(bvh.nodes.data());

    std::vector<Centroid> sorted = centroids;
    start = Clock::now();
    std::sort(sorted.begin(), sorted.end(), [](const Centroid& a, const Centroid& b) { return a.centre.x < b.centre.x; });
    const double sort = seconds_since(start);
    benchmark::DoNotOptimize(sorted.data());

    state.SetIterationTime(build);
    subject += build;
    reference += sort;
    ++runs;
    state.counters["nodes"] = static_cast<double>(bvh.nodes.size());
  }
  report(state, subject, reference, runs, kept);
}
BENCHMARK(BM_BuildBvhSphere)
    ->ArgName("threads_limited_to_one")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A crossing test of the kind the point-in-solid test runs: counts the
// triangles the half-line crosses.
struct CrossingCounter {
  const Mesh& mesh;
  Point3 origin, direction;
  std::int32_t crossings = 0;

  bool crosses(std::uint32_t t) const {
    const Point3 a = mesh.positions[mesh.triangles[t][0]];
    const Point3 e1 = mesh.positions[mesh.triangles[t][1]] - a, e2 = mesh.positions[mesh.triangles[t][2]] - a;
    const Point3 h = cross(direction, e2);
    const double det = dot(e1, h);
    if (std::fabs(det) < 1e-18) return false;
    const Point3 s = origin - a;
    const double u = dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    const Point3 q = cross(s, e1);
    const double v = dot(direction, q) / det;
    if (v < 0 || u + v > 1) return false;
    return dot(e2, q) / det > 0;
  }

  double operator()(std::span<const std::uint32_t> items) {
    for (std::uint32_t t : items) crossings += crosses(t) ? 1 : 0;
    return std::numeric_limits<double>::infinity();
  }
};

void BM_CastRaysSphere(benchmark::State& state) {
  const Mesh& mesh = sphere();
  const Bvh bvh = build_bvh(triangle_boxes(mesh));
  constexpr int kRays = 1'000'000, kBruteRays = 20;
  std::mt19937_64 random(3);
  std::normal_distribution<double> gauss;
  std::uniform_real_distribution<double> radius(0, 0.9);
  struct Ray {
    Point3 origin, direction;
  };
  std::vector<Ray> rays;
  for (int i = 0; i < kRays; ++i) {
    const Point3 o = normalize({gauss(random), gauss(random), gauss(random)}) * radius(random);
    rays.push_back({o, normalize({gauss(random), gauss(random), gauss(random)})});
  }
  double subject = 0, reference = 0;
  int runs = 0;
  for (auto _ : state) {
    std::int64_t odd = 0;
    auto start = Clock::now();
    for (const Ray& ray : rays) {
      CrossingCounter counter{mesh, ray.origin, ray.direction};
      cast_ray(bvh, 0, ray.origin, ray.direction, std::numeric_limits<double>::infinity(), counter);
      odd += counter.crossings % 2;
    }
    const double walk = seconds_since(start);

    std::vector<std::uint32_t> all(mesh.triangles.size());
    for (std::uint32_t t = 0; t < all.size(); ++t) all[t] = t;
    start = Clock::now();
    for (int i = 0; i < kBruteRays; ++i) {
      CrossingCounter counter{mesh, rays[i].origin, rays[i].direction};
      counter(all);
      benchmark::DoNotOptimize(counter.crossings);
    }
    const double scan = seconds_since(start) * kRays / kBruteRays;

    state.SetIterationTime(walk);
    subject += walk;
    reference += scan;
    ++runs;
    // Rays from inside a closed sphere cross it an odd number of times.
    state.counters["odd_crossing_share"] = static_cast<double>(odd) / kRays;
    state.counters["ns_per_ray"] = walk / kRays * 1e9;
  }
  report(state, subject, reference, runs, 0);
  state.counters["speed_up"] = reference / subject;
}
BENCHMARK(BM_CastRaysSphere)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
