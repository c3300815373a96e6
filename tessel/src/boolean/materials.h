// The material table of one boolean pair step: A's materials, then each of
// B's that is not the same material as an entry already there, with the maps
// of both operands' material indices into it. A material is a JSON value,
// normally an object whose member "m" (a string) is its material id; the id
// "none" marks a placeholder that stands for whatever the other operand is
// made of and is replaced by that operand's representative material.
#pragma once

#include <cstdint>
#include <vector>

#include "tessel/mesh.h"

namespace tessel {

struct MaterialTables {
  std::vector<Json> materials;
  std::vector<std::uint32_t> a_map;  // always the identity
  std::vector<std::uint32_t> b_map;
};

// Equal ids (when both have one), no lone "none", and equal members apart
// from "m" in any order; values that are not both objects compare as whole
// JSON values. Symmetric.
bool same_material(const Json& x, const Json& y);

// Plain JSON equality in which an integer never equals a floating-point
// number and object members may come in any order.
bool json_equal(const Json& x, const Json& y);

// The one material the mesh's used materials agree on, or the default
// material {"m": "paper_white"}.
Json representative_material(const Mesh& mesh);

// A copy of the list with every placeholder replaced by the other operand's
// representative material.
std::vector<Json> resolve_none_materials(const std::vector<Json>& materials, const Mesh& other);

MaterialTables merge_material_tables(const Mesh& a, const Mesh& b);

}  // namespace tessel
