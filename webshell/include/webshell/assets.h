// Serving the embedded assets to the web views: which asset answers a
// requested path, and with which content type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {

// Answers the decoded bytes of the asset with exactly this key, if any.
using AssetSource = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view key)>;

struct ServedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

// The asset for a requested path: the exact key, then the key + ".html",
// then the key + "/index.html", and finally the main page "/index.html".
// Answers nothing only when not even the main page exists.
std::optional<ServedAsset> resolve_asset(const AssetSource& source, std::string_view path);

// Content type by the key's extension.
std::string content_type_for(std::string_view key);

}  // namespace webshell
