// The path plugin: the user's and the application's folders by their base
// directory number, and the path helpers of the page.
#include <filesystem>
#include <utility>

#include "builtin.h"
#include "webshell/args.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;

// Base directory numbers as the page names them.
enum BaseDirectory : int {
  kCache = 2,
  kConfig = 3,
  kData = 4,
  kLocalData = 5,
  kDocument = 6,
  kTemp = 12,
  kAppConfig = 13,
  kAppData = 14,
  kAppLocalData = 15,
  kAppCache = 16,
  kHome = 21,
};

// Lexical normal form without a trailing separator ("a/b/" -> "a/b").
std::string normal(const fs::path& path) {
  // An empty path has an empty normal form, which is answered as "."; the root keeps its slash
  // because the loop stops at one character.
  std::string out = path.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "." : out;
}

// Reads the `paths` argument for join and resolve. One entry that isn't a string fails the whole
// list, while an empty array passes and gives an empty list.
tessel::Result<std::vector<std::string>> path_list(PluginCall& call) {
  Json paths;
  ArgReader args(call.invoke);
  if (!args.value("paths", paths).ok()) return tessel::fail(args.error());
  if (!paths.is_array()) return tessel::fail(std::string(call.command) + ": paths must be an array of strings");
  std::vector<std::string> out;
  for (const Json& p : paths) {
    if (!p.is_string()) return tessel::fail(std::string(call.command) + ": paths must be an array of strings");
    out.push_back(p.get<std::string>());
  }
  return out;
}

tessel::Result<std::string> one_path(PluginCall& call) {
  std::string path;
  ArgReader args(call.invoke);
  if (!args.text("path", path).ok()) return tessel::fail(args.error());
  return path;
}

class PathPlugin final : public TablePlugin {
 public:
  // Only resolve_directory needs the folders, so its lambda captures `this`; the others capture
  // nothing.
  explicit PathPlugin(Folders folders) : folders_(std::move(folders)) {
    add("resolve_directory", [this](PluginCall& call) { return resolve_directory(call); });
    add("join", [](PluginCall& call) -> tessel::Result<Json> {
      auto paths = path_list(call);
      if (!paths) return std::move(paths).take_error();
      fs::path joined;
      // An absolute entry replaces what was joined before it: "a", "/b", "c" gives "/b/c". An
      // empty list ends as ".".
      for (const std::string& p : *paths) joined /= p;
      return Json(normal(joined));
    });
    add("resolve", [](PluginCall& call) -> tessel::Result<Json> {
      auto paths = path_list(call);
      if (!paths) return std::move(paths).take_error();
      std::error_code error;
      // The overload with an error code gives an empty path on failure instead of throwing. As in
      // join, an absolute entry drops everything before it, here the working folder too.
      fs::path resolved = fs::current_path(error);
      for (const std::string& p : *paths) resolved /= p;
      return Json(normal(resolved));
    });
    add("normalize", [](PluginCall& call) -> tessel::Result<Json> {
      auto path = one_path(call);
      if (!path) return std::move(path).take_error();
      return Json(normal(*path));
    });
    add("dirname", [](PluginCall& call) -> tessel::Result<Json> {
      auto path = one_path(call);
      if (!path) return std::move(path).take_error();
      const fs::path parent = fs::path(normal(*path)).parent_path();
      // The root is its own parent_path, so it needs the explicit test; a single relative name
      // such as "a" has an empty parent. "/a" passes and gives "/".
      if (parent.empty() || normal(*path) == "/") return tessel::fail("dirname: " + *path + " has no parent folder");
      return Json(parent.string());
    });
    add("basename", [](PluginCall& call) -> tessel::Result<Json> {
      std::string path;
      std::optional<std::string> ext;
      ArgReader args(call.invoke);
      if (!args.text("path", path).optional_text("ext", ext).ok()) return tessel::fail(args.error());
      std::string name = fs::path(normal(path)).filename().string();
      // The suffix is compared as written, dot included: "a.txt" with ".txt" gives "a", but with
      // "txt" it gives "a.". A name equal to the suffix is kept whole.
      if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext))
        name.resize(name.size() - ext->size());
      return Json(name);
    });
    add("extname", [](PluginCall& call) -> tessel::Result<Json> {
      auto path = one_path(call);
      if (!path) return std::move(path).take_error();
      // Only the last extension counts, so "a.tar.gz" gives "gz". A leading dot doesn't start one:
      // ".profile" has no extension and fails.
      const std::string extension = fs::path(normal(*path)).extension().string();
      if (extension.empty()) return tessel::fail("extname: " + *path + " has no extension");
      return Json(extension.substr(1));
    });
    add("is_absolute", [](PluginCall& call) -> tessel::Result<Json> {
      auto path = one_path(call);
      if (!path) return std::move(path).take_error();
      return Json(fs::path(*path).is_absolute());
    });
  }
  std::string_view name() const override { return "path"; }

 private:
  // Finds the base folder by number, then appends the optional relative path once it has passed
  // the check. All of this works on the text of the paths, so the answer may name something that
  // doesn't exist.
  tessel::Result<Json> resolve_directory(PluginCall& call) {
    std::int64_t directory = 0;
    std::optional<std::string> path;
    ArgReader args(call.invoke);
    if (!args.integer("directory", directory).optional_text("path", path).ok()) return tessel::fail(args.error());
    const std::string* base = folder(static_cast<int>(directory));
    // An empty folder string is refused like an unknown number, since appending to it would give a
    // relative path.
    if (base == nullptr || base->empty())
      return tessel::fail("resolve_directory: unknown base directory " + std::to_string(directory));
    fs::path resolved(*base);
    if (path && !path->empty()) {
      // Normalizing first moves a ".." that climbs out to the front, so testing the first part is
      // enough: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and fails. Absolute
      // paths are refused because appending one would replace the base.
      const fs::path relative = fs::path(*path).lexically_normal();
      if (relative.is_absolute() || (!relative.empty() && *relative.begin() == ".."))
        return tessel::fail("resolve_directory: " + *path + " leaves its base directory");
      resolved /= relative;
    }
    return Json(normal(resolved));
  }

  // The pointer refers to a member of folders_, so it holds as long as the plugin does; null means
  // the number has no folder here.
  const std::string* folder(int directory) const {
    switch (directory) {
      case kCache: return &folders_.cache;
      case kConfig: return &folders_.config;
      // Data and local data share one folder, as do their application forms below.
      case kData:
      case kLocalData: return &folders_.data;
      case kDocument: return &folders_.documents;
      case kTemp: return &folders_.temp;
      case kAppConfig: return &folders_.app_config;
      case kAppData:
      case kAppLocalData: return &folders_.app_data;
      case kAppCache: return &folders_.app_cache;
      case kHome: return &folders_.home;
      default: return nullptr;
    }
  }

  Folders folders_;
};

}  // namespace

std::unique_ptr<Plugin> path_plugin(Folders folders) { return std::make_unique<PathPlugin>(std::move(folders)); }

}  // namespace webshell
