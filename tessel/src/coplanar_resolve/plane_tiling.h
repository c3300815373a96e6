// Shared-plane face selection and region tiling: the traced regions of one
// shared plane, of both operands and both facings, overlaid at once; per
// region the area it owns that no region of the other operand covers (rest
// pieces, cut and classified like clipped pieces) and the area both
// operands cover (wall pieces, kept or dropped by the facings and the
// operand's coplanar flags).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "boolean/clip_side.h"
#include "coplanar_attributes/coplanar_attributes.h"
#include "coplanar_clustering/cluster_matching.h"
#include "coplanar_reconstruct/reconstruct_region.h"

namespace tessel {

// One traced region of one operand with one facing on one plane.
struct CoplanarRegion {
  std::vector<std::uint32_t> source_ids;
  std::vector<Loop2> loops;  // summed signed area not negative
  CoplanarAttributeIndex attribute_index;
  std::int32_t orientation = 1;  // +1 along the plane normal, -1 against it
  std::uint8_t side = 0;         // 0 the first operand, 1 the second
};

// Whether a face of the overlay, given its inside flags (one per region),
// is a rest face or a wall face of region k.
bool is_rest_face(std::span<const std::uint8_t> sides, std::size_t k, std::span<const bool> inside);
bool is_wall_face(std::span<const std::uint8_t> sides, std::span<const std::int32_t> orientations,
                  const FragmentSource& source, std::size_t k, std::span<const bool> inside);

using SideFragments = std::pair<std::vector<Fragment>, std::vector<Fragment>>;

// The fragments of side 0 and side 1, or none when the plane is given up
// (the overlay fails, or a selection cannot be re-triangulated).
std::optional<SideFragments> tile_plane_regions(const std::vector<CoplanarRegion>& regions, const ClipSide& first,
                                                const ClipSide& second, const MatchedCluster& plane);

}  // namespace tessel
