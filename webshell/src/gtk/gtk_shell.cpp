// GTK 4 + WebKitGTK 6.0 implementation of the window shell.
#include "gtk_shell.h"

#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

#include "../ipc_protocol.h"
#include "../plugins/builtin.h"
#include "compat.h"
#include "host_script.h"
#include "main_loop.h"
#include "scheme.h"
#include "webshell/origin.h"

namespace webshell {
namespace {

// Body of the async function that deliver() runs in the page. name, target and payload are the
// entries of its argument dictionary: target is an empty string when the event has none, and
// payload is JSON text rather than an object. The two tests let a page without the host object
// ignore the event instead of failing.
constexpr const char* kDeliverScript =
    "const host = window.__QUARN_HOST__; if (host && host.__deliver) host.__deliver(name, target, payload);";

using NavigationHook = std::function<bool(const std::string&)>;

// A call body up to this size is read on the main loop, so that small calls
// keep the order the page sent them in; the rest of a larger one is read on
// a worker.
constexpr std::size_t kBodyReadOnMainLoop = std::size_t{1} << 20;

// Navigations of a window with a navigation hook: the hook decides each one
// of its web view (links, scripts, redirects, the first load).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // FALSE hands other decisions, such as those for new windows and responses, back to the web
  // view's own handling. For a navigation the function returns TRUE in both outcomes, because it
  // has already used or ignored the decision.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const auto* hook = static_cast<const NavigationHook*>(data);
  // A request without an address is ignored without asking the hook.
  if (uri != nullptr && (*hook)(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The call body of a page function: `body` runs as an async function whose
// result the page turns into JSON text itself, so its keys keep their order
// and a result without a JSON form fails with a message saying so.
std::string json_answering_body(const std::string& body) {
  // The body sits in its own async arrow function, so it may use return and await. The line breaks
  // around it keep a trailing // comment in the body from swallowing the closing brackets. For
  // example, "return {b: 1, a: 2}" answers {"b":1,"a":2}, a body without a return answers null,
  // and one that returns a function throws the TypeError, since stringify gives undefined for a
  // value that is not undefined.
  return "return ((value) => {\n"
         "  const text = JSON.stringify(value);\n"
         "  if (text === undefined && value !== undefined) throw new TypeError(`the script's result (${typeof value}) has no JSON form`);\n"
         "  return text ?? \"null\";\n"
         "})(await (async () => {\n" +
         body + "\n})());";
}

// Why a page's web process ended, as the failures of its calls say it.
const char* termination_text(WebKitWebProcessTerminationReason reason) {
  // Each text completes a sentence that starts with "the page's web process", both in the log line
  // of on_web_process_terminated and in the reports of fail_page_call. A reason without a case of
  // its own falls through to "ended".
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the shell";
  }
  return "ended";
}

// The name of GTK's print-to-file printer (a virtual printer that takes PDF),
// empty when there is none; looked up while the caller waits.
std::string file_printer_name() {
  std::string name;
  // The last argument makes the call block until the enumeration is over, which is why the
  // callback may write to a local variable through its data pointer.
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer data) -> gboolean {
        if (!gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
        *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
        // TRUE stops the enumeration, so the first printer that fits wins.
        return TRUE;
      },
      &name, nullptr, TRUE);
  return name;
}

// Turns a window's configured address into one that can be loaded. Text containing "://" stays as
// it is; everything else is a path under kAppOrigin, with one leading slash dropped so that it is
// not doubled: "index.html" and "/index.html" both end in "/index.html", and an empty text gives
// the root "/".
std::string page_uri(const std::string& url) {
  if (url.find("://") != std::string::npos) return url;
  return std::string(kAppOrigin) + "/" + (url.starts_with("/") ? url.substr(1) : url);
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// access_ is built from context_ and folders_, and folders_ from context_, so the declarations
// must keep context_ before folders_ and folders_ before access_. The menu callbacks capture this,
// which ties the renderer to the lifetime of this object.
GtkShell::GtkShell(app::AppContext context, Builder builder)
    : context_(std::move(context)),
      states_(builder.take_states()),
      app_plugins_(std::move(builder.plugins())),
      setup_(builder.setup_hook()),
      window_hooks_(builder.window_hooks()),
      menu_hooks_(builder.menu_hooks()),
      page_hooks_(builder.page_hooks()),
      print_hook_(builder.print_hook()),
      folders_(user_folders(context_.config.identifier)),
      access_(context_.access, scope_folders(folders_)),
      menu_renderer_(
          menus_, [this](const std::string& id) { menu_click(id); },
          [this](const std::string& name) { predefined_item(name); }) {
  own_plugins_.push_back(app_plugin(context_.config));
  // Events that the plugin publishes take the same way as those of emit() and emit_to(): through
  // publish(), which serves application listeners and pages alike.
  own_plugins_.push_back(event_plugin(events_, [this](std::optional<std::string> target, std::string event,
                                                      Json payload, std::string source) {
    publish(std::move(target), std::move(event), std::move(payload), std::move(source));
  }));
  own_plugins_.push_back(path_plugin(folders_));
  own_plugins_.push_back(window_plugin());
  own_plugins_.push_back(webview_plugin());
  own_plugins_.push_back(menu_plugin(menus_, menu_renderer_));
  own_plugins_.push_back(resources_plugin(menus_));
  // The router gets plain pointers, with the shell's own plugins ahead of the application's.
  // Ownership stays with own_plugins_ and app_plugins_, so neither list may drop a plugin while
  // router_ can still route calls.
  std::vector<Plugin*> plugins;
  for (auto& p : own_plugins_) plugins.push_back(p.get());
  for (auto& p : app_plugins_) plugins.push_back(p.get());
  router_ = std::make_unique<CallRouter>(access_, std::move(plugins), builder.invoke());
}

// application_ is still null when run() was not called or could not open the display.
GtkShell::~GtkShell() {
  if (application_ != nullptr) g_object_unref(application_);
}

// The order matters: GTK has to be initialised before the application is made, and the application
// has to exist before the plugins initialise, because a plugin may call make_single_instance(),
// which works on application_. Windows do not exist yet at that point; start() makes them once the
// application runs and its command line arrives.
tessel::Result<int> GtkShell::run(const std::vector<std::string>& args) {
  if (!gtk_init_check()) return tessel::fail("cannot open the display");
  // With HANDLES_COMMAND_LINE a launch arrives as the "command-line" signal instead of an
  // activation. NON_UNIQUE lets several copies run side by side, until make_single_instance()
  // takes that flag away.
  application_ = gtk_application_new(context_.config.identifier.c_str(),
                                     static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                                                    G_APPLICATION_NON_UNIQUE));
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
  for (auto& plugin : app_plugins_) {
    if (auto ready = plugin->initialize(*this); !ready)
      return tessel::fail("plugin " + std::string(plugin->name()) + ": " + ready.error());
  }
  // The array only points into the strings of args, which therefore have to stay unchanged while
  // the application runs. The closing null follows the C convention and is not counted in the size
  // passed along.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Remote means that another process already owns the identifier on the session bus. Running the
  // application then sends the arguments to that process, where on_command_line() receives them as
  // a remote command line.
  if (single_instance_ && g_application_get_is_remote(G_APPLICATION(application_))) {
    // The running copy takes this launch; this copy opens nothing.
    g_application_run(G_APPLICATION(application_), static_cast<int>(args.size()), argv.data());
    return 0;
  }
  const int status = g_application_run(G_APPLICATION(application_), static_cast<int>(args.size()), argv.data());
  // A non-zero status of GApplication wins over the code given to exit(). After exit(3) and an
  // ordinary end of the loop, status is 0 and the result is 3.
  return status != 0 ? status : exit_code_;
}

// To be called after run() has created application_ and before the application runs, which in
// practice means from a plugin's initialize(). A failed registration is only logged, and the
// status is ok all the same. The handler runs in the first copy, once for each later launch.
tessel::Status GtkShell::make_single_instance(SecondLaunchHandler handler) {
  single_instance_ = true;
  second_launch_ = std::move(handler);
  // This replaces the whole set of flags and so drops NON_UNIQUE. It has to come before the
  // registration, since GApplication does not allow its flags to change afterwards.
  g_application_set_flags(G_APPLICATION(application_), G_APPLICATION_HANDLES_COMMAND_LINE);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application_), nullptr, &error)) {
    // Without a reachable session bus this copy runs on its own.
    std::fprintf(stderr, "single-instance: %s\n", error != nullptr ? error->message : "registration failed");
    // The message is printed first because it belongs to the error and goes with it.
    if (error != nullptr) g_error_free(error);
  }
  return tessel::ok_status();
}

// Handles both kinds of launch in the process that owns the application: its own command line
// opens the windows through start(), while one sent by a later copy goes to the second_launch_
// handler and opens nothing by itself.
int GtkShell::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  if (!g_application_command_line_get_is_remote(command_line)) {
    self->start();
    return 0;
  }
  if (!self->second_launch_) return 0;
  int argc = 0;
  // The array belongs to the caller, so its strings are copied into args before it is freed.
  char** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<std::string> args(argv, argv + argc);
  g_strfreev(argv);
  // The working directory of the later copy, which the handler needs to resolve relative paths in
  // its arguments. It can be missing and is then passed as an empty text.
  const char* cwd = g_application_command_line_get_cwd(command_line);
  self->second_launch_(*self, args, cwd != nullptr ? cwd : "");
  return 0;
}

void GtkShell::start() {
  // Guards against a second run, which would register the scheme and create the configured windows
  // again.
  if (started_) return;
  started_ = true;
  WebKitWebContext* web_context = webkit_web_context_get_default();
  const std::string scheme(kAppScheme);
  // Has to happen before the first window is created, because create_window() starts loading a
  // page at once and the application's pages and their calls are both answered by this handler.
  // The views are made without a context of their own and so use the default one.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure keeps WebKit from treating the application's pages as insecure content; CORS-enabled
  // lets pages send cross-origin requests to the scheme.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  menu_renderer_.attach(application_);
  GtkSettings* settings = gtk_settings_get_default();
  // Either setting can change whether the theme is light or dark, so both lead to the same
  // handler.
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme_changed), this);
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_changed), this);

  for (const app::WindowConfig& config : context_.config.windows) {
    // Such a window stays a mere configuration here; it exists only after some later
    // create_window() call.
    if (!config.create_at_start) continue;
    // Fields not copied from the configuration keep the defaults of WindowSpec. These include
    // app_menu and navigation, which create_window() also reads.
    WindowSpec spec;
    spec.label = config.label;
    spec.url = config.url;
    spec.title = config.title;
    spec.width = config.width;
    spec.height = config.height;
    spec.min_width = config.min_width;
    spec.min_height = config.min_height;
    spec.resizable = config.resizable;
    spec.decorated = config.decorated;
    spec.closable = config.closable;
    spec.visible = config.visible;
    spec.devtools = config.devtools;
    if (auto built = create_window(spec); !built) {
      std::fprintf(stderr, "window %s could not be created: %s\n", config.label.c_str(), built.error().c_str());
      // _Exit runs no destructors and does not flush the C streams, so they are flushed by hand;
      // otherwise buffered output could be lost. The same holds for the setup failure below.
      std::fflush(nullptr);
      std::_Exit(101);
    }
  }
  // Runs after the configured windows exist, so the hook can reach them by label.
  if (setup_) {
    if (auto done = setup_(*this); !done) {
      std::fprintf(stderr, "setup failed: %s\n", done.error().c_str());
      std::fflush(nullptr);
      std::_Exit(101);
    }
  }
}

// Joins the scripts in plugin order, so a later plugin's script can build on an earlier one. Only
// the application's plugins are asked, not the shell's own.
std::string GtkShell::page_scripts() const {
  std::string scripts;
  for (const auto& plugin : app_plugins_) scripts += plugin->page_script();
  return scripts;
}

// Labels have to be unique, because calls, events and window operations all find their window by
// label and find() stops at the first match. The entry joins windows_ before the page starts to
// load: the load, print and call handlers look the view up there and give up on one they do not
// know.
tessel::Status GtkShell::create_window(const WindowSpec& spec) {
  if (spec.label.empty()) return tessel::fail("a window needs a label");
  if (find(spec.label) != nullptr) return tessel::fail("a window with the label " + spec.label + " already exists");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The script carries the window's label and is built per window, so the content manager that
  // holds it is not shared between windows.
  const std::string script = host_script(spec.label, page_scripts());
  // Limits the script to pages of the application's scheme, on any host and path. Together with
  // the top-frame setting below, a foreign page or an embedded frame does not get the host object.
  const std::string own_pages = std::string(kAppScheme) + "://*/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  // The manager holds its own reference after the add, so the one from the constructor is
  // released. The same applies to the manager itself once the view has it.
  webkit_user_script_unref(user_script);

  // The content manager can be set only while the view is being constructed, hence g_object_new
  // with the property.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, spec.devtools);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // The minimum goes to the view rather than the window, so it counts the page area without title
  // bar or menu.
  gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(spec.min_width), static_cast<int>(spec.min_height));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  // Connected only when there is a hook, so on_print() can call it without a test; otherwise
  // printing takes the web view's normal way.
  if (print_hook_) g_signal_connect(view, "print", G_CALLBACK(on_print), this);
  if (spec.navigation) {
    // The hook lives as long as the web view.
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new NavigationHook(spec.navigation),
                          [](gpointer hook, GClosure*) { delete static_cast<NavigationHook*>(hook); },
                          static_cast<GConnectFlags>(0));
  }

  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(application_));
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), spec.app_menu);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorated);
  gtk_window_set_deletable(window, spec.closable);
  gtk_window_set_child(window, GTK_WIDGET(view));
  g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), this);
  // Growing or shrinking windows_ invalidates pointers that find(), find_view() and find_window()
  // returned earlier. Code that runs hooks or waits for a later turn therefore keeps the label and
  // looks the entry up again.
  windows_.push_back(WindowEntry{spec.label, window, view, {}});

  // Comes after the signals are connected and the entry is stored, so that no load event or call
  // from the page meets an unknown view.
  webkit_web_view_load_uri(view, page_uri(spec.url).c_str());
  if (spec.visible) gtk_window_present(window);
  return tessel::ok_status();
}

tessel::Status GtkShell::allow_file(std::string_view path) {
  if (scope_path(path).empty()) return tessel::fail("not an absolute path");
  access_.allow_file(path);
  return tessel::ok_status();
}

// The view need not end in a null character, so it is copied into a string for the C call. On
// failure the message is copied out before the error that owns it is freed.
tessel::Status GtkShell::open_url(std::string_view url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) return tessel::ok_status();
  std::string text = error != nullptr ? error->message : "no program opens this address";
  if (error != nullptr) g_error_free(error);
  return tessel::fail(std::move(text));
}

// Acts on two of the load events. Committed means that the new document replaces the old one, so
// the old listeners and a recorded end of the web process no longer apply. Finished runs the page
// hooks. A view whose window is already gone from windows_ is ignored.
void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const WindowEntry* entry = self->find_view(view);
  if (entry == nullptr) return;
  // The listeners belong to the page that goes away; the new page has a web process that runs.
  if (event == WEBKIT_LOAD_COMMITTED) {
    self->events_.clear_page(entry->label);
    // find_view() returns a constant entry, so the one to change is looked up again through
    // windows_.
    for (WindowEntry& each : self->windows_)
      if (each.view == view) each.page_ended.clear();
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  const PageLoad load{entry->label, uri != nullptr ? uri : ""};
  for (const PageLoadHook& hook : self->page_hooks_) hook(*self, load);
}

// A page's print request: printed into the hook's file without a dialog, or
// left to the web view's print dialog. The page waits in window.print() until
// this returns, so the pages are drawn for the job before it goes on.
gboolean GtkShell::on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  // FALSE lets WebKit show its dialog, which happens when the hook names no file. TRUE says the
  // request is dealt with, and that includes the case without a suitable printer: a message is
  // logged and nothing is printed.
  auto* self = static_cast<GtkShell*>(data);
  const WindowEntry* entry = self->find_view(view);
  if (entry == nullptr) return FALSE;
  const std::optional<std::string> file = self->print_hook_(*self, entry->label);
  if (!file) return FALSE;
  const std::string printer = file_printer_name();
  if (printer.empty()) {
    std::fprintf(stderr, "page print of %s: there is no print-to-file printer\n", entry->label.c_str());
    return TRUE;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, printer.c_str());
  // Print settings take the target as a URI. The hook's path has to be absolute, because
  // g_filename_to_uri gives no result for a relative one.
  char* uri = g_filename_to_uri(file->c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  // The operation lives until its job is done.
  g_object_ref(operation);
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                     std::fprintf(stderr, "page print failed: %s\n", error != nullptr ? error->message : "unknown error");
                   }),
                   nullptr);
  // Releases the reference taken above. WebKit emits "finished" after "failed" too, so the failure
  // handler only logs and must not release anything itself.
  g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
  webkit_print_operation_print(operation);
  return TRUE;
}

// Keeps the reason in page_ended, where fail_page_call() finds it to explain unanswered calls,
// until the next committed load clears it. Clearing the listeners also matters for closing:
// on_close_request() would otherwise leave the decision to a page that can no longer answer.
void GtkShell::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  for (WindowEntry& entry : self->windows_) {
    if (entry.view != view) continue;
    entry.page_ended = termination_text(reason);
    std::fprintf(stderr, "window %s: the page's web process %s\n", entry.label.c_str(), entry.page_ended.c_str());
    self->events_.clear_page(entry.label);
  }
}

// FALSE lets GTK go on and destroy the window; TRUE keeps it open. The window hooks run first in
// either case, and only then is it checked whether a page listens.
gboolean GtkShell::on_close_request(GtkWindow* window, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const WindowEntry* entry = self->find_window(window);
  if (entry == nullptr) return FALSE;
  // A copy, because a hook may create or remove windows and so invalidate the entry.
  const std::string label = entry->label;
  self->window_event(WindowEvent{WindowEvent::Kind::close_requested, label, false});
  // A page that listens decides: it destroys the window or keeps it.
  if (self->events_.pages_for(kCloseRequestedEvent, label).empty()) return FALSE;
  self->publish(label, std::string(kCloseRequestedEvent), Json(nullptr), "");
  return TRUE;
}

void GtkShell::on_window_destroyed(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const WindowEntry* entry = self->find_window(GTK_WINDOW(widget));
  if (entry == nullptr) return;
  // The label is copied before the entry that holds it is erased. Erasing comes before the hooks,
  // so they already see has_window() as false and may create a new window under the same label.
  const std::string label = entry->label;
  std::erase_if(self->windows_, [widget](const WindowEntry& e) { return GTK_WIDGET(e.window) == widget; });
  self->events_.clear_page(label);
  self->window_event(WindowEvent{WindowEvent::Kind::destroyed, label, false});
  // The window's own page has no listeners left by now, so this is for those that remain
  // elsewhere.
  self->publish(label, std::string(kDestroyedEvent), Json(nullptr), "");
}

// Fires when the window gains the focus and when it loses it; the flag in the event tells which.
void GtkShell::on_active_changed(GObject* window, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const WindowEntry* entry = self->find_window(GTK_WINDOW(window));
  if (entry == nullptr) return;
  self->window_event(
      WindowEvent{WindowEvent::Kind::focused, entry->label, static_cast<bool>(gtk_window_is_active(GTK_WINDOW(window)))});
}

// Publishes one targeted event per window. Since publish() also serves application listeners each
// time, one of them that listens for this event runs three times when three windows are open.
void GtkShell::on_theme_changed(GObject* settings, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const Json theme(gtk_compat::theme(GTK_SETTINGS(settings)));
  for (const WindowEntry& entry : self->windows_)
    self->publish(entry.label, std::string(kThemeChangedEvent), theme, "");
}

void GtkShell::window_event(const WindowEvent& event) {
  for (const WindowEventHook& hook : window_hooks_) hook(*this, event);
}

void GtkShell::menu_click(const std::string& id) {
  const MenuEvent event{id};
  for (const MenuEventHook& hook : menu_hooks_) hook(*this, event);
}

// Runs a standard menu item on the active window. It does nothing when no window is active, when
// the active one is not in windows_, or when the name has no branch here.
void GtkShell::predefined_item(const std::string& name) {
  GtkWindow* active = gtk_application_get_active_window(application_);
  const WindowEntry* entry = active != nullptr ? find_window(active) : nullptr;
  if (entry == nullptr) return;
  if (name == "CloseWindow") {
    // Goes the normal way of closing, so a page that listens for the close request can still keep
    // the window.
    request_close(entry->label);
  } else if (name == "Copy") {
    webkit_web_view_execute_editing_command(entry->view, WEBKIT_EDITING_COMMAND_COPY);
  } else if (name == "Cut") {
    webkit_web_view_execute_editing_command(entry->view, WEBKIT_EDITING_COMMAND_CUT);
  } else if (name == "Paste") {
    webkit_web_view_execute_editing_command(entry->view, WEBKIT_EDITING_COMMAND_PASTE);
  }
}

// One scheme carries both kinds of request: a path that names a command becomes a call, and every
// other path is served as an asset. A missing path counts as the root.
void GtkShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string request_path = path != nullptr ? path : "/";
  if (auto command = ipc_command_from_path(request_path)) {
    self->handle_call(request, *command);
    return;
  }
  serve_asset(request, self->context_.assets.get(), request_path);
}

void GtkShell::handle_call(WebKitURISchemeRequest* request, const std::string& command) {
  // Made before any check, so that each refusal below can answer the request.
  Reply reply(scheme_reply_sink(request));
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const WindowEntry* entry = view != nullptr ? find_view(view) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* view_uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  // view_uri is the address of the top page and says nothing about a frame inside it; the Origin
  // header, where the request has one, covers that.
  const std::string origin = gtk_compat::origin_header(request);
  // The bridge serves only the application's own pages: a window that
  // navigated elsewhere, or a frame of another origin, is refused.
  if (entry == nullptr || view_uri == nullptr || !is_app_page(view_uri) || method == nullptr ||
      std::string_view(method) != "POST" || (!origin.empty() && origin != kAppOrigin)) {
    reply.reject("command " + command + " is not allowed from this page");
    return;
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* type = headers != nullptr ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
  // A request that states no type is taken as JSON.
  const std::string content_type = type != nullptr ? type : "application/json";
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  Bytes bytes;
  // There are three outcomes: an error, true when the body is complete, and false when more is
  // left. The limit is 1 << 20, or 1,048,576 bytes, so a body of 5 MiB leaves this function with
  // its first part in bytes and the rest still in the stream. Such a call is routed later and can
  // be overtaken by smaller ones sent after it.
  const tessel::Result<bool> first = gtk_compat::read_body(stream, bytes, kBodyReadOnMainLoop);
  if (!first || *first) {
    if (stream != nullptr) g_object_unref(stream);
    if (!first) return reply.reject(command + ": " + first.error());
    route_call(entry->label, command, content_type, std::move(bytes), std::move(reply));
    return;
  }
  // A large body is read on a worker, where copying it holds nobody up. The
  // stream copies from the request's bytes in memory, which stay with it
  // until it goes; it goes on the main thread, where WebKit's objects belong.
  tasks_.spawn([this, stream, label = entry->label, command, content_type, bytes = std::move(bytes),
                reply = std::move(reply)]() mutable {
    const tessel::Result<bool> rest = gtk_compat::read_body(stream, bytes, std::numeric_limits<std::size_t>::max());
    post_to_main([this, stream, label = std::move(label), command = std::move(command),
                  content_type = std::move(content_type), bytes = std::move(bytes), reply = std::move(reply),
                  error = rest ? std::string() : rest.error()]() mutable {
      // Released before the error is looked at, so both outcomes drop the reference, and on the
      // main thread as needed.
      g_object_unref(stream);
      if (!error.empty()) return reply.reject(command + ": " + error);
      route_call(label, command, content_type, std::move(bytes), std::move(reply));
    });
  });
}

// Both ways of reading a body end here. It parses the body by its content type and hands the call
// to the router, or rejects it with the reason; the window and its page are looked up afresh by
// label.
void GtkShell::route_call(const std::string& label, const std::string& command, const std::string& content_type,
                          Bytes body, Reply reply) {
  // The window may have gone, or left the application's pages, while its
  // call's body was read.
  const WindowEntry* entry = find(label);
  const char* view_uri = entry != nullptr ? webkit_web_view_get_uri(entry->view) : nullptr;
  if (view_uri == nullptr || !is_app_page(view_uri)) {
    reply.reject("command " + command + " is not allowed from this page");
    return;
  }
  IpcBodyResult parsed = ipc_body(content_type, std::move(body));
  if (!parsed.body) {
    reply.reject(command + ": " + parsed.error);
    return;
  }
  // The origin can be filled in as a constant, because handle_call() turned away requests that
  // state a different one.
  Invoke call{command, std::move(*parsed.body), label, std::string(kAppOrigin), reply};
  router_->route(*this, call);
}

// Serves two audiences. Application listeners are looked up right away and each runs in a task of
// its own with its own copy of the event; pages are served in a turn of the main loop, where
// WebKit may be called. source reaches the application listeners but is not passed on to pages.
void GtkShell::publish(std::optional<std::string> target, std::string event, Json payload, std::string source) {
  for (const EventHandler& handler : events_.app_listeners_for(event)) {
    // Copied rather than moved, since event and payload are still needed for the next listener and
    // for the pages.
    AppEvent copy{event, payload, source};
    tasks_.spawn([handler, copy = std::move(copy)] { handler(copy); });
  }
  post_to_main([this, target = std::move(target), event = std::move(event), payload = std::move(payload)] {
    // The JSON text is made once and shared by all receiving pages. Which pages receive it is
    // settled in this turn, so a window that closed since publish() was called is skipped.
    const std::string text = json_text(payload);
    for (const std::string& page : events_.pages_for(event, target))
      if (const WindowEntry* entry = find(page)) deliver(*entry, event, target, text);
  });
}

void GtkShell::deliver(const WindowEntry& entry, const std::string& event, const std::optional<std::string>& target,
                       const std::string& payload_text) {
  // Checked for each delivery, because a window may have navigated away from the application's
  // pages after its page began to listen.
  const char* uri = webkit_web_view_get_uri(entry.view);
  if (uri == nullptr || !is_app_page(uri)) return;
  GVariantBuilder builder;
  // Each key of the dictionary becomes a variable of that name in kDeliverScript. Passing the
  // texts as arguments rather than pasting them into the script means that quotes in a payload
  // need no escaping.
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&builder, "{sv}", "target", g_variant_new_string(target ? target->c_str() : ""));
  g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(payload_text.c_str()));
  // No callback is given, so an error that the page's handler throws is not reported here. The
  // call takes over the floating dictionary, which needs no release.
  webkit_web_view_call_async_javascript_function(entry.view, kDeliverScript, -1, g_variant_builder_end(&builder),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The pointer is good only until windows_ changes, so it must not be kept across hooks or later
// turns. An unknown label gives null.
const GtkShell::WindowEntry* GtkShell::find(std::string_view label) const {
  for (const WindowEntry& entry : windows_)
    if (entry.label == label) return &entry;
  return nullptr;
}

const GtkShell::WindowEntry* GtkShell::find_view(WebKitWebView* view) const {
  for (const WindowEntry& entry : windows_)
    if (entry.view == view) return &entry;
  return nullptr;
}

// Compares addresses without touching the window, so it also works for one that is being
// destroyed, as in on_window_destroyed().
const GtkShell::WindowEntry* GtkShell::find_window(GtkWindow* window) const {
  for (const WindowEntry& entry : windows_)
    if (entry.window == window) return &entry;
  return nullptr;
}

std::vector<std::string> GtkShell::window_labels() const {
  std::vector<std::string> labels;
  for (const WindowEntry& entry : windows_) labels.push_back(entry.label);
  return labels;
}

bool GtkShell::has_window(std::string_view label) const { return find(label) != nullptr; }

// Reads the state straight from GTK instead of keeping a copy, so it belongs on the main thread.
// The theme comes from the global settings and is the same for all windows.
std::optional<WindowInfo> GtkShell::window_info(std::string_view label) const {
  const WindowEntry* entry = find(label);
  if (entry == nullptr) return std::nullopt;
  WindowInfo info;
  const char* title = gtk_window_get_title(entry->window);
  info.title = title != nullptr ? title : "";
  gtk_compat::inner_size(entry->window, GTK_WIDGET(entry->view), info.inner_width, info.inner_height);
  info.visible = gtk_widget_get_visible(GTK_WIDGET(entry->window));
  info.focused = gtk_window_is_active(entry->window);
  info.minimized = gtk_compat::is_minimized(entry->window);
  info.theme = gtk_compat::theme(gtk_settings_get_default());
  return info;
}

std::optional<bool> GtkShell::is_focused(std::string_view label) const {
  const WindowEntry* entry = find(label);
  if (entry == nullptr) return std::nullopt;
  return static_cast<bool>(gtk_window_is_active(entry->window));
}

// The window is looked up only in the posted turn, so the result is true even for an unknown
// label. gtk_window_close emits the close request, which means on_close_request() can still keep
// the window open.
bool GtkShell::request_close(std::string_view label) {
  post_to_main([this, target = std::string(label)] {
    if (const WindowEntry* entry = find(target)) gtk_window_close(entry->window);
  });
  return true;
}

bool GtkShell::set_window_title(std::string_view label, const std::string& title) {
  const WindowEntry* entry = find(label);
  if (entry == nullptr) return false;
  gtk_window_set_title(entry->window, title.c_str());
  return true;
}

// Returns false for an unknown label. For destroy, true means that the window existed when asked;
// the window itself goes later.
bool GtkShell::window_action(std::string_view label, WindowAction action) {
  const WindowEntry* entry = find(label);
  if (entry == nullptr) return false;
  switch (action) {
    case WindowAction::show: gtk_widget_set_visible(GTK_WIDGET(entry->window), TRUE); break;
    case WindowAction::focus: gtk_window_present(entry->window); break;
    case WindowAction::unminimize: gtk_window_unminimize(entry->window); break;
    case WindowAction::destroy:
      // Not inside the calling page's own request: the window goes in a later turn.
      post_to_main([this, target = std::string(label)] {
        // Unlike request_close(), this skips the close request, so the page is not asked again. A
        // page that listened for the close request ends its window this way. on_window_destroyed()
        // still runs and does the cleanup.
        if (const WindowEntry* e = find(target)) gtk_window_destroy(e->window);
      });
      break;
  }
  return true;
}

void GtkShell::emit(std::string_view event, const Json& payload) {
  publish(std::nullopt, std::string(event), payload, "");
}

void GtkShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  publish(std::string(label), std::string(event), payload, "");
}

// The handler will run in a task started by publish(), not on the main loop, so work on windows
// has to go through run_on_main().
ListenerId GtkShell::listen(std::string event, EventHandler handler) {
  return events_.add_app_listener(std::move(event), std::move(handler));
}

void GtkShell::run_on_main(std::function<void()> job) { post_to_main(std::move(job)); }

void GtkShell::spawn(std::function<void()> task) { tasks_.spawn(std::move(task)); }

// The code is stored before the loop is told to quit, because run() reads it as soon as the loop
// ends. Windows get no close request this way.
void GtkShell::exit(int code) {
  post_to_main([this, code] {
    exit_code_ = code;
    g_application_quit(G_APPLICATION(application_));
  });
}

// Calls done once on the main loop, with the PNG bytes of the visible part of the page, or with
// nothing when the window is unknown or WebKit gives no picture.
void GtkShell::snapshot_png(std::string_view label,
                            std::function<void(std::optional<std::vector<std::uint8_t>>)> done) {
  post_to_main([this, target = std::string(label), done = std::move(done)]() mutable {
    const WindowEntry* entry = find(target);
    if (entry == nullptr) {
      done(std::nullopt);
      return;
    }
    using Done = std::function<void(std::optional<std::vector<std::uint8_t>>)>;
    webkit_web_view_get_snapshot(
        entry->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // Takes back the callback allocated for the C interface below, so it is freed on every
          // way out.
          std::unique_ptr<Done> callback(static_cast<Done*>(data));
          GError* error = nullptr;
          GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (texture == nullptr) {
            if (error != nullptr) g_error_free(error);
            (*callback)(std::nullopt);
            return;
          }
          GBytes* png = gdk_texture_save_to_png_bytes(texture);
          g_object_unref(texture);
          gsize size = 0;
          const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(png, &size));
          // Copies the bytes, because they belong to png and go with its release on the next line.
          std::vector<std::uint8_t> out(bytes, bytes + size);
          g_bytes_unref(png);
          (*callback)(std::move(out));
        },
        new Done(std::move(done)));
  });
}

// Runs the body in the page and calls done with the result as JSON text, or with nothing when the
// window is unknown or the script fails. A script without a result therefore answers the text
// "null", which differs from no value at all.
void GtkShell::call_page_function(std::string_view label, const std::string& body,
                                  std::function<void(std::optional<std::string>)> done) {
  post_to_main([this, target = std::string(label), body, done = std::move(done)]() mutable {
    const WindowEntry* entry = find(target);
    if (entry == nullptr) {
      done(std::nullopt);
      return;
    }
    // What the C callback needs later. It holds the label by value, since the window may be gone
    // when the answer comes.
    struct Call {
      GtkShell* shell;
      std::string label;
      std::function<void(std::optional<std::string>)> done;
    };
    const std::string wrapped = json_answering_body(body);
    webkit_web_view_call_async_javascript_function(
        entry->view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value == nullptr) {
            call->shell->fail_page_call(WEBKIT_WEB_VIEW(source), error, std::move(call->label), std::move(call->done));
            // The error is freed right after the call, so fail_page_call() must read it before
            // returning and must not carry it into its later turn.
            if (error != nullptr) g_error_free(error);
            return;
          }
          // The wrapper answers with a string that already holds JSON, so it is taken as it is and
          // not encoded again. g_free accepts the null pointer of the other branch.
          char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
          std::string json = text != nullptr ? text : "null";
          g_free(text);
          g_object_unref(value);
          call->done(std::move(json));
        },
        new Call{this, target, std::move(done)});
  });
}

// Logs why a page call gave no result and answers done with nothing. Script errors and the like
// are reported at once; a call cut short by the end of its page is explained a turn later, when
// the reason is known.
void GtkShell::fail_page_call(WebKitWebView* view, const GError* error, std::string label,
                              std::function<void(std::optional<std::string>)> done) {
  // Captures the label by value because the posted job uses a copy of this function after the
  // caller's variables are gone.
  const auto report = [label](const std::string& why) {
    std::fprintf(stderr, "page script failed in window %s: %s\n", label.c_str(), why.c_str());
  };
  // The page answers its result as JSON text, so an answer without a value
  // means that none came: the page went away before its script ended. The
  // view learns why its web process ended after the call does, so the text
  // is made in a later turn of the main loop.
  if (error == nullptr || error->domain != WEBKIT_JAVASCRIPT_ERROR || error->code != WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT) {
    report(error != nullptr ? error->message : "unknown error");
    done(std::nullopt);
    return;
  }
  // The reference keeps the view's memory from being reused until the job has run; otherwise a new
  // view at the same address could be mistaken for this one in find_view().
  g_object_ref(view);
  post_to_main([this, view, report, done = std::move(done)] {
    const WindowEntry* entry = find_view(view);
    g_object_unref(view);
    // The cases go from the most final to the least: no entry means that the window is gone, a
    // recorded reason means that the web process ended, and otherwise the page was replaced. After
    // a crash the text reads "the page's web process crashed before the script answered".
    if (entry == nullptr) report("the window closed before the script answered");
    else if (!entry->page_ended.empty()) report("the page's web process " + entry->page_ended + " before the script answered");
    else report("the page went away before the script answered");
    done(std::nullopt);
  });
}

// Returns only when the shell could not start, and then the shell is destroyed as usual. After a
// run the process ends with the resulting code, so callers must not count on code that follows
// this call.
tessel::Error run_shell(app::AppContext context, Builder builder, std::vector<std::string> args) {
  GtkShell shell(std::move(context), std::move(builder));
  auto ran = shell.run(args);
  if (!ran) return std::move(ran).take_error();
  // The process ends here, without tearing the shell down: workers may still
  // be busy with calls that nobody waits for any more.
  std::fflush(nullptr);
  std::_Exit(*ran);
}

}  // namespace webshell
