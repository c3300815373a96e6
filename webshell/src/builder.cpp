// The builder's one fatal error.
#include <cstdio>
#include <cstdlib>

#include "webshell/shell.h"

namespace webshell {

void Builder::refuse_state(const char* type) {
  std::fprintf(stderr, "state %s is already managed\n", type);
  std::abort();
}

}  // namespace webshell
