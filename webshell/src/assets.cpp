// Asset lookup with the fallbacks of the application's page server.
#include "webshell/assets.h"

#include <array>
#include <utility>

namespace webshell {

// Finds the asset for a page's path by asking the source for a fixed series of candidates and
// serving the first hit. "/docs/" is tried as "/docs", "/docs.html", "/docs/index.html" and at
// last "/index.html", so an unknown path gets the root page, and nothing is returned only when the
// source lacks that too. The content type follows the candidate found, not the path asked for.
std::optional<ServedAsset> resolve_asset(const AssetSource& source, std::string_view path) {
  std::string key(path);
  if (key.empty() || key.front() != '/') key.insert(key.begin(), '/');
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  // The root is handled apart because appending "/index.html" to "/" would give "//index.html".
  const std::array<std::string, 4> candidates = {key, key + ".html", key == "/" ? "/index.html" : key + "/index.html",
                                                 "/index.html"};
  for (const std::string& candidate : candidates) {
    if (auto bytes = source(candidate)) return ServedAsset{candidate, std::move(*bytes), content_type_for(candidate)};
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view key) {
  struct Kind {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Kind kKinds[] = {
      {".html", "text/html"},        {".htm", "text/html"},         {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".wasm", "application/wasm"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},       {".ico", "image/x-icon"},
      {".txt", "text/plain"},        {".xml", "application/xml"},   {".qzf", "application/xml"},
      {".woff2", "font/woff2"},      {".woff", "font/woff"},        {".ttf", "font/ttf"},
      {".pdf", "application/pdf"},
  };
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // The dot must come after the last slash, or "/v1.2/readme" would seem to have the extension
  // ".2/readme". With several dots the last counts: "app.js.map" is looked up as ".map".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string extension(key.substr(dot));
    for (char& ch : extension) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    for (const Kind& kind : kKinds)
      if (kind.extension == extension) return std::string(kind.type);
  }
  return "application/octet-stream";
}

}  // namespace webshell
