// Prints the planar kernel's property-case summaries, one line per case. It
// is built for wasm32-wasi and run under node's WASI by geom2d_wasm_check.mjs
// (and natively to record tests/data/geom2d_property_summaries.txt), so that
// the WebAssembly build can be compared with the native one.
#include <cstdio>

#include "geom2d_property_cases.h"

int main() {
  std::puts("# name vertices triangles index-checksum area-sum");
  for (const tessel::property_cases::Case& c : tessel::property_cases::all_cases()) {
    std::puts(tessel::property_cases::summarise_case(c).c_str());
  }
  return 0;
}
