// Benchmarks of the boolean fold's final clean-up (weld, degenerate repair,
// duplicate removal, collapse passes and planar sweeps) on meshes shaped like
// boolean step results, each against a reference run in the same process:
// building the structure and turning it back into a mesh, the floor of any
// pass that works on a structure.
//   union of two boxes  every face cut along a grid through both boxes'
//                       coordinates, loose triangles, the cells inside the
//                       other box dropped: flat faces with many triangles, as
//                       clipping leaves them; with and without per-vertex
//                       materials, normals and texture coordinates;
//   sphere              a curved closed surface, where every candidate edit is
//                       tested and refused: the cost of the checks alone;
//   sphere minus sphere the pair step's result for two UV spheres of 5,000,
//                       50,000 and 200,000 triangles each, at 1 and 8 threads
//                       of the data-parallel pool: cracks along the cut,
//                       slivers and curved patches.
// Each prints its times, the ratio, the triangle counts before and after and
// the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <chrono>

#include "bench_support.h"
#include "boolean/pair_steps.h"
#include "boolean_fixtures.h"
#include "fixer/boolean_post_passes.h"
#include "simplifier_mesh_fixtures.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void clean_against_round_trip(benchmark::State& state, const Mesh& mesh) {
  double subject = 0, reference = 0;
  int runs = 0;
  std::size_t after = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    Result<std::optional<Mesh>> cleaned = clean_boolean_result(mesh);
    const double clean = seconds_since(start);
    if (!cleaned.ok() || !cleaned->has_value()) {
      state.SkipWithError("the clean-up failed");
      return;
    }
    after = (*cleaned)->triangles.size();

    start = Clock::now();
    Result<MeshStructure> s = build_structure(mesh);
    Mesh round_trip = structure_to_mesh(*s);
    const double floor = seconds_since(start);
    benchmark::DoNotOptimize(round_trip.triangles.data());

    state.SetIterationTime(clean);
    subject += clean;
    reference += floor;
    ++runs;
  }
  state.counters["subject_ms"] = subject / runs * 1e3;
  state.counters["reference_ms"] = reference / runs * 1e3;
  state.counters["ratio"] = subject / reference;
  state.counters["triangles_in"] = static_cast<double>(mesh.triangles.size());
  state.counters["triangles_out"] = static_cast<double>(after);
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}

const fixtures::Box kFirst{{0, 0, 0}, {1, 1, 1}};
const fixtures::Box kSecond{{0.5, 0.25, 0.3}, {1.5, 1.25, 1.3}};

void BM_CleanUnionOfBoxes(benchmark::State& state) {
  const Mesh mesh = fixtures::union_of_boxes(kFirst, kSecond, static_cast<int>(state.range(0)), state.range(1) != 0);
  clean_against_round_trip(state, mesh);
}
BENCHMARK(BM_CleanUnionOfBoxes)
    ->ArgNames({"split", "attributed"})
    ->Args({12, 0})
    ->Args({12, 1})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CleanSphere(benchmark::State& state) {
  const Mesh mesh = testing::uv_sphere_mesh({0, 0, 0}, 1, 320, 160);
  clean_against_round_trip(state, mesh);
}
BENCHMARK(BM_CleanSphere)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Slices and stacks for 5,000, 50,000 and 200,000 triangles per sphere.
struct SphereSize {
  int slices;
  int stacks;
};
constexpr SphereSize kSizes[] = {{100, 26}, {250, 101}, {500, 201}};

void BM_CleanSphereMinusSphere(benchmark::State& state) {
  const SphereSize size = kSizes[state.range(0)];
  const Mesh a = testing::uv_sphere_mesh({0, 0, 0}, 1, size.slices, size.stacks);
  const Mesh b = testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, size.slices, size.stacks);
  const Mesh result = subtract_pair(a, b, BooleanOptions{});
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));
  clean_against_round_trip(state, result);
}
BENCHMARK(BM_CleanSphereMinusSphere)
    ->ArgNames({"size", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
