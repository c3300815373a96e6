// The mesh buffer writer. The size of the buffer is known once the material
// texts are written, so the output is reserved once and every array is
// appended in one pass without intermediate copies.
#include "wire/mesh_writer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "json/json_writer.h"
#include "wire/wire_bytes.h"

namespace tessel {
namespace {

// Turns a list of meshes into bytes in two passes. The first renders each mesh's materials to
// JSON, rejects a mesh the format cannot describe and adds up the record sizes; the second writes
// the header and the records, taking the kept texts by index. No output is built until every mesh
// has passed, so a failure leaves no partial buffer. The size sum and the second pass must agree
// on which arrays a record holds and how wide their elements are, and the appends must keep the
// order in which decode_mesh_buffer takes the arrays.
constexpr std::uint64_t kU32Limit = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaterialTextRoom = 128;
constexpr std::size_t kNormalsPerBlock = 256;

// One material that fails to write discards the whole table, including the elements already
// appended, so the result never ends in half an element. An empty list gives "[]" too.
std::string material_text(const std::vector<Json>& materials) {
  std::string text;
  text.reserve(kMaterialTextRoom);
  text += '[';
  for (std::size_t i = 0; i < materials.size(); ++i) {
    if (i != 0) text += ',';
    if (!write_json(materials[i], text)) return "[]";
  }
  text += ']';
  return text;
}

// The bits must match the reader's flag constants. Normals and texture coordinates without vertex
// materials give 2 | 4 = 6.
std::uint32_t flags_of(const Mesh& mesh) {
  return (mesh.vertex_materials ? 1u : 0u) | (mesh.normals ? 2u : 0u) | (mesh.uvs ? 4u : 0u);
}

Status check_describable(const Mesh& mesh, std::size_t index, const std::string& materials) {
  const std::string name = "encode_mesh_buffer: mesh " + std::to_string(index);
  if (mesh.positions.size() > kU32Limit) return fail(name + " has more positions than a mesh buffer can count");
  if (mesh.triangles.size() > kU32Limit) return fail(name + " has more triangles than a mesh buffer can count");
  if (materials.size() > kU32Limit) return fail(name + " has a material table longer than a mesh buffer can hold");
  // An absent list passes. A present one must match, because the record stores no length for it
  // and the reader derives one from the vertex count.
  const auto mismatched = [&](const auto& list) { return list && list->size() != mesh.positions.size(); };
  if (mismatched(mesh.vertex_materials)) return fail(name + " has a vertex material list not one per position");
  if (mismatched(mesh.normals)) return fail(name + " has a normal list not one per position");
  if (mismatched(mesh.uvs)) return fail(name + " has a texture coordinate list not one per position");
  return ok_status();
}

// Three positions, one triangle, the text "[]" and normals take 16 + 2 + 12 + 72 + 36 = 138 bytes.
std::uint64_t record_size(const Mesh& mesh, const std::string& materials) {
  const std::uint64_t v = mesh.positions.size();
  std::uint64_t size = 16 + materials.size() + sizeof(TriangleIndices) * mesh.triangles.size() + sizeof(Point3) * v;
  if (mesh.vertex_materials) size += sizeof(std::uint32_t) * v;
  if (mesh.normals) size += 3 * sizeof(float) * v;
  if (mesh.uvs) size += sizeof(Uv) * v;
  return size;
}

template <typename T>
void append_array(std::vector<std::uint8_t>& out, const std::vector<T>& values) {
  append_bytes(out, values.data(), values.size() * sizeof(T));
}

// Normals are narrowed through a block that stays in the first-level cache.
void append_normals(std::vector<std::uint8_t>& out, const std::vector<Point3>& normals) {
  std::array<float, 3 * kNormalsPerBlock> block;
  for (std::size_t first = 0; first < normals.size(); first += kNormalsPerBlock) {
    // The last block may be partial: 600 normals go out as 256, 256 and 88.
    const std::size_t n = std::min(kNormalsPerBlock, normals.size() - first);
    for (std::size_t i = 0; i < n; ++i) {
      const Point3& normal = normals[first + i];
      block[3 * i] = static_cast<float>(normal.x);
      block[3 * i + 1] = static_cast<float>(normal.y);
      block[3 * i + 2] = static_cast<float>(normal.z);
    }
    append_bytes(out, block.data(), 3 * n * sizeof(float));
  }
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_mesh_buffer(std::span<const Mesh> meshes) {
  if (meshes.size() > kU32Limit) return fail("encode_mesh_buffer: more meshes than a mesh buffer can count");
  std::vector<std::string> texts;
  texts.reserve(meshes.size());
  // Magic, version and mesh count take 4 bytes each.
  std::uint64_t total = 12;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    texts.push_back(material_text(meshes[i].materials));
    if (auto described = check_describable(meshes[i], i, texts.back()); !described) return std::move(described).take_error();
    total += record_size(meshes[i], texts.back());
  }
  // The sum is kept in 64 bits, so where size_t has 32 this test still sees a total too large for
  // it, and the cast in reserve loses nothing.
  if (total > std::numeric_limits<std::size_t>::max()) return fail("encode_mesh_buffer: the buffer exceeds the address space");

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(total));
  out.insert(out.end(), {'M', 'M', 'S', 'H'});
  append_u32(out, kWireVersion);
  append_u32(out, static_cast<std::uint32_t>(meshes.size()));
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const Mesh& mesh = meshes[i];
    append_u32(out, flags_of(mesh));
    // The counts narrow without loss, since check_describable has held each to the u32 range.
    append_u32(out, static_cast<std::uint32_t>(mesh.positions.size()));
    append_u32(out, static_cast<std::uint32_t>(mesh.triangles.size()));
    append_u32(out, static_cast<std::uint32_t>(texts[i].size()));
    append_bytes(out, texts[i].data(), texts[i].size());
    append_array(out, mesh.triangles);
    append_array(out, mesh.positions);
    if (mesh.vertex_materials) append_array(out, *mesh.vertex_materials);
    if (mesh.normals) append_normals(out, *mesh.normals);
    if (mesh.uvs) append_array(out, *mesh.uvs);
  }
  return out;
}

}  // namespace tessel
