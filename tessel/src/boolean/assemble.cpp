// Assembling a step's result mesh: every triangle's place is counted first,
// then the fragments are written in runs on the pool.
#include "boolean/assemble.h"

#include <cmath>
#include <optional>

#include "parallel.h"
#include "predicates/triangle.h"

namespace tessel {
namespace {

// Fragments per task of the pass that writes the result lists.
constexpr std::size_t kAssembleFragmentsPerTask = 4096;

// The unit normal of the first three corners by the plane rule, computed
// only when normals are wanted.
std::optional<Point3> fragment_normal(const std::vector<Corner>& corners) {
  const Point3 p0 = corners[0].position, p1 = corners[1].position, p2 = corners[2].position;
  const Point3 n = cross(p1 - p0, p2 - p0);
  const double n_sq = length_sq(n);
  const double n_len = std::sqrt(n_sq);
  const double longest = longest_edge(p0, p1, p2);
  if (!(n_sq > 0) || !(n_len > relative_tolerance(1e-7, longest) * longest)) return std::nullopt;
  return n / n_len;
}

}  // namespace

Mesh assemble_boolean_result(std::vector<Json> materials, std::vector<Fragment> fragments, ResultLists lists) {
  Mesh mesh;
  mesh.materials = std::move(materials);
  if (lists.no_vertex_materials && mesh.materials.size() > 1) mesh.materials.resize(1);
  // Each fragment of three or more corners gives one triangle; its place in
  // the lists is known up front, so the runs of fragments are written on the
  // pool, and their corner lists freed there too.
  const std::size_t runs = (fragments.size() + kAssembleFragmentsPerTask - 1) / kAssembleFragmentsPerTask;
  std::vector<std::uint32_t> run_start(runs + 1, 0);
  for (std::size_t run = 0; run < runs; ++run) {
    const std::size_t end = std::min(fragments.size(), (run + 1) * kAssembleFragmentsPerTask);
    std::uint32_t kept = 0;
    for (std::size_t i = run * kAssembleFragmentsPerTask; i < end; ++i) kept += fragments[i].corners.size() >= 3 ? 1 : 0;
    run_start[run + 1] = run_start[run] + kept;
  }
  const std::size_t triangles = run_start[runs];
  mesh.positions.resize(3 * triangles);
  mesh.triangles.resize(triangles);
  if (lists.has_normals) mesh.normals.emplace(3 * triangles);
  if (lists.has_uvs) mesh.uvs.emplace(3 * triangles);
  if (!lists.no_vertex_materials) mesh.vertex_materials.emplace(3 * triangles);

  parallel_for_indexed(runs, [&](std::size_t run) {
    const std::size_t end = std::min(fragments.size(), (run + 1) * kAssembleFragmentsPerTask);
    std::uint32_t triangle = run_start[run];
    for (std::size_t i = run * kAssembleFragmentsPerTask; i < end; ++i) {
      std::vector<Corner> corners = std::move(fragments[i].corners);
      if (corners.size() < 3) continue;
      std::optional<Point3> own_normal;
      if (mesh.normals) own_normal = fragment_normal(corners);
      const std::uint32_t base = 3 * triangle;
      for (std::uint32_t k = 0; k < 3; ++k) {
        const Corner& c = corners[k];
        const std::optional<CornerAttributes>& a = c.attributes;
        mesh.positions[base + k] = c.position;
        if (mesh.vertex_materials) (*mesh.vertex_materials)[base + k] = a ? a->material : 0;
        if (mesh.normals) {
          (*mesh.normals)[base + k] = a && a->normal ? *a->normal : (own_normal ? *own_normal : Point3{});
        }
        if (mesh.uvs) (*mesh.uvs)[base + k] = a && a->uv ? *a->uv : Uv{0, 0};
      }
      mesh.triangles[triangle++] = {base, base + 1, base + 2};
    }
  });
  return mesh;
}

}  // namespace tessel
