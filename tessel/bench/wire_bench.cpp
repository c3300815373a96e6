// Benchmark of the mesh buffer reader and writer on a 1,000,000-triangle
// buffer, against memcpy passes over the same bytes in the same process.
// The goal: decode + encode costs no more than 3 memcpy passes.
//
// Counters: MB (buffer size), memcpy_passes (the operation's time over the
// time of one memcpy of the buffer into a warm destination), fresh_copies
// (the same over copying the buffer into a new list, whose memory the
// allocator may have to fault in as the operation's lists), peak_rss_MB (the
// process's peak resident memory so far).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "wire/mesh_reader.h"
#include "wire/mesh_writer.h"

namespace tessel {
namespace {

// A height field of 500 x 1000 cells, two triangles each: 1,000,000
// triangles over 501,501 positions.
Mesh grid_mesh(bool every_list) {
  constexpr std::uint32_t kColumns = 1000, kRows = 500;
  Mesh m;
  m.materials = {Json::object({{"name", "ground"}, {"texture", "grass.png"}, {"scale", 0.5}})};
  m.positions.reserve((kColumns + 1) * (kRows + 1));
  for (std::uint32_t r = 0; r <= kRows; ++r) {
    for (std::uint32_t c = 0; c <= kColumns; ++c) m.positions.push_back({c * 0.1, r * 0.1, 0.01 * ((r * 7 + c * 13) % 29)});
  }
  m.triangles.reserve(2 * kColumns * kRows);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kColumns; ++c) {
      const std::uint32_t a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
      m.triangles.push_back({a, b, e});
      m.triangles.push_back({a, e, d});
    }
  }
  if (every_list) {
    const std::size_t v = m.positions.size();
    m.vertex_materials = std::vector<std::uint32_t>(v, 0);
    m.normals = std::vector<Point3>(v, {0, 0.6, 0.8});
    m.uvs.emplace();
    for (const Point3& p : m.positions) m.uvs->push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return m;
}

const std::vector<std::uint8_t>& buffer(bool every_list) {
  static const std::vector<std::uint8_t> plain = *encode_mesh_buffer(std::vector<Mesh>{grid_mesh(false)});
  static const std::vector<std::uint8_t> full = *encode_mesh_buffer(std::vector<Mesh>{grid_mesh(true)});
  return every_list ? full : plain;
}

double seconds_of(auto&& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the operation and, right beside it, the two
// references, so that the ratios hold even when the machine's load changes
// during the run. The reported time is the operation's alone.
void run_against_references(benchmark::State& state, const std::vector<std::uint8_t>& bytes, auto&& operation) {
  std::vector<std::uint8_t> destination(bytes.size());
  double operation_seconds = 0, memcpy_seconds = 0, fresh_seconds = 0;
  for (auto _ : state) {
    const double seconds = seconds_of(operation);
    state.SetIterationTime(seconds);
    operation_seconds += seconds;
    memcpy_seconds += seconds_of([&] {
      std::memcpy(destination.data(), bytes.data(), bytes.size());
      benchmark::ClobberMemory();
    });
    fresh_seconds += seconds_of([&] {
      std::vector<std::uint8_t> copy(bytes);
      benchmark::DoNotOptimize(copy.data());
    });
  }
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["memcpy_passes"] = operation_seconds / memcpy_seconds;
  state.counters["fresh_copies"] = operation_seconds / fresh_seconds;
  state.counters["peak_rss_MB"] = bench::peak_rss_mib();
}

void BM_Decode(benchmark::State& state) {
  const auto& bytes = buffer(state.range(0) != 0);
  run_against_references(state, bytes, [&] {
    auto meshes = decode_mesh_buffer(bytes);
    benchmark::DoNotOptimize(meshes);
  });
}

void BM_Encode(benchmark::State& state) {
  const auto& bytes = buffer(state.range(0) != 0);
  const auto meshes = std::get<std::vector<Mesh>>(decode_mesh_buffer(bytes));
  run_against_references(state, bytes, [&] {
    auto out = encode_mesh_buffer(meshes);
    benchmark::DoNotOptimize(out);
  });
}

void BM_DecodeEncode(benchmark::State& state) {
  const auto& bytes = buffer(state.range(0) != 0);
  run_against_references(state, bytes, [&] {
    auto meshes = decode_mesh_buffer(bytes);
    auto out = encode_mesh_buffer(std::get<std::vector<Mesh>>(meshes));
    benchmark::DoNotOptimize(out);
  });
}

// Argument 0: triangles, positions and a material table; 1: every optional list too.
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEncode)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
