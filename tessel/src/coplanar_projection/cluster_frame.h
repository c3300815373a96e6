// Plane frames and cluster projection: the right-handed frame of a shared
// plane, the normalised 2-D frame of one matched cluster (its corners map
// into [-1, 1] on both axes), and the cluster's triangles in that frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geom2d/point2.h"
#include "mesh_structure2d/structure2d.h"
#include "tessel/mesh.h"

namespace tessel {

// axis_u x axis_v = normal, all three unit length.
struct PlaneFrame {
  Point3 axis_u;
  Point3 axis_v;
  Point3 normal;
};

struct ClusterFrame {
  Point3 origin;
  PlaneFrame axes;
  Point2 center;               // of the points' box, unscaled, about origin
  double half_extent = 1e-12;  // half the box's larger side, at least 1e-12

  Point2 to_local(Point3 p) const;
  Point3 to_world(Point2 q) const;
};

// A zero normal gives the frame of (0, 0, 1).
PlaneFrame plane_frame_from_normal(Point3 normal);

// The origin is kept as given, not moved onto the plane.
ClusterFrame build_cluster_frame(Point3 normal, Point3 origin, std::span<const Point3> points);

// One record per id, in id order: the corners' frame points with their
// vertex ids, then the triangle id. Ids must be valid for the mesh.
std::vector<Triangle2d> project_cluster_triangles(const Mesh& mesh, std::span<const std::uint32_t> triangles,
                                                  const ClusterFrame& frame);

}  // namespace tessel
