// The mesh buffer reader. Offsets are u64 whatever the width of size_t (it
// is 32 bits in WebAssembly), so no sum of u32 lengths can wrap around.
#include "wire/mesh_reader.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "json/json_reader.h"
#include "wire/array_readers.h"
#include "wire/wire_bytes.h"

namespace tessel {
namespace {

constexpr std::uint32_t kVertexMaterialsFlag = 1;
constexpr std::uint32_t kNormalsFlag = 2;
constexpr std::uint32_t kUvsFlag = 4;
constexpr std::uint64_t kRecordHeaderSize = 16;

// Walks the buffer array by array; each array is checked against the end of
// the input before anything is reserved for it.
class RecordCursor {
 public:
  explicit RecordCursor(std::span<const std::uint8_t> bytes, std::uint64_t at) : bytes_(bytes), at_(at) {}

  // The next length bytes, or nothing when they run past the end.
  std::optional<std::span<const std::uint8_t>> take(std::uint64_t length) {
    if (length > bytes_.size() - at_) return std::nullopt;
    const auto part = bytes_.subspan(static_cast<std::size_t>(at_), static_cast<std::size_t>(length));
    at_ += length;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t at_;
};

Decoded<std::vector<Json>> read_materials(std::span<const std::uint8_t> text) {
  if (text.empty()) return std::vector<Json>{};
  auto parsed = read_json(text);
  if (auto* fault = std::get_if<JsonFault>(&parsed)) return MeshOpError::bad_json(json_error_text(*fault));
  Json& value = std::get<Json>(parsed);
  if (value.is_array()) return std::move(value.get_ref<Json::array_t&>());
  std::vector<Json> single;
  single.push_back(std::move(value));
  return single;
}

Decoded<Mesh> read_record(RecordCursor& cursor) {
  const auto header = cursor.take(kRecordHeaderSize);
  if (!header) return MeshOpError::ends_mid_array();
  const std::uint32_t flags = load_u32(header->data());
  const std::uint64_t vertex_count = load_u32(header->data() + 4);
  const std::uint64_t triangle_count = load_u32(header->data() + 8);
  const std::uint64_t material_length = load_u32(header->data() + 12);

  const auto material_text = cursor.take(material_length);
  if (!material_text) return MeshOpError::ends_mid_array();

  Mesh mesh;
  const auto triangles = cursor.take(triangle_count * sizeof(TriangleIndices));
  if (!triangles) return MeshOpError::ends_mid_array();
  mesh.triangles = read_index_triples(*triangles);

  const auto positions = cursor.take(vertex_count * sizeof(Point3));
  if (!positions) return MeshOpError::ends_mid_array();
  mesh.positions = read_position_triples(*positions);

  if (flags & kVertexMaterialsFlag) {
    const auto part = cursor.take(vertex_count * sizeof(std::uint32_t));
    if (!part) return MeshOpError::ends_mid_array();
    mesh.vertex_materials = read_u32_array(*part);
  }
  if (flags & kNormalsFlag) {
    const auto part = cursor.take(vertex_count * 3 * sizeof(float));
    if (!part) return MeshOpError::ends_mid_array();
    mesh.normals = read_normal_triples(*part);
  }
  if (flags & kUvsFlag) {
    const auto part = cursor.take(vertex_count * sizeof(Uv));
    if (!part) return MeshOpError::ends_mid_array();
    mesh.uvs = read_uv_pairs(*part);
  }

  // The material table comes last, so that a record whose arrays run past the
  // end reports that, even when its JSON is bad too.
  auto materials = read_materials(*material_text);
  if (auto* error = std::get_if<MeshOpError>(&materials)) return std::move(*error);
  mesh.materials = std::move(std::get<std::vector<Json>>(materials));
  return mesh;
}

}  // namespace

Decoded<std::vector<Mesh>> decode_mesh_buffer(std::span<const std::uint8_t> bytes) {
  const std::uint64_t length = bytes.size();
  if (length < 4) return MeshOpError::ends_mid_array();
  if (!has_magic(bytes, "MMSH")) return MeshOpError::not_mesh_buffer();
  if (length < 8) return MeshOpError::ends_mid_array();
  const std::uint32_t version = load_u32(bytes.data() + 4);
  if (version != kWireVersion) return MeshOpError::unsupported_version(version);
  if (length < 12) return MeshOpError::ends_mid_array();
  const std::uint64_t mesh_count = load_u32(bytes.data() + 8);

  std::vector<Mesh> meshes;
  // A record takes at least 16 bytes, so a larger count cannot be satisfied.
  meshes.reserve(static_cast<std::size_t>(std::min(mesh_count, (length - 12) / kRecordHeaderSize)));
  RecordCursor cursor(bytes, 12);
  for (std::uint64_t k = 0; k < mesh_count; ++k) {
    auto mesh = read_record(cursor);
    if (auto* error = std::get_if<MeshOpError>(&mesh)) return std::move(*error);
    meshes.push_back(std::move(std::get<Mesh>(mesh)));
  }
  return meshes;
}

}  // namespace tessel
