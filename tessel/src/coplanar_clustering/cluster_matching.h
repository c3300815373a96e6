// Matching of two meshes' planar clusters: triangles of both meshes that lie
// on one common plane, gathered into records largest first, and the
// extension of those records by the triangles of their planes that lie
// beyond the box the clusters were made in.
#pragma once

#include <cstdint>
#include <vector>

#include "coplanar_clustering/planar_clusters.h"

namespace tessel {

// One shared plane of two meshes: normal . p + offset = 0.
struct MatchedCluster {
  std::vector<std::uint32_t> first_triangles;
  std::vector<std::uint32_t> second_triangles;
  Point3 normal;
  double offset = 0;
};

// Pairs triangles of the two cluster lists that lie on one plane, groups
// the pairs, unpairs the farther faces of a side thinner than the plane
// tolerance (paired faces facing both ways, one way clearly farther from
// the other side), orders the groups by size (largest first, stable) and
// widens each by unpaired triangles near its plane. Triangle indices must stay
// below 2^31.
std::vector<MatchedCluster> cluster_coplanar(const std::vector<PlanarCluster>& first,
                                             const std::vector<PlanarCluster>& second,
                                             const ClusteringOptions& options);

// Whether a record of first and a record of second lie on one plane by the
// pairing test of cluster_coplanar. When none do, cluster_coplanar shares no
// plane between any clusters made from these records, so the clustering
// itself can be left out.
bool records_may_pair(const PlaneRecords& first, const PlaneRecords& second);

// Appends to first_triangles (side 0) or second_triangles (any other side)
// each triangle of the mesh that lies wholly beyond the box (grown by the
// mesh's plane tolerance) and on a matched plane.
void extend_matched_clusters(const Mesh& mesh, const Aabb& box, std::vector<MatchedCluster>& matched, std::uint8_t side,
                             const ClusteringOptions& options);

}  // namespace tessel
