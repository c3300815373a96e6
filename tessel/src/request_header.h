// The keys of a request header that the service reads: "op", "ph" and
// "dsi". They are read only when the header is a JSON object; a key that is
// missing or of another type counts as missing, never as an error.
#pragma once

#include <cstdint>
#include <string_view>

#include "tessel/mesh.h"

namespace tessel {

// The operation's name; the empty text, which names no operation, when missing.
std::string_view header_op(const Json& header);

// "polygon" 2, "implicit" 1, compared byte for byte; anything else 0.
std::uint8_t header_plane_handling(const Json& header);

// Whether "classify" runs the self-intersection search: true unless "dsi" is the boolean false.
bool header_dsi(const Json& header);

}  // namespace tessel
