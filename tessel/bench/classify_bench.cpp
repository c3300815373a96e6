// Benchmark of "classify" on 100,000- and 1,000,000-triangle meshes, with
// and without the self-intersection search: a closed UV sphere (no boundary,
// so no rim analysis) and an open terrain grid (its rim runs the gap and
// t-junction matching over all half-edges). Each run answers the whole
// request (decoding, structure, analysis, report text) once with the pool
// limited to one thread, the WebAssembly build's case, and once with 8
// threads, and prints both times, the speed-up and the peak resident memory
// of the run. bench/classify_bench.mjs times the same requests in the
// WebAssembly module.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <string>

#include "tessel/service.h"
#include "wire/mesh_writer.h"

namespace tessel {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Hands freed heap back to the system and resets the kernel's peak
// resident-size mark of this process, so that each run reports its own peak
// (over the meshes and requests that the benchmark keeps).
void reset_peak_rss() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_rss_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// slices x (stacks - 1) x 2 triangles, vertices shared, facing outwards.
Mesh uv_sphere(std::uint32_t slices, std::uint32_t stacks) {
  Mesh mesh;
  mesh.positions.push_back({0, 0, 1});
  for (std::uint32_t j = 1; j < stacks; ++j) {
    const double theta = std::numbers::pi * j / stacks;
    for (std::uint32_t i = 0; i < slices; ++i) {
      const double phi = 2 * std::numbers::pi * i / slices;
      mesh.positions.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  const auto bottom = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.push_back({0, 0, -1});
  const auto ring = [&](std::uint32_t j, std::uint32_t i) { return 1 + (j - 1) * slices + i % slices; };
  for (std::uint32_t i = 0; i < slices; ++i) {
    mesh.triangles.push_back({0, ring(1, i), ring(1, i + 1)});
    mesh.triangles.push_back({bottom, ring(stacks - 1, i + 1), ring(stacks - 1, i)});
  }
  for (std::uint32_t j = 1; j + 1 < stacks; ++j) {
    for (std::uint32_t i = 0; i < slices; ++i) {
      mesh.triangles.push_back({ring(j, i), ring(j + 1, i), ring(j + 1, i + 1)});
      mesh.triangles.push_back({ring(j, i), ring(j + 1, i + 1), ring(j, i + 1)});
    }
  }
  return mesh;
}

// columns x rows x 2 triangles of a height field with a 0.1 grid step.
Mesh terrain(std::uint32_t columns, std::uint32_t rows) {
  Mesh mesh;
  for (std::uint32_t r = 0; r <= rows; ++r) {
    for (std::uint32_t c = 0; c <= columns; ++c)
      mesh.positions.push_back({c * 0.1, r * 0.1, 0.01 * ((r * 7 + c * 13) % 29)});
  }
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) {
      const std::uint32_t a = r * (columns + 1) + c, d = a + columns + 1;
      mesh.triangles.push_back({a, a + 1, d + 1});
      mesh.triangles.push_back({a, d + 1, d});
    }
  }
  return mesh;
}

std::vector<std::uint8_t> classify_request_bytes(const Mesh& mesh, bool dsi) {
  const std::string header = dsi ? R"({"op":"classify"})" : R"({"op":"classify","dsi":false})";
  auto buffer = encode_mesh_buffer(std::span(&mesh, 1));
  std::vector<std::uint8_t> bytes = {'M', 'O', 'P', 'R'};
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  u32(1);
  u32(static_cast<std::uint32_t>(header.size()));
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), buffer->begin(), buffer->end());
  return bytes;
}

const Mesh& mesh_for(int kind, int triangles) {
  static std::map<std::pair<int, int>, Mesh> meshes;
  auto [it, made] = meshes.try_emplace({kind, triangles});
  if (made) {
    const bool large = triangles == 1000000;
    it->second = kind == 0 ? (large ? uv_sphere(1000, 501) : uv_sphere(250, 201))
                           : (large ? terrain(1000, 500) : terrain(250, 200));
  }
  return it->second;
}

struct Run {
  double seconds = 0;
  double peak_mib = 0;
};

Run run_once(const std::vector<std::uint8_t>& request, int threads) {
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  reset_peak_rss();
  const auto start = Clock::now();
  const auto reply = run_mesh_request(request);
  const Run run{seconds_since(start), peak_rss_mib()};
  if (!reply) std::fprintf(stderr, "classify failed: %s\n", reply.error().c_str());
  return run;
}

// Arguments: mesh (0 sphere, 1 terrain), triangles, dsi (0 or 1).
void BM_Classify(benchmark::State& state) {
  const Mesh& mesh = mesh_for(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<std::uint8_t> request = classify_request_bytes(mesh, state.range(2) != 0);
  double serial = 0, parallel = 0, serial_peak = 0, parallel_peak = 0;
  int runs = 0;
  for (auto _ : state) {
    const Run one = run_once(request, 1);
    const Run eight = run_once(request, 8);
    serial += one.seconds;
    parallel += eight.seconds;
    serial_peak = std::max(serial_peak, one.peak_mib);
    parallel_peak = std::max(parallel_peak, eight.peak_mib);
    ++runs;
    state.SetIterationTime(eight.seconds);
  }
  state.counters["serial_ms"] = 1e3 * serial / runs;
  state.counters["threads8_ms"] = 1e3 * parallel / runs;
  state.counters["speedup"] = serial / parallel;
  state.counters["serial_peak_MiB"] = serial_peak;
  state.counters["threads8_peak_MiB"] = parallel_peak;
}
BENCHMARK(BM_Classify)
    ->ArgNames({"terrain", "triangles", "dsi"})
    ->ArgsProduct({{0, 1}, {100000, 1000000}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
