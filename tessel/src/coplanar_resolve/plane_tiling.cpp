// One overlay of all regions of a plane, two selections per region.
#include "coplanar_resolve/plane_tiling.h"

#include <memory>
#include <utility>

#include "clip/split_classify.h"
#include "coplanar_resolve/region_fragments.h"
#include "polygon_arrangement/polygon_arrangement.h"

namespace tessel {
namespace {

// Tiles all regions of one shared plane from a single overlay. tile_plane_regions gives every
// region two selections, is_rest_face for ground the other side does not cover and is_wall_face
// for covered ground that is to be kept; rest triangles are then split and classified against the
// other operand, while wall triangles go straight to the output. Both selections use this helper
// to give ground shared by regions of one side to the region with the lowest index, so it is not
// emitted twice.
bool earlier_same_side_covers(std::span<const std::uint8_t> sides, std::size_t k, std::span<const bool> inside) {
  for (std::size_t j = 0; j < k; ++j) {
    if (sides[j] == sides[k] && inside[j]) return true;
  }
  return false;
}

}  // namespace

// With sides 0, 0, 1 and a face inside the first two regions, region 0 takes it and region 1 does
// not; if the face is also inside region 2, neither does, and is_wall_face decides.
bool is_rest_face(std::span<const std::uint8_t> sides, std::size_t k, std::span<const bool> inside) {
  if (!inside[k] || earlier_same_side_covers(sides, k, inside)) return false;
  for (std::size_t j = 0; j < sides.size(); ++j) {
    if (sides[j] != sides[k] && inside[j]) return false;
  }
  return true;
}

bool is_wall_face(std::span<const std::uint8_t> sides, std::span<const std::int32_t> orientations,
                  const FragmentSource& source, std::size_t k, std::span<const bool> inside) {
  if (!inside[k] || earlier_same_side_covers(sides, k, inside)) return false;
  bool covered = false;
  for (std::size_t j = 0; j < sides.size(); ++j) {
    if (sides[j] == sides[k] || !inside[j]) continue;
    covered = true;
    const std::uint8_t drop =
        orientations[j] == orientations[k] ? source.drop_coplanar_same : source.drop_coplanar_opposite;
    // A single covering region whose matching drop flag is set rejects the face, however many
    // others would allow it.
    if (drop != 0) return false;
  }
  return covered;
}

std::optional<SideFragments> tile_plane_regions(const std::vector<CoplanarRegion>& regions, const ClipSide& first,
                                                const ClipSide& second, const MatchedCluster& plane) {
  // The predicates share ownership of these lists, while source stays a plain pointer into first
  // or second, which outlive the predicates.
  const auto sides = std::make_shared<std::vector<std::uint8_t>>();
  const auto orientations = std::make_shared<std::vector<std::int32_t>>();
  for (const CoplanarRegion& region : regions) {
    sides->push_back(region.side);
    orientations->push_back(region.orientation);
  }
  std::vector<RegionPredicate> predicates;
  std::vector<ArrangementGroup> groups;
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const FragmentSource* source = (*sides)[k] == 0 ? &first.source : &second.source;
    // The push order matters: the results are read back as 2k for rest and 2k + 1 for wall, so
    // region 3 owns selections 6 and 7.
    predicates.emplace_back([sides, k](std::span<const bool> inside) { return is_rest_face(*sides, k, inside); });
    predicates.emplace_back([sides, orientations, source, k](std::span<const bool> inside) {
      return is_wall_face(*sides, *orientations, *source, k, inside);
    });
    groups.push_back(regions[k].loops);
  }
  const ArrangementOutput selections = build_polygon_arrangement(groups, predicates, std::nullopt);
  if (!selections) return std::nullopt;

  // The sets are crossed: pieces of the first operand are classified against the second, so the
  // triangles to skip are the second's on this plane.
  const TriangleSet skip_first(plane.second_triangles.begin(), plane.second_triangles.end());
  const TriangleSet skip_second(plane.first_triangles.begin(), plane.first_triangles.end());
  SplitScratch scratch;
  SideFragments out;
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const CoplanarRegion& region = regions[k];
    const ClipSide& op = region.side == 0 ? first : second;
    std::vector<Fragment>& list = region.side == 0 ? out.first : out.second;
    const TriangleSet& skip = region.side == 0 ? skip_first : skip_second;
    std::optional<std::vector<Fragment>> rest =
        rebuild_region_triangles((*selections)[2 * k], region.attribute_index, region.orientation);
    // A region that cannot be rebuilt fails the whole plane, and the fragments gathered so far are
    // discarded.
    if (!rest) return std::nullopt;
    for (Fragment& f : *rest) {
      split_and_classify_fragments(op.other_cache, std::move(f), op.keep_inside, op.source, &skip, scratch, list);
    }
    std::optional<std::vector<Fragment>> wall =
        rebuild_region_triangles((*selections)[2 * k + 1], region.attribute_index, region.orientation);
    if (!wall) return std::nullopt;
    for (Fragment& f : *wall) {
      // is_wall_face has already applied the drop rules, so these pieces bypass classification and
      // carry a flag that marks them as kept.
      f.coplanar_kept = 1;
      list.push_back(std::move(f));
    }
  }
  return out;
}

}  // namespace tessel
