// Exports of the wire benchmark's WebAssembly module (bench/wire_bench.mjs):
// the page-facing module has no way to run the buffer reader and writer
// alone, so this one calls them directly. The caller times each call; there
// is no clock inside the module.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

#include "wire/mesh_reader.h"
#include "wire/mesh_writer.h"

namespace {

[[noreturn]] void trap_out_of_memory() { __builtin_trap(); }

std::span<const std::uint8_t> bytes_at(const std::uint8_t* data, std::uint32_t length) { return {data, length}; }

}  // namespace

extern "C" {

__attribute__((export_name("bench_alloc"))) std::uint8_t* bench_alloc(std::uint32_t length) {
  std::set_new_handler(trap_out_of_memory);
  return static_cast<std::uint8_t*>(std::malloc(length == 0 ? 1 : length));
}

// The reference: one copy of the buffer into a new list. Answers its last byte.
__attribute__((export_name("bench_copy"))) std::uint32_t bench_copy(const std::uint8_t* data, std::uint32_t length) {
  const std::vector<std::uint8_t> copy(data, data + length);
  return copy.empty() ? 0 : copy.back();
}

// Answers the number of meshes read, or 0xFFFFFFFF on a decode error.
__attribute__((export_name("bench_decode"))) std::uint32_t bench_decode(const std::uint8_t* data, std::uint32_t length) {
  auto meshes = tessel::decode_mesh_buffer(bytes_at(data, length));
  const auto* list = std::get_if<std::vector<tessel::Mesh>>(&meshes);
  return list == nullptr ? 0xFFFFFFFFu : static_cast<std::uint32_t>(list->size());
}

// Decodes once and encodes the meshes `times` times; answers the length of
// the last buffer written, or 0xFFFFFFFF on an error.
__attribute__((export_name("bench_decode_encode"))) std::uint32_t bench_decode_encode(const std::uint8_t* data,
                                                                                        std::uint32_t length,
                                                                                        std::uint32_t times) {
  auto meshes = tessel::decode_mesh_buffer(bytes_at(data, length));
  const auto* list = std::get_if<std::vector<tessel::Mesh>>(&meshes);
  if (list == nullptr) return 0xFFFFFFFFu;
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < times; ++i) {
    auto bytes = tessel::encode_mesh_buffer(*list);
    if (!bytes) return 0xFFFFFFFFu;
    written = static_cast<std::uint32_t>(bytes->size());
  }
  return written;
}
}
