// Closing open chains of a boundary list.
#include "polygon_arrangement/boundary_repair.h"

#include <deque>
#include <optional>

namespace tessel {

// Tracks leaving minus arriving edges per vertex and appends edges until every surplus arrival has
// a departure. repair_boundary builds the balance from the whole list, then repeatedly takes the
// first vertex with a negative balance and searches the undecided sub-edges for one with a
// positive balance. Each join updates the balance before the next search, which is what brings
// that loop to an end. Whatever remains after a failed search is paired by distance.
std::int64_t VertexBalance::balance_of(std::uint64_t vertex) const {
  const auto found = index_.find(vertex);
  return found == index_.end() ? 0 : entries_[found->second].second;
}

void add_balance(VertexBalance& balance, std::uint64_t vertex, std::int64_t amount) {
  // Entries are only appended, so stored indices stay valid and a vertex back at zero keeps its
  // place.
  auto [found, inserted] = balance.index_.try_emplace(vertex, balance.entries_.size());
  if (inserted) {
    balance.entries_.emplace_back(vertex, amount);
  } else {
    balance.entries_[found->second].second += amount;
  }
}

namespace {

std::optional<std::uint64_t> first_arrival_surplus(const VertexBalance& balance) {
  for (const auto& [vertex, amount] : balance.entries()) {
    if (amount < 0) return vertex;
  }
  return std::nullopt;
}

// How a vertex was reached in the breadth-first search: over which unresolved
// sub-edge, from which vertex.
struct Reached {
  std::uint64_t sub_edge;
  std::uint64_t parent;
};

// Joins vertex s, which has more arriving edges than leaving ones, to the
// nearest (in steps) vertex with more leaving edges along available unresolved
// sub-edges. False when no such vertex can be reached.
bool join_by_path(std::vector<DirectedEdge>& boundary, VertexBalance& balance, std::uint64_t s,
                  std::span<const SubEdge> unresolved, std::vector<bool>& available, std::uint64_t hash_seed) {
  std::unordered_map<std::uint64_t, Reached, SeededHash> reached(0, SeededHash{hash_seed});
  std::deque<std::uint64_t> queue{s};
  std::optional<std::uint64_t> target;
  while (!queue.empty() && !target) {
    const std::uint64_t v = queue.front();
    queue.pop_front();
    for (std::uint64_t i = 0; i < unresolved.size() && !target; ++i) {
      if (!available[i]) continue;
      const SubEdge& e = unresolved[i];
      if (e.low != v && e.high != v) continue;
      const std::uint64_t w = e.low == v ? e.high : e.low;
      // s is never put in reached, so it is excluded by name; the walk back relies on this to stop
      // at s.
      if (w == s || reached.contains(w)) continue;
      reached.emplace(w, Reached{i, v});
      if (balance.balance_of(w) > 0) {
        target = w;
      } else {
        queue.push_back(w);
      }
    }
  }
  if (!target) return false;

  for (std::uint64_t w = *target; w != s;) {
    const Reached step = reached.find(w)->second;
    // Walks from the target back to s, with edges pointing away from s: the path 4, 7, 9 appends
    // 7→9, then 4→7. Inner vertices gain one arrival and one departure, so only the two ends
    // change balance.
    boundary.push_back(DirectedEdge{step.parent, w});
    // A spent sub-edge must not carry a later path as well.
    available[step.sub_edge] = false;
    w = step.parent;
  }
  add_balance(balance, s, 1);
  add_balance(balance, *target, -1);
  return true;
}

}  // namespace

bool repair_boundary(std::vector<DirectedEdge>& boundary, std::span<const SubEdge> unresolved,
                     std::span<const Point2> points, double tolerance, std::uint64_t hash_seed) {
  VertexBalance balance(hash_seed);
  for (const DirectedEdge& e : boundary) {
    add_balance(balance, e.from, 1);
    add_balance(balance, e.to, -1);
  }

  std::vector<bool> available(unresolved.size(), true);
  for (std::optional<std::uint64_t> s = first_arrival_surplus(balance); s;
       s = first_arrival_surplus(balance)) {
    // One failed search ends this phase, and all remaining surplus goes to the pairing below.
    if (!join_by_path(boundary, balance, *s, unresolved, available, hash_seed)) break;
  }

  std::vector<std::uint64_t> arriving;
  std::vector<std::uint64_t> leaving;
  for (const auto& [vertex, amount] : balance.entries()) {
    // A vertex is listed once per missing edge, so a balance of -2 gets two partners.
    for (std::int64_t i = 0; i < -amount; ++i) arriving.push_back(vertex);
    for (std::int64_t i = 0; i < amount; ++i) leaving.push_back(vertex);
  }
  // Four tolerances, squared to match the squared distances below.
  const double limit = 16 * tolerance * tolerance;
  std::vector<bool> used(leaving.size(), false);
  for (const std::uint64_t n : arriving) {
    std::optional<std::uint64_t> best;
    double best_distance = 0;
    for (std::uint64_t j = 0; j < leaving.size(); ++j) {
      if (used[j]) continue;
      const Point2 d = points[leaving[j]] - points[n];
      const double distance = d.x * d.x + d.y * d.y;
      if (!(distance <= limit)) continue;
      // On equal distances the later candidate wins.
      if (!best || distance <= best_distance) {
        best = j;
        best_distance = distance;
      }
    }
    // Edges appended before this point stay in boundary on failure.
    if (!best) return false;
    boundary.push_back(DirectedEdge{n, leaving[*best]});
    used[*best] = true;
  }
  // Every edge adds +1 and -1, so the balances sum to zero, both lists are equally long, and no
  // leaving vertex is left over here.
  return true;
}

}  // namespace tessel
