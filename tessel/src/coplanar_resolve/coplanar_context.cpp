// The coplanar context and its cache of shared planes.
#include "coplanar_resolve/coplanar_context.h"

#include <algorithm>

#include "mesh/mesh_bounds.h"
#include "parallel.h"

namespace tessel {
namespace {

// Clusters per task of the pass that frees them.
constexpr std::size_t kClustersPerTask = 4096;

}  // namespace

std::optional<CoplanarContext> prepare_coplanar_context(const Mesh& a, const Mesh& b, const BooleanOptions& options) {
  if (options.plane_handling & 1) return std::nullopt;
  const Aabb box_a = position_box(a), box_b = position_box(b);
  const bool overlap = box_b.min.x <= box_a.max.x && box_a.min.x <= box_b.max.x && box_b.min.y <= box_a.max.y &&
                       box_a.min.y <= box_b.max.y && box_b.min.z <= box_a.max.z && box_a.min.z <= box_b.max.z;
  if (!overlap) return std::nullopt;
  Aabb region;
  region.min = {std::max(box_a.min.x, box_b.min.x), std::max(box_a.min.y, box_b.min.y),
                std::max(box_a.min.z, box_b.min.z)};
  region.max = {std::min(box_a.max.x, box_b.max.x), std::min(box_a.max.y, box_b.max.y),
                std::min(box_a.max.z, box_b.max.z)};
  CoplanarContext context;
  context.cluster_options.box = region;
  context.region = region;
  return context;
}

void ensure_mesh_clusters(CoplanarContext& context, const Mesh& mesh) {
  if (context.mesh_clusters.contains(&mesh)) return;
  context.mesh_clusters.emplace(&mesh, cluster_mesh_planes(mesh, context.cluster_options));
}

std::span<const MatchedCluster> find_coplanar_clusters(CoplanarContext& context, const Mesh& first,
                                                       const Mesh& second) {
  if (context.cached_pairs && context.cached_first == &first && context.cached_second == &second) {
    return *context.cached_pairs;
  }
  if (&first != &second && !context.mesh_clusters.contains(&first) && !context.mesh_clusters.contains(&second)) {
    // Neither mesh is clustered yet: both are clustered at once, unless no
    // triangle of one lies on the plane of a triangle of the other, when no
    // plane is shared whatever the clusters.
    PlaneRecords first_records, second_records;
    parallel_invoke([&] { first_records = make_plane_records(first, context.cluster_options); },
                    [&] { second_records = make_plane_records(second, context.cluster_options); });
    if (!records_may_pair(first_records, second_records)) {
      context.cached_pairs.emplace();
      context.cached_first = &first;
      context.cached_second = &second;
      return *context.cached_pairs;
    }
    std::vector<PlanarCluster> first_clusters, second_clusters;
    parallel_invoke([&] { first_clusters = cluster_plane_records(first_records); },
                    [&] { second_clusters = cluster_plane_records(second_records); });
    context.mesh_clusters.emplace(&first, std::move(first_clusters));
    context.mesh_clusters.emplace(&second, std::move(second_clusters));
  }
  ensure_mesh_clusters(context, first);
  ensure_mesh_clusters(context, second);
  const ClusteringOptions defaults;
  std::vector<MatchedCluster> pairs =
      cluster_coplanar(context.mesh_clusters.at(&first), context.mesh_clusters.at(&second), defaults);
  // The two extensions are independent: the first only appends to each
  // cluster's first_triangles, the second only to its second_triangles.
  parallel_invoke([&] { extend_matched_clusters(first, context.region, pairs, 0, defaults); },
                  [&] { extend_matched_clusters(second, context.region, pairs, 1, defaults); });
  context.cached_pairs = std::move(pairs);
  context.cached_first = &first;
  context.cached_second = &second;
  return *context.cached_pairs;
}

void release_coplanar_context(std::optional<CoplanarContext>& context) {
  if (!context) return;
  for (auto& entry : context->mesh_clusters) {
    std::vector<PlanarCluster>& clusters = entry.second;
    parallel_for_runs(clusters.size(), kClustersPerTask, [&clusters](std::size_t c) { clusters[c] = PlanarCluster{}; });
  }
  context.reset();
}

}  // namespace tessel
