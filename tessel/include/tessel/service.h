// The mesh operation service: one request in, one reply out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tessel/result.h"

namespace tessel {

// Version of the request and buffer formats, answered by tessel_version.
inline constexpr std::uint32_t kServiceVersion = 1;

// Runs one mesh operation request (magic "MOPR") and answers the reply bytes
// (a mesh buffer for booleans, the report's JSON text for "classify") or the
// error text. Keeps no reference to the request; safe to call from several
// threads at once.
Result<std::vector<std::uint8_t>> run_mesh_request(std::span<const std::uint8_t> request);

}  // namespace tessel
