// The dialog plugin: the open and save file dialogs and the message box,
// shown on the main thread by the dialog backend. A file the user picks is
// granted to the file-system commands, so that the page can read or write
// it wherever it lies.
#include <memory>
#include <optional>
#include <utility>

#include "service_plugin.h"
#include "webshell/args.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

// Turns page calls into native dialogs. Each command reads its arguments, rejects bad ones before
// a dialog is asked for, and then posts the dialog to the main thread with its own copies of the
// options and the reply. The backend answers through a callback that settles the call, so a
// handler can return while its dialog is still open. Filters and message kinds go through free
// functions whose errors start with the command's name.
tessel::Result<std::vector<FileFilter>> filters_of(std::string_view operation, const std::optional<Json>& value) {
  std::vector<FileFilter> out;
  // Leaving the filters out gives an empty list, not an error.
  if (!value) return out;
  const std::string error = std::string(operation) + ": filters must be a list of {name, extensions}";
  if (!value->is_array()) return tessel::fail(error);
  for (const Json& item : *value) {
    // The tests run left to right, so extensions is looked up only on an object that has it. One
    // bad item rejects the whole list.
    if (!item.is_object() || !item.contains("extensions") || !item["extensions"].is_array()) return tessel::fail(error);
    FileFilter filter;
    if (item.contains("name")) {
      if (!item["name"].is_string()) return tessel::fail(error);
      filter.name = item["name"].get<std::string>();
    }
    for (const Json& extension : item["extensions"]) {
      if (!extension.is_string()) return tessel::fail(error);
      std::string text = extension.get<std::string>();
      // One leading dot is dropped, so ".png" and "png" both give "png", and ".tar.gz" gives
      // "tar.gz". An extension of "." or "" ends up empty and is skipped.
      if (text.starts_with(".")) text.erase(0, 1);
      if (!text.empty()) filter.extensions.push_back(std::move(text));
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// A missing kind means info. The spelling must match exactly: "Warning" is an error, not a
// warning.
tessel::Result<MessageKind> kind_of(const std::optional<std::string>& kind) {
  if (!kind || *kind == "info") return MessageKind::info;
  if (*kind == "warning") return MessageKind::warning;
  if (*kind == "error") return MessageKind::error;
  return tessel::fail("message: unknown kind " + *kind + " (info, warning or error)");
}

// The command table captures this, but the closures posted to the main thread do not. They hold
// the backend pointer and the reply themselves, so an open dialog does not depend on the plugin
// object.
class DialogPlugin final : public ServicePlugin {
 public:
  explicit DialogPlugin(std::shared_ptr<DialogBackend> dialogs) : dialogs_(std::move(dialogs)) {
    add("open", [this](PluginCall& call) { open(call); });
    add("save", [this](PluginCall& call) { save(call); });
    add("message", [this](PluginCall& call) { message(call); });
  }
  std::string_view name() const override { return "dialog"; }

 private:
  // {title?, multiple?, directory?, defaultPath?, filters?} -> a path, a
  // list of paths when `multiple`, or null.
  void open(PluginCall& call) {
    OpenDialogOptions options;
    std::optional<std::string> title;
    std::optional<bool> multiple, directory;
    std::optional<Json> filters;
    ArgReader args(call.invoke);
    args.optional_text("title", title).optional_boolean("multiple", multiple).optional_boolean("directory", directory);
    args.optional_text("defaultPath", options.default_path).optional_value("filters", filters);
    if (!args.ok()) return call.invoke.reply.reject(args.error());
    // ArgReader passes the filters on as plain JSON, so their shape is checked here, still before
    // the dialog is posted.
    auto list = filters_of("open", filters);
    if (!list) return call.invoke.reply.reject(list.error());
    options.title = title.value_or("");
    options.multiple = multiple.value_or(false);
    options.directory = directory.value_or(false);
    options.filters = std::move(*list);
    // The options are copied because the local is gone when the closure runs. The access object is
    // captured by reference and must live until the callback has run.
    call.runtime.run_on_main([dialogs = dialogs_, &access = call.access, options, reply = call.invoke.reply] {
      dialogs->open(options, [&access, multiple = options.multiple, directory = options.directory,
                              reply](tessel::Result<std::vector<std::string>> chosen) {
        if (!chosen) return reply.reject("open: " + chosen.error());
        // Files are granted before the reply, since the page may use a path as soon as it receives
        // it. A chosen folder is returned without a grant.
        if (!directory)
          for (const std::string& path : *chosen) access.allow_file(path);
        // No choice gives null even when multiple is set. This test also guards front() in the
        // next line, which needs a non-empty list.
        if (chosen->empty()) return reply.resolve(Json(nullptr));
        // With multiple, a single pick is still a list: ["/a/x"] rather than "/a/x".
        reply.resolve(multiple ? Json(*chosen) : Json(chosen->front()));
      });
    });
  }

  // {title?, defaultPath?, filters?} -> a path or null.
  void save(PluginCall& call) {
    SaveDialogOptions options;
    std::optional<std::string> title;
    std::optional<Json> filters;
    ArgReader args(call.invoke);
    args.optional_text("title", title).optional_text("defaultPath", options.default_path);
    args.optional_value("filters", filters);
    if (!args.ok()) return call.invoke.reply.reject(args.error());
    auto list = filters_of("save", filters);
    if (!list) return call.invoke.reply.reject(list.error());
    options.title = title.value_or("");
    options.filters = std::move(*list);
    call.runtime.run_on_main([dialogs = dialogs_, &access = call.access, options, reply = call.invoke.reply] {
      dialogs->save(options, [&access, reply](tessel::Result<std::optional<std::string>> chosen) {
        if (!chosen) return reply.reject("save: " + chosen.error());
        // There are two layers here: a failed Result is an error, while an empty optional inside a
        // good one means that no path was chosen.
        if (!*chosen) return reply.resolve(Json(nullptr));
        access.allow_file(**chosen);
        reply.resolve(Json(**chosen));
      });
    });
  }

  // {message, title?, kind?, buttons?: "Ok" | "OkCancel"} -> "Ok" or "Cancel".
  void message(PluginCall& call) {
    MessageOptions options;
    std::optional<std::string> title, kind, buttons;
    ArgReader args(call.invoke);
    args.text("message", options.message).optional_text("title", title).optional_text("kind", kind);
    args.optional_text("buttons", buttons);
    if (!args.ok()) return call.invoke.reply.reject(args.error());
    auto message_kind = kind_of(kind);
    if (!message_kind) return call.invoke.reply.reject(message_kind.error());
    // Unknown buttons are refused here because the comparison below would quietly treat "YesNo"
    // like "Ok".
    if (buttons && *buttons != "Ok" && *buttons != "OkCancel")
      return call.invoke.reply.reject("message: unknown buttons " + *buttons + " (Ok or OkCancel)");
    options.title = title.value_or("");
    options.kind = *message_kind;
    // An empty optional never equals a string, so leaving the buttons out gives false.
    options.with_cancel = buttons == "OkCancel";
    call.runtime.run_on_main([dialogs = dialogs_, options, reply = call.invoke.reply] {
      dialogs->message(options, [reply](tessel::Result<bool> ok) {
        // A false inside a good result is an answer, "Cancel"; only a failed result rejects the
        // call.
        if (!ok) return reply.reject("message: " + ok.error());
        reply.resolve(Json(*ok ? "Ok" : "Cancel"));
      });
    });
  }

  std::shared_ptr<DialogBackend> dialogs_;
};

}  // namespace

std::unique_ptr<Plugin> dialog_plugin(std::shared_ptr<DialogBackend> dialogs) {
  return std::make_unique<DialogPlugin>(std::move(dialogs));
}

}  // namespace webshell
