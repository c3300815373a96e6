// The compact JSON writer of the mesh library: no white space between
// tokens, object members in their stored order, strings escaped only where
// JSON requires it, and the library's one number form.
#pragma once

#include <string>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// Appends the text of value to out. Fails, leaving out partly written, for a
// value that no JSON text can carry: a string that is not valid UTF-8, a
// binary value, or arrays and objects nested as deep as the reader refuses.
Status write_json(const Json& value, std::string& out);

// Appends an f64 in the library's number form: zero as 0.0 or -0.0; else the
// shortest digits that read back to the same value, in fixed notation for
// decimal exponents from -5 to 15 (0.00001, 12.5, 100.0) and in scientific
// notation outside them (1e-6, 1e+16); null when the value is not finite.
void write_json_number(double value, std::string& out);

}  // namespace tessel
