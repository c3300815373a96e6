// The three pair steps, one family that differs only in its table of sides.
//
// With a coplanar context (any plane handling but "implicit", operand boxes
// that overlap), the pre-pass may replace both operands by snapped copies,
// which every later stage of the step then uses; the coplanar resolution's
// fragments open the step's fragment list and its handled triangles are the
// clips' skip sets. Without one, the list starts with the first clip's
// fragments and the clips skip nothing.
#include "boolean/pair_steps.h"

#include <utility>

#include "boolean/assemble.h"
#include "boolean/materials.h"
#include "clip/clip_operands.h"
#include "coplanar_resolve/coplanar_prepass.h"
#include "coplanar_resolve/resolve_coplanar.h"
#include "mesh/mesh_bounds.h"
#include "parallel.h"

namespace tessel {
namespace {

struct SourceFlags {
  std::uint8_t drop_coplanar_same;
  std::uint8_t drop_coplanar_opposite;
  std::uint8_t flip;
};

// One column of the table in pair_steps.h.
struct StepKind {
  bool a_first;  // subtraction clips A first
  std::uint8_t keep_inside_a;
  std::uint8_t keep_inside_b;
  SourceFlags a_flags;
  SourceFlags b_flags;
  bool a_mapped;  // A's source carries a_map (the identity either way)
};

constexpr StepKind kUnion{false, 0, 0, {1, 1, 0}, {0, 1, 0}, false};
constexpr StepKind kIntersect{false, 1, 1, {1, 1, 0}, {0, 1, 0}, false};
constexpr StepKind kSubtract{true, 0, 1, {1, 1, 0}, {1, 0, 1}, true};

FragmentSource source_of(std::optional<std::vector<std::uint32_t>> map, SourceFlags flags) {
  return FragmentSource{std::move(map), flags.drop_coplanar_same, flags.drop_coplanar_opposite, flags.flip};
}

std::vector<Fragment> clip_side(const ClipSide& side, const TriangleSet* skip) {
  return clip_operands(side.other_cache, side.mesh, side.keep_inside, side.source, skip);
}

Mesh pair_step(const Mesh& input_a, const Mesh& input_b, const BooleanOptions& options, const StepKind& kind) {
  std::optional<CoplanarContext> context = prepare_coplanar_context(input_a, input_b, options);
  std::optional<SnappedOperands> snapped;
  if (context) {
    snapped = kind.a_first ? prepare_coplanar_operands(*context, input_a, input_b)
                           : prepare_coplanar_operands(*context, input_b, input_a);
  }
  const Mesh& a = !snapped ? input_a : kind.a_first ? *snapped->first : *snapped->second;
  const Mesh& b = !snapped ? input_b : kind.a_first ? *snapped->second : *snapped->first;

  MaterialTables tables = merge_material_tables(a, b);
  const ResultLists lists{a.normals || b.normals, !a.vertex_materials && !b.vertex_materials, a.uvs || b.uvs};
  // The two caches are built at once, so that the serial parts of their
  // builds overlap. When the operands' triangles may meet (their position
  // boxes overlap, a wider test than the clips' own), the clips will ask for
  // both caches' representative planes, whose builds are serial: each is
  // made right after its cache, beside the other cache's build, rather than
  // one by one in the clips.
  // A coplanar context exists only for overlapping boxes, so their test is
  // not made twice.
  const bool may_meet = context.has_value() || boxes_overlap(position_box(a), position_box(b));
  const auto build_cache = [&options, may_meet](const Mesh& mesh, OperandCache& cache) {
    cache = build_operand_cache(mesh, options.inside_test_mode);
    if (may_meet) get_representative_planes(cache);
  };
  OperandCache cache_a, cache_b;
  parallel_invoke([&] { build_cache(a, cache_a); }, [&] { build_cache(b, cache_b); });

  std::optional<std::vector<std::uint32_t>> a_map;
  if (kind.a_mapped) a_map = std::move(tables.a_map);
  const FragmentSource a_source = source_of(std::move(a_map), kind.a_flags);
  const FragmentSource b_source = source_of(std::move(tables.b_map), kind.b_flags);
  const ClipSide a_side{a, cache_b, a_source, kind.keep_inside_a};
  const ClipSide b_side{b, cache_a, b_source, kind.keep_inside_b};
  const ClipSide& first = kind.a_first ? a_side : b_side;
  const ClipSide& second = kind.a_first ? b_side : a_side;

  const bool skips = context.has_value();
  CoplanarResult coplanar;
  if (context) {
    coplanar = resolve_coplanar(first, second, *context);
    release_coplanar_context(context);
  }
  // The clips only read the caches and the sides, so both run at once;
  // their lists are joined in the fixed order all the same.
  std::vector<Fragment> first_clip, second_clip;
  parallel_invoke([&] { first_clip = clip_side(first, skips ? &coplanar.first_handled : nullptr); },
                  [&] { second_clip = clip_side(second, skips ? &coplanar.second_handled : nullptr); });
  std::vector<Fragment> fragments = std::move(coplanar.fragments);
  fragments = append_fragment_lists(std::move(fragments), std::move(first_clip));
  fragments = append_fragment_lists(std::move(fragments), std::move(second_clip));
  return assemble_boolean_result(std::move(tables.materials), std::move(fragments), lists);
}

}  // namespace

Mesh union_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options) {
  return pair_step(a, b, options, kUnion);
}

Mesh subtract_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options) {
  return pair_step(a, b, options, kSubtract);
}

Mesh intersect_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options) {
  return pair_step(a, b, options, kIntersect);
}

}  // namespace tessel
