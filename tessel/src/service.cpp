// Request entry of the mesh library.
#include "tessel/service.h"

#include <string>

namespace tessel {

Result<std::vector<std::uint8_t>> run_mesh_request(std::span<const std::uint8_t> request) {
  (void)request;
  return fail("unknown mesh operation ''");
}

}  // namespace tessel
