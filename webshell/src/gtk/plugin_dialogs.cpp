// The dialog plugin on GTK 4: file dialogs through GtkFileChooserNative (the
// desktop's own chooser through the portal where there is one) and the
// message box as a modal GtkMessageDialog, each above the active window.
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "message_box.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

// Opens dialogs that return at once and answer later through a callback, so nothing here blocks
// the main loop. Opening and saving share run_chooser, which sets up filters and start path, shows
// the chooser and collects the paths when the response arrives. Messages go through show_message,
// where the response and destroy handlers share one PendingMessage and whichever comes first takes
// the callback out of it. The window found here is the parent for both kinds and may be null,
// which leaves the dialog without a parent.
GtkWindow* active_window() {
  GApplication* application = g_application_get_default();
  if (application == nullptr || !GTK_IS_APPLICATION(application)) return nullptr;
  return gtk_application_get_active_window(GTK_APPLICATION(application));
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    std::string label = filter.name;
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_suffix(gtk_filter, extension.c_str());
      // A filter without a name is labelled by its extensions: "png" and "jpg" give "*.png,
      // *.jpg". A given name is kept as it is.
      if (filter.name.empty()) label += (label.empty() ? "*." : ", *.") + extension;
    }
    gtk_file_filter_set_name(gtk_filter, label.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
    // The chooser holds its own reference, so the one from creation is released.
    g_object_unref(gtk_filter);
  }
}

// Starts in the default path's folder; preselects a file that exists, or
// suggests the name when saving.
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& default_path, bool saving) {
  if (!default_path || default_path->empty()) return;
  GFile* file = g_file_new_for_path(default_path->c_str());
  // A path that does not exist comes back as an unknown type and takes the else branch, where its
  // folder and name can still be of use.
  const GFileType type = g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr);
  if (type == G_FILE_TYPE_DIRECTORY) {
    gtk_file_chooser_set_current_folder(chooser, file, nullptr);
  } else {
    // Null for a root, which has no parent. If the folder is missing, the chooser keeps its own
    // starting place.
    GFile* folder = g_file_get_parent(file);
    if (folder != nullptr && g_file_query_file_type(folder, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY)
      gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
    if (folder != nullptr) g_object_unref(folder);
    char* name = g_file_get_basename(file);
    // With /data/new.txt not yet there, saving starts in /data with new.txt filled in, while
    // opening only starts in /data. Saving suggests the name for an existing file too, instead of
    // selecting it.
    if (saving && name != nullptr)
      gtk_file_chooser_set_current_name(chooser, name);
    else if (type == G_FILE_TYPE_REGULAR)
      gtk_file_chooser_set_file(chooser, file, nullptr);
    g_free(name);
  }
  g_object_unref(file);
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GListModel* files = gtk_file_chooser_get_files(chooser);
  const guint count = g_list_model_get_n_items(files);
  for (guint i = 0; i < count; ++i) {
    auto* file = G_FILE(g_list_model_get_item(files, i));
    // Files without a local path give null and are left out, so the list can be shorter than the
    // selection.
    if (char* path = g_file_get_path(file)) {
      paths.emplace_back(path);
      g_free(path);
    }
    // Each item fetched from the list comes with its own reference, apart from the list's.
    g_object_unref(file);
  }
  g_object_unref(files);
  return paths;
}

using PathsDone = std::function<void(std::vector<std::string>)>;

// Shows the chooser; `done` gets the chosen paths (none when cancelled).
void run_chooser(GtkFileChooserAction action, const std::string& title, bool multiple,
                 const std::optional<std::string>& default_path, const std::vector<FileFilter>& filters,
                 PathsDone done) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  // The reference from creation is kept past the end of this function, since the dialog must
  // outlive it; the response handler drops it.
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), active_window(),
                                                             action, saving ? "_Save" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  add_filters(chooser, filters);
  apply_default_path(chooser, default_path, saving);
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     // Owns the heap-allocated callback from here on, so it is freed after the
                     // call below.
                     std::unique_ptr<PathsDone> callback(static_cast<PathsDone*>(data));
                     std::vector<std::string> paths;
                     // Read before the dialog is destroyed, as the selection belongs to it. A
                     // response other than accept leaves the list empty, which is how a cancel
                     // reaches the caller.
                     if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
                     gtk_native_dialog_destroy(dialog);
                     g_object_unref(dialog);
                     (*callback)(std::move(paths));
                   }),
                   new PathsDone(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

class GtkDialogs final : public DialogBackend {
 public:
  void open(const OpenDialogOptions& options,
            std::function<void(tessel::Result<std::vector<std::string>>)> done) override {
    run_chooser(options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, options.title,
                options.multiple, options.default_path, options.filters,
                [done = std::move(done)](std::vector<std::string> paths) { done(std::move(paths)); });
  }

  void save(const SaveDialogOptions& options,
            std::function<void(tessel::Result<std::optional<std::string>>)> done) override {
    run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, options.title, false, options.default_path, options.filters,
                [done = std::move(done)](std::vector<std::string> paths) {
                  // Multiple selection is off, so there is at most one path; an empty list becomes
                  // an empty optional inside a successful result.
                  done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
                });
  }

  void message(const MessageOptions& options, std::function<void(tessel::Result<bool>)> done) override {
    gtk_dialogs::show_message(active_window(), options, std::move(done));
  }
};

}  // namespace

namespace gtk_dialogs {
namespace {

// The caller's answer while the box is open; empty once answered.
struct PendingMessage {
  // Taking it out with std::exchange leaves it empty, which tells the other handler that the
  // answer is already given.
  std::function<void(tessel::Result<bool>)> done;
};

void answer_response(GtkWidget* widget, int response, gpointer data) {
  auto* pending = static_cast<PendingMessage*>(data);
  // Must come before the destroy below, which runs answer_destroy while still inside this
  // function; finding `done` empty, that handler stays silent. `pending` may be freed by then too,
  // so only the local copy is used afterwards.
  auto done = std::exchange(pending->done, nullptr);
  gtk_window_destroy(GTK_WINDOW(widget));
  // Cancel, Escape and closing the box all arrive as other response codes and so count as false.
  if (done) done(response == GTK_RESPONSE_OK);
}

// A box destroyed without a response (with its parent window) would leave its
// caller waiting for good: it answers as failed.
void answer_destroy(GtkWidget*, gpointer data) {
  auto* pending = static_cast<PendingMessage*>(data);
  if (auto done = std::exchange(pending->done, nullptr)) done(tessel::fail("message: the message box was closed without an answer"));
}

}  // namespace

GtkWidget* show_message(GtkWindow* parent, const MessageOptions& options, std::function<void(tessel::Result<bool>)> done) {
  const GtkMessageType type = options.kind == MessageKind::error     ? GTK_MESSAGE_ERROR
                              : options.kind == MessageKind::warning ? GTK_MESSAGE_WARNING
                                                                     : GTK_MESSAGE_INFO;
  // GTK 4 marks GtkMessageDialog as deprecated, hence the silenced warnings. The message is passed
  // as an argument to "%s", so a text such as "50% done" is shown as written and not read as a
  // format.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, options.with_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                             options.message.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!options.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  // Shared by both handlers but freed by one connection only: the destroy handler's closure
  // deletes it when that connection goes, which covers a box that never got a response. Freeing it
  // in the response connection as well would delete it twice.
  auto* pending = new PendingMessage{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(answer_response), pending);
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(answer_destroy), pending,
                        +[](gpointer data, GClosure*) { delete static_cast<PendingMessage*>(data); }, static_cast<GConnectFlags>(0));
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

}  // namespace gtk_dialogs

// Picks the overload that takes a backend and gives it the GTK one.
std::unique_ptr<Plugin> dialog_plugin() { return dialog_plugin(std::make_shared<GtkDialogs>()); }

}  // namespace webshell
