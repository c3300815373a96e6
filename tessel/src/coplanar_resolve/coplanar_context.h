// The coplanar context of one boolean pair step: whether the step handles
// coplanar faces at all, the box where the operands overlap, each mesh's
// planar clusters (made once per mesh) and the latest list of shared planes
// with the two meshes it was made for.
#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "coplanar_clustering/cluster_matching.h"
#include "tessel/boolean.h"

namespace tessel {

// Meshes are told apart by identity (their address), never by content.
struct CoplanarContext {
  ClusteringOptions cluster_options;  // clustering restricted to the overlap box
  std::optional<std::vector<MatchedCluster>> cached_pairs;
  const Mesh* cached_first = nullptr;
  const Mesh* cached_second = nullptr;
  std::unordered_map<const Mesh*, std::vector<PlanarCluster>> mesh_clusters;
  Aabb region;  // the overlap box
};

// None for the "implicit" plane handling, or when the boxes of all of A's
// and all of B's positions do not overlap (touching boxes overlap).
std::optional<CoplanarContext> prepare_coplanar_context(const Mesh& a, const Mesh& b, const BooleanOptions& options);

// The shared planes of first and second, in that order; first_triangles
// index first's triangles. Computed once per pair of meshes: the view stays
// valid until the context next changes.
std::span<const MatchedCluster> find_coplanar_clusters(CoplanarContext& context, const Mesh& first, const Mesh& second);

// Clusters the mesh unless the context holds its clusters already.
void ensure_mesh_clusters(CoplanarContext& context, const Mesh& mesh);

// Ends the context; its clusters, one block per cluster, are freed on the
// pool.
void release_coplanar_context(std::optional<CoplanarContext>& context);

}  // namespace tessel
