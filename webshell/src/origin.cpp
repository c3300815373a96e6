// Whether an address is one of the application's own pages.
#include "webshell/origin.h"

namespace webshell {

bool is_app_page(std::string_view url) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return url.substr(0, prefix.size()) == prefix;
}

}  // namespace webshell
