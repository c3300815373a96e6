// Benchmark of the mesh_op transport on the worker side: the job with the
// request it owns and the reply, through an echo service in place of the mesh
// library for 64 KB, 4 MB and 64 MB bodies, and through the library itself
// for a union and a classification of two 20,000-triangle spheres.
//
// The bridge runs entirely on the calling worker; the main thread has no
// part in it (the window shell's reading of the request body and sending of
// the reply on the main thread are outside this benchmark).
//
// Counters: MB (body size), GB_per_s (body bytes through the bridge per
// second), ok (1 when the service answered bytes), peak_rss_MB (the
// process's peak resident memory so far).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "quarn/mesh_ops/mesh_op.h"
#include "tessel/service.h"
#include "wire/mesh_writer.h"

namespace quarn::mesh_ops {
namespace {

using Bytes = std::vector<std::uint8_t>;

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The echo service: answers a copy of the request, as a reply of the same
// size would come back from the library.
MeshReply echo(std::span<const std::uint8_t> request) { return Bytes(request.begin(), request.end()); }

void BM_MeshOpEcho(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Bytes body_bytes(size);
  for (std::size_t i = 0; i < size; ++i) body_bytes[i] = static_cast<std::uint8_t>(i * 131);
  const MeshService service = echo;
  bool ok = true;
  for (auto _ : state) {
    // The command layer's copy of the page's body, owned by the job.
    MeshReply reply = mesh_op_job(body_bytes, service);
    ok = ok && reply.ok() && reply->size() == size;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["MB"] = static_cast<double>(size) / 1e6;
  state.counters["GB_per_s"] =
      benchmark::Counter(static_cast<double>(size) / 1e9, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ok"] = ok ? 1 : 0;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_MeshOpEcho)->Arg(64 << 10)->Arg(4 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A closed UV sphere with welded vertices: 2 * slices * (stacks - 1)
// triangles, outward facing.
tessel::Mesh sphere(double cx, int slices, int stacks) {
  tessel::Mesh mesh;
  mesh.positions.push_back({cx, 0, 1});
  for (int i = 1; i < stacks; ++i) {
    const double theta = std::numbers::pi * i / stacks;
    for (int j = 0; j < slices; ++j) {
      const double phi = 2 * std::numbers::pi * j / slices;
      mesh.positions.push_back({cx + std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  mesh.positions.push_back({cx, 0, -1});
  const auto ring = [&](int i, int j) { return static_cast<std::uint32_t>(1 + (i - 1) * slices + (j % slices)); };
  const auto bottom = static_cast<std::uint32_t>(mesh.positions.size() - 1);
  for (int j = 0; j < slices; ++j) mesh.triangles.push_back({0, ring(1, j), ring(1, j + 1)});
  for (int i = 1; i + 1 < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      mesh.triangles.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
      mesh.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
    }
  }
  for (int j = 0; j < slices; ++j) mesh.triangles.push_back({bottom, ring(stacks - 1, j + 1), ring(stacks - 1, j)});
  mesh.materials = {tessel::Json::object({{"name", "stone"}})};
  return mesh;
}

Bytes two_sphere_request(const std::string& op) {
  const std::vector<tessel::Mesh> meshes = {sphere(0, 100, 101), sphere(0.6, 100, 101)};
  const Bytes buffer = *tessel::encode_mesh_buffer(meshes);
  const std::string header = tessel::Json::object({{"op", op}}).dump();
  Bytes request = {'M', 'O', 'P', 'R', 1, 0, 0, 0};
  const auto length = static_cast<std::uint32_t>(header.size());
  for (int shift = 0; shift < 32; shift += 8) request.push_back(static_cast<std::uint8_t>(length >> shift));
  request.insert(request.end(), header.begin(), header.end());
  request.insert(request.end(), buffer.begin(), buffer.end());
  return request;
}

void BM_MeshOpTwoSpheres(benchmark::State& state, const std::string& op) {
  const Bytes body = two_sphere_request(op);
  const MeshService service = tessel::run_mesh_request;
  bool ok = true;
  for (auto _ : state) {
    MeshReply reply = mesh_op_job(body, service);
    ok = ok && reply.ok();
    if (!reply.ok()) state.SetLabel(reply.error());
    benchmark::DoNotOptimize(reply);
  }
  state.counters["MB"] = static_cast<double>(body.size()) / 1e6;
  state.counters["ok"] = ok ? 1 : 0;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK_CAPTURE(BM_MeshOpTwoSpheres, union, std::string("union"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MeshOpTwoSpheres, classify, std::string("classify"))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn::mesh_ops
