// Clipping of one operand against the other: the clipped mesh's triangles
// become fragments that keep what lies outside (or inside) the other
// operand, in a fixed order.
//
// The road of one call: group_clip_triangles forms the clip groups (single
// triangles or convex coplanar pairs); clip_group hands each group either
// through whole (its box misses the other operand's widened bounds) or as one
// outline fragment to split_and_classify_fragments, which cuts it by the
// other operand's triangles and keeps pieces by the point-in-solid test; a
// flip pass turns every fragment over when the source asks for it. The groups
// run serially or on the data-parallel pool; either way the result is the
// concatenation, in ascending group index, of what each group appended.
#pragma once

#include <cstdint>
#include <vector>

#include "cache/operand_cache.h"
#include "clip/clip_groups.h"
#include "clip/fragment.h"
#include "clip/split_classify.h"

namespace tessel {

// The read-only record shared by every clip_group call of one clip.
struct ClipContext {
  const std::vector<ClipGroup>& groups;
  const Mesh& mesh;  // the clipped operand
  const Aabb& other_bounds;  // every position of the other operand
  double tolerance;  // max(1e-7 x diagonal of other_bounds, 1e-15)
  const OperandCache& other;
  std::uint8_t keep_inside;
  const FragmentSource& source;
};

// Clips at least this many group-triangle pairs on the pool, given two groups.
inline constexpr std::uint64_t kParallelClipWork = 4096;

// Appends what one group keeps; scratch is the splitter's working storage.
void clip_group(const ClipContext& context, std::size_t index, SplitScratch& scratch, std::vector<Fragment>& out);

// first's fragments, then second's, moved into place in runs on the pool.
std::vector<Fragment> append_fragment_lists(std::vector<Fragment> first, std::vector<Fragment> second);

// keep_inside 0 keeps what lies outside the other operand, 1 what lies
// inside; triangles of the skip set are left out.
std::vector<Fragment> clip_operands(const OperandCache& other, const Mesh& mesh, std::uint8_t keep_inside,
                                    const FragmentSource& source, const TriangleSet* skip);

}  // namespace tessel
