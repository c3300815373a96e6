// Material equality, placeholders and the merge of two material tables.
// Tables are short, so the merge searches linearly.
#include "boolean/materials.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tessel {
namespace {

// The pointer refers into the given value, so it holds only while that value lives unchanged. Null
// covers a non-object, a missing "m" and an "m" that is not a string, so callers treat all three
// as having no id.
const std::string* material_id(const Json& material) {
  if (!material.is_object()) return nullptr;
  const auto it = material.find("m");
  if (it == material.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

bool is_placeholder(const Json& material) {
  const std::string* id = material_id(material);
  return id && *id == "none";
}

Json default_material() { return Json{{"m", "paper_white"}}; }

bool is_integer(const Json& v) { return v.is_number_integer(); }

// The JSON library stores integers as signed or unsigned, so the same 5 can arrive in either form.
// In the mixed case the sign is tested before the cast; otherwise -1 would wrap to 2^64-1 and
// equal that unsigned value.
bool integers_equal(const Json& x, const Json& y) {
  const bool x_unsigned = x.is_number_unsigned(), y_unsigned = y.is_number_unsigned();
  if (x_unsigned == y_unsigned) {
    return x_unsigned ? x.get<std::uint64_t>() == y.get<std::uint64_t>() : x.get<std::int64_t>() == y.get<std::int64_t>();
  }
  const Json& s = x_unsigned ? y : x;
  const Json& u = x_unsigned ? x : y;
  const std::int64_t signed_value = s.get<std::int64_t>();
  return signed_value >= 0 && static_cast<std::uint64_t>(signed_value) == u.get<std::uint64_t>();
}

std::size_t members_without_id(const Json& object) {
  return object.size() - (object.contains("m") ? 1 : 0);
}

}  // namespace

bool json_equal(const Json& x, const Json& y) {
  // Integers are settled before the type comparison below, which would tell a signed 5 from an
  // unsigned 5.
  if (is_integer(x) || is_integer(y)) return is_integer(x) && is_integer(y) && integers_equal(x, y);
  if (x.is_number_float() || y.is_number_float()) {
    return x.is_number_float() && y.is_number_float() && x.get<double>() == y.get<double>();
  }
  if (x.type() != y.type()) return false;
  if (x.is_array()) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!json_equal(x[i], y[i])) return false;
    }
    return true;
  }
  if (x.is_object()) {
    // Keys are unique within an object, so equal sizes and finding each key of x in y prove that y
    // has no extra member.
    if (x.size() != y.size()) return false;
    for (auto it = x.begin(); it != x.end(); ++it) {
      const auto other = y.find(it.key());
      if (other == y.end() || !json_equal(*it, *other)) return false;
    }
    return true;
  }
  return x == y;
}

bool same_material(const Json& x, const Json& y) {
  const std::string* x_id = material_id(x);
  const std::string* y_id = material_id(y);
  if (x_id && y_id && *x_id != *y_id) return false;
  // A lone "none" is refused, but any other lone id passes: {"m": "steel", "c": 1} matches {"c":
  // 1}. The relation is therefore not transitive, as {"c": 1} also matches {"m": "glass", "c": 1},
  // while the two ids differ.
  if ((x_id && !y_id && *x_id == "none") || (y_id && !x_id && *y_id == "none")) return false;
  if (!x.is_object() || !y.is_object()) return json_equal(x, y);
  if (members_without_id(x) != members_without_id(y)) return false;
  for (auto it = x.begin(); it != x.end(); ++it) {
    if (it.key() == "m") continue;
    const auto other = y.find(it.key());
    if (other == y.end() || !json_equal(*it, *other)) return false;
  }
  return true;
}

Json representative_material(const Mesh& mesh) {
  std::vector<std::uint32_t> used;
  if (mesh.vertex_materials) {
    used = *mesh.vertex_materials;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
  } else {
    // Without per-vertex indices the whole mesh counts as using material 0.
    used.push_back(0);
  }
  std::vector<const Json*> collected;
  for (const std::uint32_t index : used) {
    // Indices past the table are passed over here, since the operand check does not test material
    // indices.
    if (index >= mesh.materials.size()) continue;
    const Json& material = mesh.materials[index];
    if (is_placeholder(material)) continue;
    if (std::any_of(collected.begin(), collected.end(), [&](const Json* c) { return same_material(*c, material); })) {
      continue;
    }
    collected.push_back(&material);
  }
  // No usable material, or two that differ, both give the default, so the choice never depends on
  // which one was met first.
  return collected.size() == 1 ? *collected.front() : default_material();
}

std::vector<Json> resolve_none_materials(const std::vector<Json>& materials, const Mesh& other) {
  std::vector<Json> resolved;
  resolved.reserve(materials.size());
  for (const Json& material : materials) {
    resolved.push_back(is_placeholder(material) ? representative_material(other) : material);
  }
  return resolved;
}

// Both calls resolve against the operands' original tables. With no vertex materials, A [steel,
// none] and B [glass, steel] give the table [steel, glass] and b_map [1, 0]. If each holds only
// "none", both sides become the default and share entry 0.
MaterialTables merge_material_tables(const Mesh& a, const Mesh& b) {
  MaterialTables tables;
  tables.materials = resolve_none_materials(a.materials, b);
  tables.a_map.resize(a.materials.size());
  for (std::size_t i = 0; i < tables.a_map.size(); ++i) tables.a_map[i] = static_cast<std::uint32_t>(i);
  for (Json& material : resolve_none_materials(b.materials, a)) {
    std::optional<std::uint32_t> found;
    // The search also covers entries just appended from B, so repeats within B share one index.
    // The first match wins, which matters because same_material is not transitive. Repeats within
    // A stay, keeping a_map the identity.
    for (std::size_t k = 0; k < tables.materials.size() && !found; ++k) {
      if (same_material(tables.materials[k], material)) found = static_cast<std::uint32_t>(k);
    }
    if (!found) {
      found = static_cast<std::uint32_t>(tables.materials.size());
      tables.materials.push_back(std::move(material));
    }
    tables.b_map.push_back(*found);
  }
  return tables;
}

}  // namespace tessel
