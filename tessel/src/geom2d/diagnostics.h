// Diagnostic lines that no caller receives. Natively each goes to standard
// error as one write; the WebAssembly build has no standard error, so there
// the call compiles to nothing.
#pragma once

#include <string_view>

#if !defined(TESSEL_SERIAL) && !defined(__wasm__)
#include <cstdio>
#include <string>
#endif

namespace tessel {

inline void write_diagnostic_line([[maybe_unused]] std::string_view line) {
#if !defined(TESSEL_SERIAL) && !defined(__wasm__)
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
#endif
}

}  // namespace tessel
