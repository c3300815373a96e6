// The page server answers an asset for every path: exact key, then the
// ".html" and "/index.html" forms, then the main page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "webshell/assets.h"

namespace {

// Feeds resolve_asset from a map in memory, so a test decides which keys exist. The source made by
// table answers nothing for an absent key, which sends the lookup on to its next form. The first
// test compares the key that was served, the second checks content_type_for, which needs no
// source.
webshell::AssetSource table(std::map<std::string, std::string> files) {
  return [files = std::move(files)](std::string_view key) -> std::optional<std::vector<std::uint8_t>> {
    auto it = files.find(std::string(key));
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  };
}

}  // namespace

TEST(AssetLookup, TriesTheThreeFormsThenTheMainPage) {
  const auto source = table({{"/index.html", "main"},
                             {"/doc/en/index.html", "manual"},
                             {"/print-window.html", "print"},
                             {"/app.js", "code"},
                             {"/about", "plain"}});
  struct Case {
    const char* path;
    const char* key;
  };
  // "/doc/en" misses as it stands and as "/doc/en.html", then hits "/doc/en/index.html". A slash
  // at the end or a missing one at the start makes no difference.
  const Case cases[] = {
      {"/doc/en", "/doc/en/index.html"}, {"/doc/en/", "/doc/en/index.html"}, {"/print-window", "/print-window.html"},
      {"/app.js", "/app.js"},            {"/about", "/about"},               {"/missing/file.js", "/index.html"},
      {"/", "/index.html"},              {"", "/index.html"},                {"app.js", "/app.js"},
  };
  for (const Case& c : cases) {
    auto served = webshell::resolve_asset(source, c.path);
    ASSERT_TRUE(served.has_value()) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
  }
  // Without a main page the last fallback fails too.
  EXPECT_FALSE(webshell::resolve_asset(table({}), "/x").has_value());
}

TEST(AssetLookup, ContentTypeFollowsTheExtension) {
  // Case is ignored, and a dot in a folder's name is no extension: "/dir.v2/file" gets the default
  // type.
  const std::pair<const char*, const char*> cases[] = {
      {"/tessel.wasm", "application/wasm"}, {"/final_a=.js", "text/javascript"}, {"/w.mjs", "text/javascript"},
      {"/index.html", "text/html"},         {"/s.CSS", "text/css"},             {"/tex/a.png", "image/png"},
      {"/stars.txt", "text/plain"},         {"/noext", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(webshell::content_type_for(key), type) << key;
}
