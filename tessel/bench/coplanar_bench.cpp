// Benchmark of the coplanar handling of the boolean engine, through
// run_mesh_request: the union of two boxes, one resting on the other, whose
// shared face is tessellated into about 1,000, 5,000 and 20,000 triangles
// per box, and a plate minus a mesh of 100 square cut-outs whose faces lie
// in the plate's face planes. Prints milliseconds per run, the result's
// triangle count and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "coplanar_fixtures.h"
#include "request_encoding.h"
#include "tessel/service.h"

namespace tessel {
namespace {

// The box [lo, hi] whose top face is a grid of n x n squares (2 n^2
// triangles) and whose other faces are two triangles each; the grid's
// border vertices lie on the side faces' top edges.
Mesh box_with_grid_top(Point3 lo, Point3 hi, int n) {
  Mesh mesh = testing::boxes_mesh({{lo, hi}});
  mesh.triangles.erase(mesh.triangles.begin() + 2, mesh.triangles.begin() + 4);
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      mesh.positions.push_back({lo.x + (hi.x - lo.x) * i / n, lo.y + (hi.y - lo.y) * j / n, hi.z});
    }
  }
  const auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

// The same box turned upside down onto the first one's top face.
Mesh box_with_grid_bottom(Point3 lo, Point3 hi, int n) {
  Mesh mesh = box_with_grid_top({lo.x, lo.y, -hi.z}, {hi.x, hi.y, -lo.z}, n);
  for (Point3& p : mesh.positions) p.z = -p.z;
  for (TriangleIndices& t : mesh.triangles) std::swap(t[1], t[2]);
  return mesh;
}

// Runs the request once per iteration; answers the reply's triangle count, or
// nothing once a failed request has ended the benchmark with its error.
std::optional<std::uint32_t> time_request(benchmark::State& state, std::span<const std::uint8_t> bytes) {
  std::uint32_t triangles = 0;
  for (auto _ : state) {
    Result<std::vector<std::uint8_t>> reply = run_mesh_request(bytes);
    if (!reply) {
      state.SkipWithError(reply.error().c_str());
      return std::nullopt;
    }
    triangles = testing::reply_triangles(*reply);
    benchmark::DoNotOptimize(reply->data());
  }
  return triangles;
}

constexpr int kGrid[] = {22, 50, 100};  // 968, 5,000 and 20,000 triangles per shared face

void BM_BoxesSharingATessellatedFace(benchmark::State& state) {
  const int n = kGrid[state.range(0)];
  const std::vector<Mesh> meshes{box_with_grid_top({0, 0, 0}, {1, 1, 1}, n),
                                 box_with_grid_bottom({0.1, 0.1, 1}, {0.9, 0.9, 2}, n)};
  const std::vector<std::uint8_t> bytes = *testing::encode_request(R"({"op":"union"})", meshes);
  const std::optional<std::uint32_t> triangles = time_request(state, bytes);
  if (!triangles) return;
  state.counters["face_triangles"] = 2.0 * n * n;
  state.counters["result_triangles"] = *triangles;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_BoxesSharingATessellatedFace)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlateWithAHundredCutOuts(benchmark::State& state) {
  const auto [plate, holes] = testing::plate_with_cutouts(10);
  const std::vector<std::uint8_t> bytes = *testing::encode_request(R"({"op":"subtract"})", std::vector<Mesh>{plate, holes});
  const std::optional<std::uint32_t> triangles = time_request(state, bytes);
  if (!triangles) return;
  state.counters["result_triangles"] = *triangles;
  state.counters["peak_rss_MiB"] = bench::peak_rss_mib();
}
BENCHMARK(BM_PlateWithAHundredCutOuts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessel
