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
//                       tested and refused: the cost of the checks alone.
// Each prints its times, the ratio, the triangle counts before and after and
// the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "fixer/boolean_post_passes.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Box {
  Point3 min, max;
};

// The union surface of two boxes that share no plane, as loose triangles on
// a grid through all their coordinates, each interval split `split` times.
// With `attributed`, every face has its own material, its normal at each
// vertex and texture coordinates from its in-plane position.
Mesh union_of_boxes(const Box& first, const Box& second, int split, bool attributed) {
  double Point3::*axes[3] = {&Point3::x, &Point3::y, &Point3::z};
  std::vector<double> grid[3];
  for (int a = 0; a < 3; ++a) {
    std::vector<double> cuts = {first.min.*axes[a], first.max.*axes[a], second.min.*axes[a], second.max.*axes[a]};
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      for (int k = 0; k < split; ++k) grid[a].push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * k / split);
    }
    grid[a].push_back(cuts.back());
  }
  Mesh mesh;
  if (attributed) {
    mesh.vertex_materials.emplace();
    mesh.normals.emplace();
    mesh.uvs.emplace();
    for (int m = 0; m < 12; ++m) mesh.materials.push_back(Json{{"m", "face" + std::to_string(m)}, {"texture", "t.png"}});
  }
  const Box* boxes[2] = {&first, &second};
  for (int which = 0; which < 2; ++which) {
    const Box& box = *boxes[which];
    const Box& other = *boxes[1 - which];
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      for (const bool upper : {false, true}) {
        const double level = upper ? box.max.*axes[a] : box.min.*axes[a];
        Point3 normal;
        normal.*axes[a] = upper ? 1 : -1;
        const auto material = static_cast<std::uint32_t>(which * 6 + a * 2 + (upper ? 1 : 0));
        const auto point = [&](double u, double v) {
          Point3 p;
          p.*axes[a] = level;
          p.*axes[b] = u;
          p.*axes[c] = v;
          return p;
        };
        const auto add = [&](double u, double v) {
          mesh.positions.push_back(point(u, v));
          if (attributed) {
            mesh.vertex_materials->push_back(material);
            mesh.normals->push_back(normal);
            mesh.uvs->push_back({static_cast<float>(u), static_cast<float>(v)});
          }
          return static_cast<std::uint32_t>(mesh.positions.size() - 1);
        };
        for (std::size_t i = 0; i + 1 < grid[b].size(); ++i) {
          const double u0 = grid[b][i], u1 = grid[b][i + 1];
          if (u0 < box.min.*axes[b] || u1 > box.max.*axes[b]) continue;
          for (std::size_t j = 0; j + 1 < grid[c].size(); ++j) {
            const double v0 = grid[c][j], v1 = grid[c][j + 1];
            if (v0 < box.min.*axes[c] || v1 > box.max.*axes[c]) continue;
            const Point3 centre = point((u0 + u1) / 2, (v0 + v1) / 2);
            if (centre.x > other.min.x && centre.x < other.max.x && centre.y > other.min.y &&
                centre.y < other.max.y && centre.z > other.min.z && centre.z < other.max.z) {
              continue;
            }
            const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
            for (int k = 0; k < 6; k += 3) {
              const int* o = order[upper ? 1 : 0] + k;
              mesh.triangles.push_back({add(us[o[0]], vs[o[0]]), add(us[o[1]], vs[o[1]]), add(us[o[2]], vs[o[2]])});
            }
          }
        }
      }
    }
  }
  return mesh;
}

Mesh sphere(int slices, int stacks) {
  Mesh mesh;
  for (int j = 0; j <= stacks; ++j) {
    const double theta = std::numbers::pi * j / stacks;
    for (int i = 0; i < slices; ++i) {
      const double phi = 2 * std::numbers::pi * i / slices;
      mesh.positions.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * slices + (i % slices)); };
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      if (j > 0) mesh.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
      if (j < stacks - 1) mesh.triangles.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  }
  return mesh;
}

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
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

const Box kFirst{{0, 0, 0}, {1, 1, 1}};
const Box kSecond{{0.5, 0.25, 0.3}, {1.5, 1.25, 1.3}};

void BM_CleanUnionOfBoxes(benchmark::State& state) {
  const Mesh mesh = union_of_boxes(kFirst, kSecond, static_cast<int>(state.range(0)), state.range(1) != 0);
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
  const Mesh mesh = sphere(320, 160);
  clean_against_round_trip(state, mesh);
}
BENCHMARK(BM_CleanSphere)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessel
