// Region tests of a segment arrangement, and the op-code kind of them: union,
// intersection and difference of two groups.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tessel {

// Takes the membership flags of a point, one per group in group order (flag g
// is true when the point lies inside group g), and answers whether the point
// belongs to the region. Any callable over a flag list will do.
using RegionPredicate = std::function<bool(std::span<const bool> flags)>;

// Op codes: 0 union (inside group 0 or group 1), 1 intersection (inside both),
// 2 and every other value difference (inside group 0 and not inside group 1).
// Reads flags 0 and 1 only; `flags` must hold at least two.
bool face_op_test(std::uint8_t op, std::span<const bool> flags);

// One op-code predicate per byte of `ops`, in byte order.
std::vector<RegionPredicate> make_face_predicates(std::span<const std::uint8_t> ops);

}  // namespace tessel
