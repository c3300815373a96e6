// The JSON value type of the window shell: objects keep insertion order.
#pragma once

#include <nlohmann/json.hpp>

namespace webshell {
using Json = nlohmann::ordered_json;
}  // namespace webshell
