// The WebAssembly interface of the mesh library: the four exported functions
// beside the module's memory. Everything else stays inside the library.
//
// Memory is handed to the page as 32-bit addresses. The request buffer that
// tessel_alloc gave belongs to the library once passed to tessel_run, which
// frees it on every path. tessel_run answers the address of a result record
// whose first 12 bytes are {data address, data length, ok}, all u32; ok 0
// means the data is an error text in UTF-8. tessel_free_result releases it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "tessel/service.h"

namespace {

struct OwnedResult;

struct ResultRecord {
  std::uint32_t data;
  std::uint32_t length;
  std::uint32_t ok;
  OwnedResult* owner;  // after the three fields the page reads
};

struct OwnedResult {
  ResultRecord record;
  std::vector<std::uint8_t> bytes;
};

std::uint32_t address_of(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

struct FreeDeleter {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

// Without exceptions, a failed operator new would answer a null pointer that
// the library then writes through; trapping ends the call instead.
[[noreturn]] void trap_out_of_memory() { __builtin_trap(); }

}  // namespace

extern "C" {

// 0 when the memory cannot grow that far.
__attribute__((export_name("tessel_alloc"))) std::uint8_t* tessel_alloc(std::uint32_t length) {
  return static_cast<std::uint8_t*>(std::malloc(length == 0 ? 1 : length));
}

__attribute__((export_name("tessel_run"))) ResultRecord* tessel_run(std::uint8_t* request, std::uint32_t length) {
  std::set_new_handler(trap_out_of_memory);
  std::unique_ptr<std::uint8_t, FreeDeleter> owned_request(request);
  auto result = std::make_unique<OwnedResult>();
  if (request == nullptr && length != 0) {
    const std::string_view text = "tessel_run: no request buffer";
    result->bytes.assign(text.begin(), text.end());
    result->record.ok = 0;
  } else {
    auto reply = tessel::run_mesh_request(std::span<const std::uint8_t>(request, request == nullptr ? 0 : length));
    owned_request.reset();
    if (reply) {
      result->bytes = std::move(*reply);
      result->record.ok = 1;
    } else {
      const std::string& text = reply.error();
      result->bytes.assign(text.begin(), text.end());
      result->record.ok = 0;
    }
  }
  result->record.data = address_of(result->bytes.data());
  result->record.length = static_cast<std::uint32_t>(result->bytes.size());
  result->record.owner = result.get();
  return &result.release()->record;
}

__attribute__((export_name("tessel_free_result"))) void tessel_free_result(ResultRecord* record) {
  if (record == nullptr) return;
  std::unique_ptr<OwnedResult> owner(record->owner);
}

__attribute__((export_name("tessel_version"))) std::uint32_t tessel_version() { return tessel::kServiceVersion; }
}
