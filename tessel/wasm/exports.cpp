// The WebAssembly interface of the mesh library: the four exported functions
// beside the module's memory. Everything else stays inside the library.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "tessel/service.h"

namespace {

// The record that tessel_run answers: data address, data length, ok flag.
struct ResultRecord {
  std::uint32_t data;
  std::uint32_t length;
  std::uint32_t ok;
};

ResultRecord* make_record(const void* bytes, std::size_t length, bool ok) {
  auto* record = static_cast<ResultRecord*>(std::malloc(sizeof(ResultRecord)));
  if (record == nullptr) return nullptr;
  void* data = std::malloc(length == 0 ? 1 : length);
  if (data == nullptr) {
    std::free(record);
    return nullptr;
  }
  if (length != 0) std::memcpy(data, bytes, length);
  record->data = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
  record->length = static_cast<std::uint32_t>(length);
  record->ok = ok ? 1 : 0;
  return record;
}

}  // namespace

extern "C" {

__attribute__((export_name("tessel_alloc"))) void* tessel_alloc(std::uint32_t length) {
  return std::malloc(length == 0 ? 1 : length);
}

// The request buffer belongs to the library once passed: it is freed here.
__attribute__((export_name("tessel_run"))) ResultRecord* tessel_run(std::uint8_t* request, std::uint32_t length) {
  auto reply = tessel::run_mesh_request(std::span<const std::uint8_t>(request, length));
  std::free(request);
  if (reply) return make_record(reply->data(), reply->size(), true);
  const std::string& text = reply.error();
  return make_record(text.data(), text.size(), false);
}

__attribute__((export_name("tessel_free_result"))) void tessel_free_result(ResultRecord* record) {
  if (record == nullptr) return;
  std::free(reinterpret_cast<void*>(static_cast<std::uintptr_t>(record->data)));
  std::free(record);
}

__attribute__((export_name("tessel_version"))) std::uint32_t tessel_version() { return tessel::kServiceVersion; }
}
