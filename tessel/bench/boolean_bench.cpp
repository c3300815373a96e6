// Benchmark of the boolean engine: a UV sphere minus a translated UV sphere,
// and a plate minus one mesh of 100, 400 or 1,000 cylinders through it (16
// sides each, on a grid; the default and the "implicit" plane handling),
// 2 x 5,000, 2 x 50,000 and 2 x 200,000 triangles, at 1 and 8 threads of the
// data-parallel pool, through run_mesh_request (decoding, the subtraction,
// the fold's post passes and encoding) and as the pair step alone (material
// merge, operand caches, both clips and assembly). The WebAssembly figures,
// against the manifold-3d package in the same node process, come from
// bench/boolean_bench.mjs. Prints milliseconds per run, the result's
// triangle count and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <string>
#include <vector>

#include "boolean/pair_steps.h"
#include "bench_support.h"
#include "boolean_fixtures.h"
#include "request_encoding.h"
#include "tessel/service.h"

namespace tessel {
namespace {

// Slices and stacks for 5,000, 50,000 and 200,000 triangles per sphere.
struct SphereSize {
  int slices;
  int stacks;
};
constexpr SphereSize kSizes[] = {{100, 26}, {250, 101}, {500, 201}};

std::vector<std::uint8_t> subtract_request(SphereSize size) {
  const std::vector<Mesh> meshes{testing::uv_sphere_mesh({0, 0, 0}, 1, size.slices, size.stacks),
                                 testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, size.slices, size.stacks)};
  return *testing::encode_request(R"({"op":"subtract"})", meshes);
}

void BM_SphereMinusSphere(benchmark::State& state) {
  const SphereSize size = kSizes[state.range(0)];
  const auto threads = static_cast<std::size_t>(state.range(1));
  const std::vector<std::uint8_t> request = subtract_request(size);
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  std::uint32_t triangles = 0;
  for (auto _ : state) {
    Result<std::vector<std::uint8_t>> reply = run_mesh_request(request);
    if (!reply) {
      state.SkipWithError(reply.error().c_str());
      return;
    }
    triangles = testing::reply_triangles(*reply);
    benchmark::DoNotOptimize(reply->data());
  }
  state.counters["input_triangles"] = 4.0 * size.slices * (size.stacks - 1);
  state.counters["result_triangles"] = triangles;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_SphereMinusSphere)
    ->ArgNames({"size", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SubtractPairStep(benchmark::State& state) {
  const SphereSize size = kSizes[state.range(0)];
  const auto threads = static_cast<std::size_t>(state.range(1));
  const Mesh a = testing::uv_sphere_mesh({0, 0, 0}, 1, size.slices, size.stacks);
  const Mesh b = testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, size.slices, size.stacks);
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  std::size_t triangles = 0;
  for (auto _ : state) {
    const Mesh result = subtract_pair(a, b, BooleanOptions{});
    triangles = result.triangles.size();
    benchmark::DoNotOptimize(result.positions.data());
  }
  state.counters["result_triangles"] = static_cast<double>(triangles);
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_SubtractPairStep)
    ->ArgNames({"size", "threads"})
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlateMinusCylinders(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  const auto threads = static_cast<std::size_t>(state.range(2));
  int columns = 1;
  while (columns * columns < holes) ++columns;
  const std::vector<Mesh> meshes{testing::box_mesh({0, 0, 0}, {double(columns), double(columns), 1}),
                                 testing::cylinder_grid(holes, columns)};
  const std::vector<std::uint8_t> request =
      *testing::encode_request(state.range(1) != 0 ? R"({"op":"subtract","ph":"implicit"})" : R"({"op":"subtract"})",
                               meshes);
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  std::uint32_t triangles = 0;
  for (auto _ : state) {
    Result<std::vector<std::uint8_t>> reply = run_mesh_request(request);
    if (!reply) {
      state.SkipWithError(reply.error().c_str());
      return;
    }
    triangles = testing::reply_triangles(*reply);
    benchmark::DoNotOptimize(reply->data());
  }
  state.counters["result_triangles"] = triangles;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_PlateMinusCylinders)
    ->ArgNames({"holes", "implicit", "threads"})
    ->ArgsProduct({{100, 400, 1000}, {0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tessel
