// The window shell on GTK 4 and WebKitGTK 6.0: the GApplication with its
// labelled windows (one web view each), the application's scheme, the
// command and event transport of the script interface, the plugins and the
// application's hooks.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "../call_router.h"
#include "../event_hub.h"
#include "../menu_model.h"
#include "gtk_menu.h"
#include "webshell/access.h"
#include "webshell/folders.h"
#include "webshell/shell.h"
#include "webshell/task_pool.h"

namespace webshell {

// Binds the application-facing Runtime interface and the PluginHost side to one object that holds
// the hooks, plugins, router and window table they share. GTK and WebKit come in through the
// static callbacks, which get the shell as an untyped `self` pointer; the find functions turn a
// label, view or window into its WindowEntry. Page calls have handle_call and route_call, while
// events have publish and the per-window deliver. PluginHost is a private base, so only the
// shell's own code can hand itself out in that role.
class GtkShell final : public Runtime, private PluginHost {
 public:
  GtkShell(app::AppContext context, Builder builder);
  ~GtkShell() override;
  // The callbacks below carry the shell's raw address, so it must stay one object at one place;
  // deleting the copies also leaves it without moves.
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Builds the application; runs the loop and answers its exit code, or the
  // build error.
  tessel::Result<int> run(const std::vector<std::string>& args);

  std::vector<std::string> window_labels() const override;
  bool has_window(std::string_view label) const override;
  std::optional<WindowInfo> window_info(std::string_view label) const override;
  // The optional adds a third answer to true and false. Testing the result alone asks whether
  // there is an answer: an optional holding false still counts as true in an `if`.
  std::optional<bool> is_focused(std::string_view label) const override;
  bool request_close(std::string_view label) override;
  bool set_window_title(std::string_view label, const std::string& title) override;
  bool window_action(std::string_view label, WindowAction action) override;
  tessel::Status create_window(const WindowSpec& spec) override;
  tessel::Status allow_file(std::string_view path) override;
  tessel::Status open_url(std::string_view url) override;
  void emit(std::string_view event, const Json& payload) override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  ListenerId listen(std::string event, EventHandler handler) override;
  void run_on_main(std::function<void()> job) override;
  void spawn(std::function<void()> task) override;
  void exit(int code) override;
  void snapshot_png(std::string_view label,
                    std::function<void(std::optional<std::vector<std::uint8_t>>)> done) override;
  void call_page_function(std::string_view label, const std::string& body,
                          std::function<void(std::optional<std::string>)> done) override;
  // Dereferences without a check, so states_ must hold a registry before the first call; the
  // reference is good only while that registry lives.
  StateRegistry& states() override { return *states_; }

 private:
  // The widget pointers are plain: copying an entry takes no reference, and dropping one releases
  // neither the window nor the view.
  struct WindowEntry {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // Why the page's web process ended ("crashed", ...); empty while it runs.
    std::string page_ended;
  };

  // Private here but public to callers that hold a PluginHost reference, since access is checked
  // on the static type.
  tessel::Status make_single_instance(SecondLaunchHandler handler) override;

  static int on_command_line(GApplication* application, GApplicationCommandLine* command_line, gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  // For this signal TRUE tells WebKit that the print request was handled, which keeps its own
  // print dialog away; FALSE lets it go on.
  static gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  // TRUE keeps the window open, FALSE lets GTK go on and destroy it.
  static gboolean on_close_request(GtkWindow* window, gpointer self);
  static void on_window_destroyed(GtkWidget* widget, gpointer self);
  static void on_active_changed(GObject* window, GParamSpec* spec, gpointer self);
  static void on_theme_changed(GObject* settings, GParamSpec* spec, gpointer self);

  void start();
  void handle_call(WebKitURISchemeRequest* request, const std::string& command);
  void route_call(const std::string& label, const std::string& command, const std::string& content_type, Bytes body,
                  Reply reply);
  void publish(std::optional<std::string> target, std::string event, Json payload, std::string source);
  // Takes the payload already written as text, so one serialization can serve several windows.
  void deliver(const WindowEntry& entry, const std::string& event, const std::optional<std::string>& target,
               const std::string& payload_text);
  void window_event(const WindowEvent& event);
  void menu_click(const std::string& id);
  void predefined_item(const std::string& name);
  std::string page_scripts() const;
  // The pointer leads into windows_. Adding or removing an entry can move the others, so look it
  // up again afterwards instead of keeping it.
  const WindowEntry* find(std::string_view label) const;
  const WindowEntry* find_view(WebKitWebView* view) const;
  const WindowEntry* find_window(GtkWindow* window) const;
  // Reports why a page function call of `view` failed, then answers nothing.
  void fail_page_call(WebKitWebView* view, const GError* error, std::string label,
                      std::function<void(std::optional<std::string>)> done);

  app::AppContext context_;
  std::unique_ptr<StateRegistry> states_;
  std::vector<std::unique_ptr<Plugin>> app_plugins_;
  SetupHook setup_;
  std::vector<WindowEventHook> window_hooks_;
  std::vector<MenuEventHook> menu_hooks_;
  std::vector<PageLoadHook> page_hooks_;
  PagePrintHook print_hook_;
  Folders folders_;
  AccessChecker access_;
  EventHub events_;
  MenuModel menus_;
  GtkMenuRenderer menu_renderer_;
  std::vector<std::unique_ptr<Plugin>> own_plugins_;
  std::unique_ptr<CallRouter> router_;
  // Members are destroyed in reverse order of declaration, so the pool goes before the router,
  // plugins, hooks and states above it. Moving it up would change what still exists while it shuts
  // down.
  TaskPool tasks_;

  GtkApplication* application_ = nullptr;
  bool single_instance_ = false;
  SecondLaunchHandler second_launch_;
  bool started_ = false;
  int exit_code_ = 0;
  std::vector<WindowEntry> windows_;
};

}  // namespace webshell
