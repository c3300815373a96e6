// Cluster matching by a disjoint-set forest over the triangles of both
// meshes, and the extension of matched clusters by a plane index.
#include "coplanar_clustering/cluster_matching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "coplanar_clustering/plane_cell_index.h"
#include "parallel.h"
#include "predicates/vector.h"

namespace tessel {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Records per task of the pass that finds the records that pair.
constexpr std::size_t kRecordsPerTask = 4096;
// The widening's reach per unit of a record's own longest edge.
constexpr double kWidenPerEdge = 8e-5;

std::uint32_t find_root(std::vector<std::uint32_t>& parent, std::uint32_t x) {
  std::uint32_t root = x;
  while (parent[root] != root) root = parent[root];
  while (parent[x] != root) {
    const std::uint32_t next = parent[x];
    parent[x] = root;
    x = next;
  }
  return root;
}

bool corners_within(const ClusterTriangle& t, Point3 normal, double offset, double tolerance) {
  for (const Point3& c : t.corners) {
    if (!(std::fabs(dot(normal, c) + offset) <= tolerance)) return false;
  }
  return true;
}

// The pairing test of two plane records: normals within the angle, one way
// round or the other, and each one's corners within the plane tolerance of
// the other's plane.
bool records_pair(const ClusterTriangle& s, const ClusterTriangle& r, const ClusterTolerances& tol) {
  return std::fabs(dot(s.normal, r.normal)) >= tol.cos_angle &&
         corners_within(s, r.normal, r.offset, tol.plane_tolerance) &&
         corners_within(r, s.normal, s.offset, tol.plane_tolerance);
}

std::vector<const ClusterTriangle*> sequence_of(const std::vector<PlanarCluster>& clusters) {
  std::vector<const ClusterTriangle*> sequence;
  for (const PlanarCluster& c : clusters) {
    for (const ClusterTriangle& m : c.members) sequence.push_back(&m);
  }
  return sequence;
}

std::size_t triangle_span(const std::vector<const ClusterTriangle*>& sequence) {
  std::size_t n = 0;
  for (const ClusterTriangle* t : sequence) n = std::max<std::size_t>(n, std::size_t{t->triangle} + 1);
  return n;
}

// Records of the second sequence stored under one cell key. A group of more
// than one record, or a paired one, holds records that all paired and lie
// in one set.
struct CellGroup {
  std::vector<std::size_t> members;  // positions in the second sequence
  bool paired = false;
};

struct MatchGroup {
  bool has_plane = false;
  Point3 normal;
  double offset = 0;
  std::vector<std::uint32_t> first_triangles;
  std::vector<std::uint32_t> second_triangles;
  std::uint64_t plane_weight = 0;
  std::vector<const ClusterTriangle*> paired[2];  // the paired records of each side
};

// Bit 1 when the record's corners turn along the normal, bit 2 against it.
std::uint8_t facing_bit(const ClusterTriangle& t, Point3 normal) {
  const Point3 n = cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]);
  return dot(n, normal) >= 0 ? 1 : 2;
}

// The facings of one side's paired records on the group's plane. The
// widening takes a record of that side only when it faces one of these
// ways, and only within its own size's share of the reach (kWidenPerEdge of
// its longest edge, at most the reach the mesh's longest edge gives): a face
// near the plane that faces the other way, or lies farther off than its own
// rounding could put it, is the far side of a thin part (a 1 mm gate sill
// standing on the plane of a 20 m floor's face), not a face on the plane.
// Taken in, it would lay the part's two sides on one plane, which the
// pre-pass does not snap, and the resolution would drop the part's face on
// the plane, leaving a hole.
std::uint8_t paired_facings(const MatchGroup& g, std::size_t side) {
  std::uint8_t facings = 0;
  for (const ClusterTriangle* t : g.paired[side]) facings |= facing_bit(*t, g.normal);
  return facings;
}

// The farthest distance, per facing (index facing_bit), of one side's
// paired corners from the mean height of the other side's paired corners
// over the group's plane.
std::array<double, 3> facing_gaps(const MatchGroup& g, std::size_t side) {
  double sum = 0;
  std::size_t count = 0;
  for (const ClusterTriangle* t : g.paired[1 - side]) {
    for (const Point3& c : t->corners) {
      sum += dot(g.normal, c) + g.offset;
      ++count;
    }
  }
  const double other = count > 0 ? sum / static_cast<double>(count) : 0;
  std::array<double, 3> gaps{0, 0, 0};
  for (const ClusterTriangle* t : g.paired[side]) {
    const std::uint8_t bit = facing_bit(*t, g.normal);
    for (const Point3& c : t->corners) gaps[bit] = nan_max(gaps[bit], std::fabs(dot(g.normal, c) + g.offset - other));
  }
  return gaps;
}

// A side whose paired records face both ways on the group's plane, one way
// clearly farther from the other side than the other way (beyond a
// sixteenth of the plane tolerance and twice the nearer), is a solid
// thinner than the tolerance there: a slab whose two faces both paired with
// one face of the other operand, which the snap would flatten. Only its
// nearer faces stay paired; the farther ones are left to the clips. True
// when records were dropped.
bool keep_nearer_facing(MatchGroup& g, std::size_t side, double plane_tolerance) {
  if (paired_facings(g, side) != 3) return false;
  const std::array<double, 3> gaps = facing_gaps(g, side);
  const std::uint8_t far = gaps[1] > gaps[2] ? 1 : 2;
  const double near_gap = gaps[3 - far], far_gap = gaps[far];
  if (!(far_gap > plane_tolerance / 16 && far_gap > 2 * near_gap)) return false;
  std::vector<std::uint32_t>& triangles = side == 0 ? g.first_triangles : g.second_triangles;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < g.paired[side].size(); ++k) {
    if (facing_bit(*g.paired[side][k], g.normal) == far) continue;
    g.paired[side][kept] = g.paired[side][k];
    triangles[kept] = triangles[k];
    ++kept;
  }
  g.paired[side].resize(kept);
  triangles.resize(kept);
  return true;
}

// The positions of a sequence's records filed by the cells of their
// normals, for the widening, which can only take a record whose normal lies
// within chord of the group's plane normal, one way round or the other. The
// cells are over twice that wide, so every such record lies in the cell of
// the plane normal (or of its negation) or in a cell next to it.
class NormalCells {
 public:
  NormalCells(const std::vector<const ClusterTriangle*>& sequence, double chord) : cell_(2 * chord + 1e-9) {
    for (std::size_t i = 0; i < sequence.size(); ++i) cells_[key_of(sequence[i]->normal, 0, 0, 0)].push_back(i);
  }

  // The positions of the records near the normal, ascending, each once.
  void near(Point3 normal, std::vector<std::size_t>& out) {
    out.clear();
    for (const Point3 n : {normal, normal * -1.0}) {
      for (const std::int64_t dx : {-1, 0, 1}) {
        for (const std::int64_t dy : {-1, 0, 1}) {
          for (const std::int64_t dz : {-1, 0, 1}) {
            if (const std::vector<std::size_t>* found = cells_.find(key_of(n, dx, dy, dz))) {
              out.insert(out.end(), found->begin(), found->end());
            }
          }
        }
      }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  PlaneCellKey key_of(Point3 n, std::int64_t dx, std::int64_t dy, std::int64_t dz) const {
    return {{cell_of(n.x, cell_) + dx, cell_of(n.y, cell_) + dy, cell_of(n.z, cell_) + dz, 0}};
  }

  double cell_;
  PlaneCellTable<std::vector<std::size_t>> cells_;
};

}  // namespace

std::vector<MatchedCluster> cluster_coplanar(const std::vector<PlanarCluster>& first,
                                             const std::vector<PlanarCluster>& second,
                                             const ClusteringOptions& options) {
  const std::vector<const ClusterTriangle*> seq1 = sequence_of(first);
  const std::vector<const ClusterTriangle*> seq2 = sequence_of(second);
  if (seq1.empty() || seq2.empty()) return {};
  double l = 0, r = 0;
  for (const auto* list : {&first, &second}) {
    for (const PlanarCluster& c : *list) {
      l = nan_max(l, c.longest_edge);
      r = nan_max(r, length(c.anchor));
    }
  }
  const ClusterTolerances tol = cluster_tolerances(options, l, r);
  const double widen_cos = std::cos(4 * tol.angle);
  const double widen_tolerance = 4 * tol.plane_tolerance;

  std::vector<KeyedRecord> keyed2(seq2.size());
  for (std::size_t i = 0; i < seq2.size(); ++i) {
    keyed2[i] = {plane_cell_key(seq2[i]->normal, seq2[i]->offset, tol), static_cast<std::uint32_t>(i)};
  }
  // A record of the first sequence that pairs with no candidate changes
  // nothing below, so every record's tests are first made on the pool, and
  // the sweep visits only the records that pair; without any, no plane is
  // shared.
  std::vector<std::uint8_t> pairs_some(seq1.size(), 0);
  {
    const PlaneCellIndex index2(keyed2);
    parallel_for_runs(seq1.size(), kRecordsPerTask, [&](std::size_t i) {
      CandidateKeys record_keys;
      fill_candidate_keys(seq1[i]->normal, seq1[i]->offset, tol, record_keys);
      for (const PlaneCellKey& key : record_keys) {
        for (const std::uint32_t position : index2.records_of(key)) {
          if (records_pair(*seq1[i], *seq2[position], tol)) {
            pairs_some[i] = 1;
            return;
          }
        }
      }
    });
  }
  if (std::find(pairs_some.begin(), pairs_some.end(), std::uint8_t{1}) == pairs_some.end()) return {};

  PlaneCellTable<std::vector<CellGroup>> candidate_table;
  for (std::size_t i = 0; i < seq2.size(); ++i) candidate_table[keyed2[i].key].push_back({{i}, false});

  const std::size_t span1 = triangle_span(seq1), span2 = triangle_span(seq2);
  const std::size_t nodes = 2 * std::max(span1, span2);
  std::vector<std::uint32_t> parent(nodes, kNone);
  std::vector<std::uint32_t> cluster_of(span1, kNone);
  std::vector<std::uint64_t> matched_count(first.size(), 0);
  const auto touch = [&parent](std::uint32_t node) {
    if (parent[node] == kNone) parent[node] = node;
  };

  // A test of s against r can change nothing once both have paired and lie
  // in one set, so such tests are left out; whole groups of one cell whose
  // records all paired into one set are passed over at once. The sets and
  // the paired flags come out as if every candidate pair had been tested.
  const auto node_paired = [&parent](std::uint32_t node) { return parent[node] != kNone; };
  std::unordered_map<std::uint32_t, std::size_t> merged_at;
  CandidateKeys keys;
  std::size_t position1 = 0;
  for (std::size_t c = 0; c < first.size(); ++c) {
    for (const ClusterTriangle& s : first[c].members) {
      cluster_of[s.triangle] = static_cast<std::uint32_t>(c);
      if (!pairs_some[position1++]) continue;
      const std::uint32_t a = 2 * s.triangle;
      bool paired = false;
      const auto joined = [&](const CellGroup& g) {
        return paired && g.paired &&
               find_root(parent, 2 * seq2[g.members.front()]->triangle + 1) == find_root(parent, a);
      };
      fill_candidate_keys(s.normal, s.offset, tol, keys);
      for (const PlaneCellKey& key : keys) {
        std::vector<CellGroup>* found = candidate_table.find(key);
        if (!found) continue;
        std::vector<CellGroup>& groups = *found;
        for (CellGroup& g : groups) {
          if (joined(g)) continue;
          bool all_paired = true;
          for (const std::size_t position : g.members) {
            if (joined(g)) break;
            const ClusterTriangle& r2 = *seq2[position];
            const std::uint32_t b = 2 * r2.triangle + 1;
            if (records_pair(s, r2, tol)) {
              paired = true;
              touch(a);
              touch(b);
              const std::uint32_t root_a = find_root(parent, a);
              const std::uint32_t root_b = find_root(parent, b);
              if (root_a != root_b) parent[root_a] = root_b;
            }
            all_paired = all_paired && node_paired(b);
          }
          g.paired = g.paired || all_paired;
        }
        // Paired groups of one set become one group, the first one's place
        // kept; with fewer than two paired groups nothing merges.
        if (std::count_if(groups.begin(), groups.end(), [](const CellGroup& g) { return g.paired; }) < 2) continue;
        merged_at.clear();
        std::vector<CellGroup> kept;
        kept.reserve(groups.size());
        for (CellGroup& g : groups) {
          if (g.paired) {
            const std::uint32_t root = find_root(parent, 2 * seq2[g.members.front()]->triangle + 1);
            const auto [at, fresh] = merged_at.try_emplace(root, kept.size());
            if (!fresh) {
              std::vector<std::size_t>& into = kept[at->second].members;
              into.insert(into.end(), g.members.begin(), g.members.end());
              continue;
            }
          }
          kept.push_back(std::move(g));
        }
        groups = std::move(kept);
      }
      if (paired) ++matched_count[c];
    }
  }

  std::vector<std::uint32_t> group_of_root(nodes, kNone);
  std::vector<MatchGroup> groups;
  for (const ClusterTriangle* s : seq1) {
    const std::uint32_t node = 2 * s->triangle;
    if (parent[node] == kNone) continue;
    const std::uint32_t root = find_root(parent, node);
    if (group_of_root[root] == kNone) {
      group_of_root[root] = static_cast<std::uint32_t>(groups.size());
      groups.emplace_back();
    }
    MatchGroup& g = groups[group_of_root[root]];
    g.first_triangles.push_back(s->triangle);
    g.paired[0].push_back(s);
    const std::uint32_t c = cluster_of[s->triangle];
    if (!g.has_plane || matched_count[c] > g.plane_weight) {
      g.has_plane = true;
      g.normal = first[c].normal;
      g.offset = first[c].offset;
      g.plane_weight = matched_count[c];
    }
  }
  for (const ClusterTriangle* r2 : seq2) {
    const std::uint32_t node = 2 * r2->triangle + 1;
    if (parent[node] == kNone) continue;
    MatchGroup& g = groups[group_of_root[find_root(parent, node)]];
    g.second_triangles.push_back(r2->triangle);
    g.paired[1].push_back(r2);
  }

  for (MatchGroup& g : groups) {
    // The plane is the first side's, taken anew from the records that stay
    // when that side lost some.
    if (keep_nearer_facing(g, 0, tol.plane_tolerance)) {
      g.has_plane = false;
      for (const ClusterTriangle* t : g.paired[0]) {
        const std::uint32_t c = cluster_of[t->triangle];
        if (!g.has_plane || matched_count[c] > g.plane_weight) {
          g.has_plane = true;
          g.normal = first[c].normal;
          g.offset = first[c].offset;
          g.plane_weight = matched_count[c];
        }
      }
    }
    keep_nearer_facing(g, 1, tol.plane_tolerance);
  }

  std::vector<std::uint8_t> used_first(span1, 0), used_second(span2, 0);
  for (const MatchGroup& g : groups) {
    for (const std::uint32_t t : g.first_triangles) used_first[t] = 1;
    for (const std::uint32_t t : g.second_triangles) used_second[t] = 1;
  }
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&groups](std::size_t x, std::size_t y) {
    return groups[x].first_triangles.size() + groups[x].second_triangles.size() >
           groups[y].first_triangles.size() + groups[y].second_triangles.size();
  });

  std::vector<MatchedCluster> result;
  const auto take = [&](const ClusterTriangle& t, std::vector<std::uint8_t>& used, const MatchGroup& g,
                        std::uint8_t facings, std::vector<std::uint32_t>& out) {
    if (used[t.triangle]) return;
    if (!(std::fabs(dot(t.normal, g.normal)) >= widen_cos)) return;
    const double reach = std::min(widen_tolerance, std::max(kWidenPerEdge * t.longest_edge, 1e-15));
    if (!corners_within(t, g.normal, g.offset, reach)) return;
    if (!(facing_bit(t, g.normal) & facings)) return;
    used[t.triangle] = 1;
    out.push_back(t.triangle);
  };
  // Unit normals with |cos| >= widen_cos lie within this chord of each other
  // (one of them negated). For a narrow angle the widening visits only the
  // records filed near the plane normal, in sequence order, which takes the
  // same records as visiting every record.
  const double widen_chord = 2 * std::sin(2 * tol.angle);
  const bool filed = !groups.empty() && widen_chord > 0 && widen_chord < 0.25;
  std::optional<NormalCells> cells1, cells2;
  if (filed) {
    cells1.emplace(seq1, widen_chord);
    cells2.emplace(seq2, widen_chord);
  }
  std::vector<std::size_t> near;
  const auto widen = [&](const std::vector<const ClusterTriangle*>& sequence, std::optional<NormalCells>& cells,
                         std::vector<std::uint8_t>& used, const MatchGroup& g, std::size_t side,
                         std::vector<std::uint32_t>& out) {
    const std::uint8_t facings = paired_facings(g, side);
    if (!cells) {
      for (const ClusterTriangle* t : sequence) take(*t, used, g, facings, out);
      return;
    }
    cells->near(g.normal, near);
    for (const std::size_t position : near) take(*sequence[position], used, g, facings, out);
  };
  for (const std::size_t index : order) {
    MatchGroup& g = groups[index];
    if (!g.has_plane) continue;
    widen(seq1, cells1, used_first, g, 0, g.first_triangles);
    widen(seq2, cells2, used_second, g, 1, g.second_triangles);
    result.push_back({g.first_triangles, g.second_triangles, g.normal, g.offset});
  }
  return result;
}

bool records_may_pair(const PlaneRecords& first, const PlaneRecords& second) {
  const std::vector<std::optional<ClusterTriangle>>& planes1 = first.planes;
  const std::vector<std::optional<ClusterTriangle>>& planes2 = second.planes;
  const auto present = [](const std::optional<ClusterTriangle>& plane) { return plane.has_value(); };
  if (std::none_of(planes1.begin(), planes1.end(), present) || std::none_of(planes2.begin(), planes2.end(), present)) {
    return false;
  }
  const auto longest = [](const std::vector<std::optional<ClusterTriangle>>& planes) {
    return parallel_largest(planes.size(), [&planes](std::size_t t) { return planes[t] ? planes[t]->longest_edge : 0; });
  };
  const auto farthest = [](const std::vector<std::optional<ClusterTriangle>>& planes) {
    return parallel_largest(planes.size(), [&planes](std::size_t t) {
      if (!planes[t]) return 0.0;
      const std::array<Point3, 3>& c = planes[t]->corners;
      return nan_max(length(c[0]), nan_max(length(c[1]), length(c[2])));
    });
  };
  const double l = std::max(longest(planes1), longest(planes2));
  const double r = std::max(farthest(planes1), farthest(planes2));
  // The pairing test of cluster_coplanar: its angle and plane tolerance
  // depend on the longest edge only, the largest over all records.
  const ClusterTolerances tol = cluster_tolerances(ClusteringOptions{}, l, r);
  // Cells that every passing pair shares or that neighbour: the canonical
  // normals of a pair lie within the chord of each other (one of them
  // negated, which the negated candidate keys cover), and their offsets
  // within the plane tolerance plus the chord times the distance of a corner
  // from the origin. The margins are widened beyond rounding.
  ClusterTolerances search = tol;
  search.chord = 1.01 * tol.chord + 1e-9;
  search.normal_cell = 8 * search.chord;
  search.offset_margin = 1.01 * (tol.plane_tolerance + search.chord * r) + 1e-12 * r;
  search.offset_cell = 8 * search.offset_margin;
  if (!std::isfinite(search.offset_cell) || !(search.offset_margin > 0)) return true;

  // The second's records filed in buckets by a hash of their cell keys, at
  // most one record per bucket on average. Keys that share a bucket only
  // add candidates, and each candidate is put to the pairing test itself.
  std::size_t buckets = 64;
  while (buckets < planes2.size()) buckets *= 2;
  const auto bucket_of = [&search, buckets](Point3 normal, double offset) {
    return static_cast<std::uint32_t>(PlaneCellKeyHash{}(plane_cell_key(normal, offset, search)) & (buckets - 1));
  };
  const auto bucket_of_key = [buckets](const PlaneCellKey& key) {
    return static_cast<std::uint32_t>(PlaneCellKeyHash{}(key) & (buckets - 1));
  };
  std::vector<std::uint32_t> bucket(planes2.size(), kNone);
  parallel_for_runs(planes2.size(), kRecordsPerTask, [&](std::size_t t) {
    if (planes2[t]) bucket[t] = bucket_of(planes2[t]->normal, planes2[t]->offset);
  });
  std::vector<std::uint32_t> begins(buckets + 1, 0);
  for (const std::uint32_t b : bucket) {
    if (b != kNone) ++begins[b + 1];
  }
  for (std::size_t b = 0; b < buckets; ++b) begins[b + 1] += begins[b];
  std::vector<std::uint32_t> filed(begins.back());
  {
    std::vector<std::uint32_t> next(begins.begin(), begins.end() - 1);
    for (std::uint32_t t = 0; t < bucket.size(); ++t) {
      if (bucket[t] != kNone) filed[next[bucket[t]]++] = t;
    }
  }
  std::vector<std::uint8_t> pairs(planes1.size(), 0);
  parallel_for_runs(planes1.size(), kRecordsPerTask, [&](std::size_t t) {
    if (!planes1[t]) return;
    CandidateKeys keys;
    fill_candidate_keys(planes1[t]->normal, planes1[t]->offset, search, keys);
    for (const PlaneCellKey& key : keys) {
      const std::uint32_t b = bucket_of_key(key);
      for (std::uint32_t i = begins[b]; i < begins[b + 1]; ++i) {
        if (records_pair(*planes1[t], *planes2[filed[i]], tol)) {
          pairs[t] = 1;
          return;
        }
      }
    }
  });
  return std::find(pairs.begin(), pairs.end(), std::uint8_t{1}) != pairs.end();
}

void extend_matched_clusters(const Mesh& mesh, const Aabb& box, std::vector<MatchedCluster>& matched, std::uint8_t side,
                             const ClusteringOptions& options) {
  if (matched.empty()) return;
  const ClusterTolerances tol = mesh_cluster_tolerances(mesh, options);
  const double g = tol.plane_tolerance;
  Aabb grown = box;
  grown.min = grown.min - Point3{g, g, g};
  grown.max = grown.max + Point3{g, g, g};
  PlaneCellTable<std::vector<std::size_t>> plane_index;
  for (std::size_t i = 0; i < matched.size(); ++i) {
    plane_index[plane_cell_key(matched[i].normal, matched[i].offset, tol)].push_back(i);
  }
  CandidateKeys keys;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const TriangleIndices& v = mesh.triangles[t];
    const std::array<Point3, 3> p{mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]};
    if (triangle_meets_box(p, grown)) continue;
    const std::optional<ClusterTriangle> ct = make_cluster_triangle(p[0], p[1], p[2]);
    if (!ct) continue;
    bool accepted = false;
    fill_candidate_keys(ct->normal, ct->offset, tol, keys);
    for (const PlaneCellKey& key : keys) {
      const std::vector<std::size_t>* found = plane_index.find(key);
      if (!found) continue;
      for (const std::size_t m : *found) {
        MatchedCluster& cluster = matched[m];
        if (!(std::fabs(dot(cluster.normal, ct->normal)) >= tol.cos_angle)) continue;
        if (!corners_within(*ct, cluster.normal, cluster.offset, tol.plane_tolerance)) continue;
        (side == 0 ? cluster.first_triangles : cluster.second_triangles).push_back(static_cast<std::uint32_t>(t));
        accepted = true;
        break;
      }
      if (accepted) break;
    }
  }
}

}  // namespace tessel
