// Benchmark of the mesh_op transport on the worker side: the job with the
// request it owns and the reply, through an echo service in place of the mesh
// library for 64 KB, 4 MB and 64 MB bodies, and through the library itself
// for a union and a classification of two 20,000-triangle spheres.
//
// The bridge runs entirely on the calling worker; the main thread has no
// part in it. The window shell's reading of the request body and sending of
// the reply on the main thread are measured by mesh_op_window_bench.
//
// Counters: MB (body size), GB_per_s (body bytes through the bridge per
// second), ok (1 when the service answered bytes), peak_rss_MB (the
// process's peak resident memory so far).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "quarn/mesh_ops/mesh_op.h"
#include "sphere_requests.h"
#include "tessel/service.h"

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

void BM_MeshOpTwoSpheres(benchmark::State& state, const std::string& op) {
  const Bytes body = bench::two_sphere_request(op);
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
