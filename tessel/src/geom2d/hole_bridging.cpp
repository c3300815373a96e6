// Hole bridging, pass by pass: the first candidate bridge, in the order
// (remaining hole, outline vertex i, hole vertex j), that no edge of the
// working outline or of a remaining hole blocks is spliced in. Edges at the
// candidate's own ends are left out by index only, so an edge ending at a
// second copy of a bridge end still blocks.
#include "geom2d/hole_bridging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geom2d/planar_measures.h"

namespace tessel {
namespace {

constexpr double kParallelDeterminant = 1e-20;

// Whether the edge b -> o meets the candidate c -> f, both ends included.
bool edge_blocks(const Point2& c, const Point2& f, const Point2& b, const Point2& o) {
  if (std::max(b.x, o.x) < std::min(c.x, f.x) || std::max(c.x, f.x) < std::min(b.x, o.x) ||
      std::max(b.y, o.y) < std::min(c.y, f.y) || std::max(c.y, f.y) < std::min(b.y, o.y)) {
    return false;
  }
  const Point2 x = f - c;
  const Point2 e = o - b;
  const double d = cross(x, e);
  if (std::fabs(d) <= kParallelDeterminant) return false;
  const double u = cross(x, c - b) / d;
  const double s = cross(e, c - b) / d;
  return 0.0 <= u && u <= 1.0 && 0.0 <= s && s <= 1.0;
}

// Whether an edge of `loop` blocks the candidate, leaving out the two edges
// that have index `skip` as an end (no edge is left out when skip is none).
bool loop_blocks(const std::vector<Point2>& loop, std::size_t skip, const Point2& c, const Point2& f) {
  const std::size_t size = loop.size();
  for (std::size_t k = 1; k <= size; ++k) {
    const std::size_t from = k - 1;
    const std::size_t to = k % size;
    if (from == skip || to == skip) continue;
    if (edge_blocks(c, f, loop[from], loop[to])) return true;
  }
  return false;
}

constexpr std::size_t kNoSkip = SIZE_MAX;

struct Bridge {
  std::size_t hole;  // place in the remaining holes
  std::size_t i;     // outline vertex
  std::size_t j;     // hole vertex
};

std::optional<Bridge> find_bridge(const std::vector<Point2>& outline, const std::vector<std::vector<Point2>>& holes) {
  for (std::size_t h = 0; h < holes.size(); ++h) {
    const std::vector<Point2>& hole = holes[h];
    for (std::size_t i = 0; i < outline.size(); ++i) {
      for (std::size_t j = 0; j < hole.size(); ++j) {
        const Point2 c = outline[i];
        const Point2 f = hole[j];
        bool blocked = loop_blocks(outline, i, c, f);
        for (std::size_t other = 0; !blocked && other < holes.size(); ++other) {
          blocked = loop_blocks(holes[other], other == h ? j : kNoSkip, c, f);
        }
        if (!blocked) return Bridge{h, i, j};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Point2>> merge_holes_into_outline(std::span<const Point2> outer,
                                                            std::span<const std::vector<Point2>> holes) {
  std::vector<Point2> outline(outer.begin(), outer.end());
  std::vector<std::vector<Point2>> remaining(holes.begin(), holes.end());
  if (outline.size() >= 3 && polygon_area_2d(outline) < 0.0) std::reverse(outline.begin(), outline.end());
  for (std::vector<Point2>& hole : remaining) {
    if (hole.size() >= 3 && polygon_area_2d(hole) > 0.0) std::reverse(hole.begin(), hole.end());
  }

  while (!remaining.empty()) {
    if (outline.empty()) return std::nullopt;
    const std::optional<Bridge> bridge = find_bridge(outline, remaining);
    if (!bridge) return std::nullopt;

    const std::vector<Point2>& hole = remaining[bridge->hole];
    std::vector<Point2> joined;
    joined.reserve(outline.size() + hole.size() + 2);
    joined.insert(joined.end(), outline.begin(), outline.begin() + static_cast<std::ptrdiff_t>(bridge->i) + 1);
    joined.insert(joined.end(), hole.begin() + static_cast<std::ptrdiff_t>(bridge->j), hole.end());
    joined.insert(joined.end(), hole.begin(), hole.begin() + static_cast<std::ptrdiff_t>(bridge->j) + 1);
    joined.push_back(outline[bridge->i]);
    joined.insert(joined.end(), outline.begin() + static_cast<std::ptrdiff_t>(bridge->i) + 1, outline.end());
    outline = std::move(joined);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(bridge->hole));
  }
  return outline;
}

}  // namespace tessel
