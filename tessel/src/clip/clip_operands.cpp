// Clipping one operand against the other's cache, serially or on the pool.
// On the pool the group range is cut into runs of kGroupsPerTask groups,
// each clipped in ascending order into a list of its own, and the lists are
// joined in run order, so the list equals the serial one whatever the number
// of threads.
#include "clip/clip_operands.h"

#include <algorithm>
#include <utility>

#include "clip/split_classify.h"
#include "parallel.h"

namespace tessel {
namespace {

constexpr std::size_t kGroupsPerTask = 64;
// Fragments per task of the pass that turns a flipped operand's pieces over.
constexpr std::size_t kClipFragmentsPerTask = 4096;

double clip_tolerance(const Aabb& bounds) {
  const double diagonal = bounds.is_empty() ? 0 : length(bounds.max - bounds.min);
  return relative_tolerance(1e-7, diagonal);
}

Fragment fragment_of(const Mesh& mesh, std::span<const std::uint32_t> vertices, std::span<const std::uint32_t> map) {
  Fragment fragment;
  fragment.corners.reserve(vertices.size());
  for (const std::uint32_t v : vertices) fragment.corners.push_back(corner_from_vertex(mesh, v, map));
  return fragment;
}

// Moves the list's fragments into dest from index at on, in runs of
// kClipFragmentsPerTask on the pool.
void move_fragments(std::vector<Fragment>& list, std::vector<Fragment>& dest, std::size_t at) {
  parallel_for_runs(list.size(), kClipFragmentsPerTask, [&](std::size_t i) { dest[at + i] = std::move(list[i]); });
}

// The groups in runs of kGroupsPerTask on the pool, each run in ascending
// order into a list of its own with its own scratch; the lists are then
// moved in run order into one list sized for all of them, each list by a
// task of its own.
std::vector<Fragment> clip_on_pool(const ClipContext& context) {
  const std::size_t groups = context.groups.size();
  const std::size_t runs = (groups + kGroupsPerTask - 1) / kGroupsPerTask;
  std::vector<std::vector<Fragment>> lists = parallel_map_indexed(runs, [&](std::size_t run) {
    std::vector<Fragment> out;
    SplitScratch scratch;
    const std::size_t end = std::min(groups, (run + 1) * kGroupsPerTask);
    for (std::size_t i = run * kGroupsPerTask; i < end; ++i) clip_group(context, i, scratch, out);
    return out;
  });
  std::vector<std::size_t> offsets(runs + 1, 0);
  for (std::size_t run = 0; run < runs; ++run) offsets[run + 1] = offsets[run] + lists[run].size();
  std::vector<Fragment> joined(offsets[runs]);
  parallel_for_indexed(runs, [&](std::size_t run) {
    for (std::size_t i = 0; i < lists[run].size(); ++i) joined[offsets[run] + i] = std::move(lists[run][i]);
    std::vector<Fragment>().swap(lists[run]);
  });
  return joined;
}

}  // namespace

void clip_group(const ClipContext& context, std::size_t index, SplitScratch& scratch, std::vector<Fragment>& out) {
  const ClipGroup& group = context.groups[index];
  Aabb box;
  for (const std::uint32_t v : group.outline()) box.include(context.mesh.positions[v]);
  const double t = context.tolerance;
  const Aabb& b = context.other_bounds;
  // A comparison with NaN fails, and an empty box fails too: no overlap.
  const bool overlaps = box.max.x + t >= b.min.x - t && b.max.x + t >= box.min.x - t &&
                        box.max.y + t >= b.min.y - t && b.max.y + t >= box.min.y - t &&
                        box.max.z + t >= b.min.z - t && b.max.z + t >= box.min.z - t;
  const std::span<const std::uint32_t> map = context.source.map();
  if (!overlaps) {
    if (context.keep_inside) return;
    for (const std::uint32_t tri : group.triangles()) {
      out.push_back(fragment_of(context.mesh, context.mesh.triangles[tri], map));
    }
    return;
  }
  split_and_classify_fragments(context.other, fragment_of(context.mesh, group.outline(), map), context.keep_inside,
                               context.source, nullptr, scratch, out);
}

std::vector<Fragment> append_fragment_lists(std::vector<Fragment> first, std::vector<Fragment> second) {
  if (first.empty() && first.capacity() < second.size()) return second;
  const std::size_t at = first.size();
  first.resize(at + second.size());
  move_fragments(second, first, at);
  return first;
}

std::vector<Fragment> clip_operands(const OperandCache& other, const Mesh& mesh, std::uint8_t keep_inside,
                                    const FragmentSource& source, const TriangleSet* skip) {
  const double tolerance = clip_tolerance(other.position_bounds);
  const std::vector<ClipGroup> groups = group_clip_triangles(mesh, skip);
  const ClipContext context{groups, mesh, other.position_bounds, tolerance, other, keep_inside, source};

  const std::uint64_t work = groups.size() * std::max<std::uint64_t>(other.triangle_count(), 1);
  std::vector<Fragment> out;
  if (groups.size() < 2 || work < kParallelClipWork) {
    SplitScratch scratch;
    for (std::size_t i = 0; i < groups.size(); ++i) clip_group(context, i, scratch, out);
  } else {
    out = clip_on_pool(context);
  }
  if (source.flip) {
    parallel_for_runs(out.size(), kClipFragmentsPerTask,
                      [&out](std::size_t i) { reverse_corners_in_place(out[i].corners); });
  }
  return out;
}

}  // namespace tessel
