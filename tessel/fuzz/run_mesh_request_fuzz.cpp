// libFuzzer target of the request service. Besides never crashing, leaking
// or reading out of bounds, every input must keep two promises: a mesh
// buffer reply reads back, and a JSON text that the reader accepts is
// written and read back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "tessel/service.h"
#include "wire/mesh_reader.h"

namespace {

void check_reply(std::span<const std::uint8_t> input) {
  const auto reply = tessel::run_mesh_request(input);
  if (!reply) {
    if (reply.error().empty()) __builtin_trap();
    return;
  }
  if (reply->size() >= 4 && std::memcmp(reply->data(), "MMSH", 4) == 0) {
    const auto meshes = tessel::decode_mesh_buffer(*reply);
    if (!std::holds_alternative<std::vector<tessel::Mesh>>(meshes)) __builtin_trap();
  }
}

void check_json_round_trip(std::span<const std::uint8_t> input) {
  const auto value = tessel::read_json(input);
  const auto* json = std::get_if<tessel::Json>(&value);
  if (json == nullptr) return;
  std::string text;
  if (!tessel::write_json(*json, text)) __builtin_trap();
  const auto again = tessel::read_json(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  const auto* reread = std::get_if<tessel::Json>(&again);
  if (reread == nullptr) __builtin_trap();
  std::string second;
  if (!tessel::write_json(*reread, second) || second != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  check_reply(input);
  check_json_round_trip(input);
  return 0;
}
