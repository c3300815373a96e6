// The opener plugin (addresses and files with the desktop's programs, a
// path shown in the file manager) and the shell plugin (an address opened
// the same way, inside its own scope). Every address and path is checked
// against the calling command's scopes before the system sees it.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "kOpenerLinksScript.h"
#include "kShellLinksScript.h"
#include "service_plugin.h"
#include "webshell/args.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;

// "file://" and the path, its bytes percent-encoded where URIs need it.
std::string file_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::string normal_path(const std::string& path) {
  std::string out = fs::path(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

void run_opener(PluginCall& call, std::shared_ptr<SystemOpener> opener, std::string operation,
                std::function<void(SystemOpener&, std::function<void(tessel::Status)>)> action) {
  call.runtime.run_on_main([opener = std::move(opener), operation = std::move(operation), action = std::move(action),
                            reply = call.invoke.reply] {
    action(*opener, [operation, reply](tessel::Status done) {
      if (done)
        reply.resolve(Json(nullptr));
      else
        reply.reject(operation + ": " + done.error());
    });
  });
}

// An address argument checked against the command's scopes.
tessel::Result<std::string> scoped_url(PluginCall& call, std::string_view key, const std::string& operation) {
  std::string url;
  ArgReader args(call.invoke);
  if (!args.text(key, url).ok()) return tessel::fail(args.error());
  if (!call.access.url_in_scope(call.invoke.command, call.invoke.window_label, call.invoke.origin, url))
    return tessel::fail(operation + ": " + url + " is not an allowed address");
  return url;
}

tessel::Result<std::string> absolute_path(PluginCall& call, const std::string& operation) {
  std::string path;
  ArgReader args(call.invoke);
  if (!args.text("path", path).ok()) return tessel::fail(args.error());
  if (!fs::path(path).is_absolute()) return tessel::fail(operation + ": " + path + " is not an absolute path");
  return normal_path(path);
}

class OpenerPlugin final : public ServicePlugin {
 public:
  explicit OpenerPlugin(std::shared_ptr<SystemOpener> opener) : ServicePlugin(kOpenerLinksScript), opener_(opener) {
    // {url}: inside the opener's scope (mail, telephone and web addresses).
    add("open_url", [this](PluginCall& call) {
      auto url = scoped_url(call, "url", "open_url");
      if (!url) return call.invoke.reply.reject(url.error());
      run_opener(call, opener_, "open_url",
                 [uri = *url](SystemOpener& o, std::function<void(tessel::Status)> done) { o.open_uri(uri, done); });
    });
    // {path}: a file inside the command's path scope.
    add("open_path", [this](PluginCall& call) {
      auto path = absolute_path(call, "open_path");
      if (!path) return call.invoke.reply.reject(path.error());
      if (!call.access.path_in_scope(call.invoke.command, call.invoke.window_label, call.invoke.origin, *path))
        return call.invoke.reply.reject("open_path: access to " + *path + " is not allowed");
      run_opener(call, opener_, "open_path",
                 [uri = file_uri(*path)](SystemOpener& o, auto done) { o.open_uri(uri, done); });
    });
    // {path}: an existing file or folder, shown selected in its folder.
    add("reveal_item_in_dir", [this](PluginCall& call) {
      auto path = absolute_path(call, "reveal_item_in_dir");
      if (!path) return call.invoke.reply.reject(path.error());
      struct stat info {};
      if (::lstat(path->c_str(), &info) != 0)
        return call.invoke.reply.reject("reveal_item_in_dir: " + *path + " does not exist");
      run_opener(call, opener_, "reveal_item_in_dir",
                 [target = *path](SystemOpener& o, auto done) { o.reveal(target, done); });
    });
  }
  std::string_view name() const override { return "opener"; }

 private:
  std::shared_ptr<SystemOpener> opener_;
};

class ShellPlugin final : public ServicePlugin {
 public:
  explicit ShellPlugin(std::shared_ptr<SystemOpener> opener) : ServicePlugin(kShellLinksScript), opener_(opener) {
    // {path}: an address inside the command's scope.
    add("open", [this](PluginCall& call) {
      auto url = scoped_url(call, "path", "open");
      if (!url) return call.invoke.reply.reject(url.error());
      run_opener(call, opener_, "open", [uri = *url](SystemOpener& o, auto done) { o.open_uri(uri, done); });
    });
  }
  std::string_view name() const override { return "shell"; }

 private:
  std::shared_ptr<SystemOpener> opener_;
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin(std::shared_ptr<SystemOpener> opener) {
  return std::make_unique<OpenerPlugin>(std::move(opener));
}

std::unique_ptr<Plugin> shell_plugin(std::shared_ptr<SystemOpener> opener) {
  return std::make_unique<ShellPlugin>(std::move(opener));
}

}  // namespace webshell
