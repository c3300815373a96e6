// The window shell on GTK 4 and WebKitGTK 6.0: the application, its labelled
// windows with one web view each, the page server on the application's own
// scheme and the command and event transport of the script interface.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>
#include <vector>

#include "webshell/shell.h"

namespace webshell {

class GtkShell final : public Runtime {
 public:
  GtkShell(app::AppContext context, ShellHooks hooks);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  int run(const std::vector<std::string>& args);

  std::vector<std::string> window_labels() const override;
  std::optional<std::string> window_title(std::string_view label) const override;
  void emit(std::string_view event, const Json& payload) override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  void run_on_main(std::function<void()> job) override;
  void exit(int code) override;
  void snapshot_png(std::string_view label,
                    std::function<void(std::optional<std::vector<std::uint8_t>>)> done) override;
  void call_page_function(std::string_view label, const std::string& body,
                          std::function<void(std::optional<std::string>)> done) override;

 private:
  struct WindowEntry {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
  };

  static void on_activate(GtkApplication* application, gpointer self);
  static int on_command_line(GApplication* application, GApplicationCommandLine* command_line, gpointer self);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_window_destroyed(GtkWidget* widget, gpointer self);

  void register_scheme();
  void open_configured_windows();
  void create_window(const app::WindowConfig& config);
  void serve_asset(WebKitURISchemeRequest* request, const std::string& path);
  void handle_call(WebKitURISchemeRequest* request, WebKitWebView* view, const std::string& command);
  void deliver_event(WebKitWebView* view, std::string_view event, const Json& payload);
  const WindowEntry* find(std::string_view label) const;
  const WindowEntry* find(WebKitWebView* view) const;

  app::AppContext context_;
  ShellHooks hooks_;
  GtkApplication* application_ = nullptr;
  std::vector<WindowEntry> windows_;
  bool activated_ = false;
  int exit_code_ = 0;
};

}  // namespace webshell
