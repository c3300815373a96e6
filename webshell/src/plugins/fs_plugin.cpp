// The file-system plugin: the page's file operations, each on a worker task
// and each path checked against the command's scopes first. A path is
// absolute, or relative to a base folder (13 the application's
// configuration folder, 14 its data folder) that it may not leave.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "file_ops.h"
#include "service_plugin.h"
#include "webshell/args.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;

// Serves file commands in two stages. The handler reads the arguments and rejects malformed ones
// at once; a spawned task then resolves the path, checks it against the scopes, runs the file
// operation and settles the reply. Commands on a single path share one wrapper and supply only a
// body, while writing and renaming have their own handlers because they bring raw bytes or a
// second path. File operations are given the path that the resolver returns, not the text the page
// sent.
constexpr std::int64_t kAppConfigFolder = 13;
constexpr std::int64_t kAppDataFolder = 14;

// One path argument of a call, resolved and checked against its scopes.
class PathResolver {
 public:
  // The checker and the call are kept by reference and must outlive the resolver. Tasks build it
  // on their own stack while they hold the call through a shared pointer.
  PathResolver(const AccessChecker& access, const Invoke& call, std::string operation)
      : access_(access), call_(call), operation_(std::move(operation)) {}

  tessel::Result<std::string> resolve(const std::string& path, std::optional<std::int64_t> base) const {
    fs::path full(path);
    // An absolute path ignores the base: "/x/f" with base 13 stays "/x/f" and has to pass the
    // scope check as it is.
    if (base && !full.is_absolute()) {
      const std::string* folder = base_folder(*base);
      if (folder == nullptr) return fail("unknown base folder " + std::to_string(*base));
      if (folder->empty()) return fail("the base folder " + std::to_string(*base) + " is not known");
      // In a normalised relative path, ".." can remain only at the front, so looking at the first
      // part is enough. "a/../b" becomes "b" and passes; "a/../../b" becomes "../b" and is
      // refused.
      const fs::path relative = full.lexically_normal();
      if (!relative.empty() && *relative.begin() == "..") return fail(path + " leaves its base folder");
      full = fs::path(*folder) / relative;
    }
    if (!full.is_absolute()) return fail(path + " is not an absolute path");
    // The scope check and the file operation must see one spelling. "/data/." normalises to
    // "/data/", and the loop below makes that "/data"; its size test keeps the root "/" intact.
    std::string normal = full.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    // The answer depends on the command, window and origin as well as the path, so a path allowed
    // for reading may be refused for writing.
    if (!access_.path_in_scope(call_.command, call_.window_label, call_.origin, normal))
      return fail("access to " + normal + " is not allowed");
    return normal;
  }

  // Every error of the resolver starts with the command, and fail_on adds the path: "read_file:
  // /a/b: it is a folder".
  tessel::Error fail(const std::string& text) const { return tessel::fail(operation_ + ": " + text); }
  // The operation's failure on a path.
  tessel::Error fail_on(const std::string& path, const std::string& text) const { return fail(path + ": " + text); }

 private:
  // Null means an unknown number, while an empty string means a known folder whose location is not
  // set. The caller words the two differently.
  const std::string* base_folder(std::int64_t base) const {
    if (base == kAppConfigFolder) return &access_.folders().app_config;
    if (base == kAppDataFolder) return &access_.folders().app_data;
    return nullptr;
  }

  const AccessChecker& access_;
  const Invoke& call_;
  std::string operation_;
};

// Holds its own copies of the values, so it can be moved into a task that runs after the handler
// has returned.
struct PathArgs {
  std::string path;
  std::optional<std::int64_t> base;
  bool recursive = false;
};

// Without with_recursive, a recursive argument from the page is not read and the flag stays false.
tessel::Result<PathArgs> path_args(const Invoke& call, bool with_recursive) {
  PathArgs out;
  std::optional<double> base;
  std::optional<bool> recursive;
  ArgReader args(call);
  args.text("path", out.path).optional_number("baseDir", base);
  if (with_recursive) args.optional_boolean("recursive", recursive);
  if (!args.ok()) return tessel::fail(args.error());
  if (base) out.base = static_cast<std::int64_t>(*base);
  out.recursive = recursive.value_or(false);
  return out;
}

class FsPlugin final : public ServicePlugin {
 public:
  FsPlugin() {
    // These bodies declare no return type, so all their returns must have the same one. Wrapping
    // both the error and the value in reply_of makes each an Outcome.
    on_one_path("exists", false, [](const PathResolver& paths, const PathArgs&, const std::string& path) {
      auto found = file_ops::exists(path);
      if (!found) return reply_of(paths.fail_on(path, found.error()));
      return reply_of(Json(*found));
    });
    // Both read commands send the file's raw bytes; text is not decoded or checked here.
    on_one_path("read_file", false, read_bytes);
    on_one_path("read_text_file", false, read_bytes);
    on_one_path("mkdir", true, [](const PathResolver& paths, const PathArgs& args, const std::string& path) {
      return status_reply(file_ops::make_folder(path, args.recursive), paths, path);
    });
    on_one_path("remove", true, [](const PathResolver& paths, const PathArgs& args, const std::string& path) {
      return status_reply(file_ops::remove(path, args.recursive), paths, path);
    });
    on_one_path("read_dir", false, [](const PathResolver& paths, const PathArgs&, const std::string& path) {
      auto entries = file_ops::list(path);
      if (!entries) return reply_of(paths.fail_on(path, entries.error()));
      // Starting from an explicit array makes an empty folder answer [] rather than null.
      Json out = Json::array();
      for (const file_ops::Entry& entry : *entries)
        out.push_back({{"name", entry.name}, {"isFile", entry.is_file}, {"isDirectory", entry.is_directory}});
      return reply_of(std::move(out));
    });
    on_one_path("stat", false, [](const PathResolver& paths, const PathArgs&, const std::string& path) {
      auto info = file_ops::stat(path);
      if (!info) return reply_of(paths.fail_on(path, info.error()));
      return reply_of(Json{{"size", info->size}, {"isFile", info->is_file}, {"isDirectory", info->is_directory}});
    });
    // One handler serves both write commands. It takes the name from the call, because the scope
    // check and the error texts depend on it.
    add("write_file", [](PluginCall& call) { write(call); });
    add("write_text_file", [](PluginCall& call) { write(call); });
    add("rename", [](PluginCall& call) { rename(call); });
  }
  std::string_view name() const override { return "fs"; }

 private:
  // What a command body answers: a JSON value, raw bytes or an error.
  using Outcome = std::variant<Json, Bytes, tessel::Error>;
  using PathBody = std::function<Outcome(const PathResolver&, const PathArgs&, const std::string&)>;

  static Outcome reply_of(Json value) { return Outcome(std::move(value)); }
  static Outcome reply_of(tessel::Error error) { return Outcome(std::move(error)); }

  // A success has nothing to report and answers null.
  static Outcome status_reply(const tessel::Status& status, const PathResolver& paths, const std::string& path) {
    if (!status) return paths.fail_on(path, status.error());
    return Json(nullptr);
  }

  static Outcome read_bytes(const PathResolver& paths, const PathArgs&, const std::string& path) {
    auto bytes = file_ops::read(path);
    if (!bytes) return paths.fail_on(path, bytes.error());
    return std::move(*bytes);
  }

  // The alternative held decides how the call ends. Bytes go out through resolve_raw, so file
  // contents are not turned into JSON.
  static void send(const Reply& reply, Outcome answer) {
    if (auto* value = std::get_if<Json>(&answer))
      reply.resolve(*value);
    else if (auto* bytes = std::get_if<Bytes>(&answer))
      reply.resolve_raw(std::move(*bytes));
    else
      reply.reject(std::get<tessel::Error>(answer).text);
  }

  // A command on one path argument, run on a worker task.
  void on_one_path(std::string command, bool with_recursive, PathBody body) {
    // The command is captured by value because the task needs it later, for the scope check and
    // the error prefix.
    add(command, [command, with_recursive, body = std::move(body)](PluginCall& call) {
      auto args = path_args(call.invoke, with_recursive);
      if (!args) {
        call.invoke.reply.reject(args.error());
        return;
      }
      // The task needs a call that outlasts this handler. Sharing it lets copies of the closure
      // use one Invoke, which the resolver refers to.
      auto invoke = std::make_shared<Invoke>(call.invoke);
      // The access object is captured by reference, so it must outlive every task spawned here.
      call.runtime.spawn([&access = call.access, command, invoke, args = std::move(*args), body] {
        const PathResolver paths(access, *invoke, command);
        auto path = paths.resolve(args.path, args.base);
        if (!path) {
          invoke->reply.reject(path.error());
          return;
        }
        send(invoke->reply, body(paths, args, *path));
      });
    });
  }

  // write_file and write_text_file: a framed raw body of {path, baseDir?,
  // createNew?, mode?} and the file's bytes. With createNew the file is made
  // exclusively (nothing may be at the path) with `mode` (default 0600);
  // otherwise it is replaced atomically.
  static void write(PluginCall& call) {
    const std::string command(call.command);
    if (!call.invoke.body.is_raw()) {
      call.invoke.reply.reject(command + " expects a raw byte payload");
      return;
    }
    // Shared so that copying the closure does not copy the file's contents.
    auto data = std::make_shared<Bytes>();
    // This fills data with the file's bytes. From here on named stands in for the original call,
    // its reply included.
    auto named = named_arguments(command, call.invoke, *data);
    if (!named) {
      call.invoke.reply.reject(named.error());
      return;
    }
    auto args = path_args(*named, false);
    if (!args) {
      call.invoke.reply.reject(args.error());
      return;
    }
    std::optional<bool> create_new;
    std::optional<double> mode;
    ArgReader options(*named);
    options.optional_boolean("createNew", create_new).optional_number("mode", mode);
    if (!options.ok()) {
      call.invoke.reply.reject(options.error());
      return;
    }
    // JSON has no octal numbers, so the page sends 0600 as 384. The range is tested before the
    // cast to int, and the last comparison refuses fractions such as 384.5.
    if (mode && (*mode < 0 || *mode > 07777 || *mode != static_cast<double>(static_cast<int>(*mode)))) {
      call.invoke.reply.reject(command + ": mode must be a whole number from 0 to 0o7777");
      return;
    }
    const bool exclusive = create_new.value_or(false);
    const mode_t new_mode = static_cast<mode_t>(mode.value_or(0600));
    // named is moved from here, so the path and the options must have been read before this line.
    auto invoke = std::make_shared<Invoke>(std::move(*named));
    call.runtime.spawn([&access = call.access, command, invoke, args = std::move(*args), data, exclusive, new_mode] {
      const PathResolver paths(access, *invoke, command);
      auto path = paths.resolve(args.path, args.base);
      if (!path) {
        invoke->reply.reject(path.error());
        return;
      }
      // Only the exclusive branch uses new_mode; write_atomic works out the permissions itself.
      const auto written = exclusive ? file_ops::write_new(*path, *data, new_mode) : file_ops::write_atomic(*path, *data);
      send(invoke->reply, status_reply(written, paths, *path));
    });
  }

  // {oldPath, newPath, oldPathBaseDir?, newPathBaseDir?}; both sides are checked.
  static void rename(PluginCall& call) {
    std::string from, to;
    std::optional<double> from_base, to_base;
    ArgReader args(call.invoke);
    args.text("oldPath", from).text("newPath", to);
    args.optional_number("oldPathBaseDir", from_base).optional_number("newPathBaseDir", to_base);
    if (!args.ok()) {
      call.invoke.reply.reject(args.error());
      return;
    }
    // Keeps a missing base apart from a given one, so that a relative path without a base is
    // refused by the resolver.
    auto base = [](const std::optional<double>& value) {
      return value ? std::optional<std::int64_t>(static_cast<std::int64_t>(*value)) : std::nullopt;
    };
    auto invoke = std::make_shared<Invoke>(call.invoke);
    call.runtime.spawn([&access = call.access, invoke, from, to, from_base = base(from_base), to_base = base(to_base)] {
      const PathResolver paths(access, *invoke, "rename");
      auto source = paths.resolve(from, from_base);
      if (!source) {
        invoke->reply.reject(source.error());
        return;
      }
      // Nothing is moved until both paths have passed. If both are bad, the page hears about the
      // old path only.
      auto target = paths.resolve(to, to_base);
      if (!target) {
        invoke->reply.reject(target.error());
        return;
      }
      if (auto moved = file_ops::rename(*source, *target); !moved) {
        // Names both paths, since the system's text does not say which side failed: "rename: /a/x
        // to /b/y: " and then the reason.
        invoke->reply.reject(paths.fail(*source + " to " + *target + ": " + moved.error()).text);
        return;
      }
      invoke->reply.resolve(Json(nullptr));
    });
  }
};

}  // namespace

std::unique_ptr<Plugin> fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace webshell
