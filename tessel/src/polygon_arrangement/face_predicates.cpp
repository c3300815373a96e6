// Op-code region tests.
#include "polygon_arrangement/face_predicates.h"

namespace tessel {

// Turns op codes into callable region tests over the membership flags of groups 0 and 1.
bool face_op_test(std::uint8_t op, std::span<const bool> flags) {
  switch (op) {
    case 0:
      return flags[0] || flags[1];
    case 1:
      return flags[0] && flags[1];
    default:
      return flags[0] && !flags[1];
  }
}

std::vector<RegionPredicate> make_face_predicates(std::span<const std::uint8_t> ops) {
  std::vector<RegionPredicate> predicates;
  predicates.reserve(ops.size());
  for (const std::uint8_t op : ops) {
    // Captures op by value, so the predicate stays valid after the loop and after ops is gone.
    predicates.emplace_back([op](std::span<const bool> flags) { return face_op_test(op, flags); });
  }
  return predicates;
}

}  // namespace tessel
