// Entry of the test build of Quarn 5. Beside the application's own
// behaviour it understands switches that window tests use:
//   --test-script=FILE    run FILE as an async function body in the main
//                         window's page once it has loaded, print
//                         "TEST-RESULT <json>" and the window title as
//                         "TEST-TITLE <title>", then exit 0
//   --test-snapshot=FILE  with --test-script: after the script, write a PNG
//                         snapshot of the main window's web view to FILE
//   --test-window-script=LABEL=FILE
//                         run FILE in the page of window LABEL once it has
//                         loaded and print "TEST-WINDOW <label> <json>"
//   --test-fail-context   make the context build fail
//   --test-slow-mesh-op   mesh_op answers its request bytes after 1 s
//   --test-echo-mesh-op   mesh_op answers its request bytes at once
//   --test-dialogs        the file dialogs ask no one: each takes the next
//                         answer queued with test_dialog_answer (cancelled
//                         when none is), and prints "TEST-DIALOG <kind>
//                         <options>"
//   --test-main-loop-probe
//                         time the main loop's delays; test_main_loop_probe
//                         answers them since its last call
//   --test-announce       print "TEST-BUS <session bus address>" at setup
//   --test-record-plugin-calls
//                         print "TEST-PLUGIN-CALL <command> <json body>" for
//                         every call that reaches a registered plugin
//   --test-record-commands
//                         print "TEST-COMMAND <window> <command> <answer>"
//                         for every application command answered, the
//                         answer as JSON ("REJECTED <json>" for a
//                         rejection, "<raw>" for raw bytes)
//   --test-print-to-file=FILE
//                         print_pdf prints without a dialog through GTK's
//                         print-to-file printer into FILE
//   --test-page-print-to-file=FILE
//                         a page's own print (window.print(), the print
//                         preview window's) goes without a dialog through
//                         GTK's print-to-file printer into FILE
//   --test-http-scope=PATTERN
//                         the HTTP commands may also reach the addresses of
//                         the URL pattern (a server of the test)
// and commands for the pages: test_state answers the managed states, the
// windows and the later launches received; test_log {line} prints
// "TEST-LOG <line>"; test_dialog_answer {kind: "open" | "save", path: text
// or null} queues a dialog's answer, {kind: "message", error: text} makes the
// next message box fail with that text; test_main_loop_probe answers
// {longest_ms, blocked_ms, main_cpu_ms, ticks, peak_rss_mb}.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "main_loop_probe.h"
#include "quarn/bodies.h"
#include "quarn/print/gtk_pdf_printer.h"
#include "quarn/print/print_request.h"
#include "quarn/run.h"
#include "test_dialogs.h"
#include "webshell/args.h"
#include "webshell/plugins.h"

namespace {

using webshell::Json;

struct TestOptions {
  std::string script;
  std::string snapshot;
  std::map<std::string, std::string> window_scripts;
  bool fail_context = false;
  bool slow_mesh_op = false;
  bool echo_mesh_op = false;
  bool dialogs = false;
  bool main_loop_probe = false;
  bool announce = false;
  bool record_plugin_calls = false;
  bool record_commands = false;
  std::string print_to_file;
  std::string page_print_to_file;
  std::string http_scope;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> take_test_options(const std::vector<std::string>& args, TestOptions& options) {
  std::vector<std::string> rest;
  for (const std::string& arg : args) {
    const std::string_view a(arg);
    if (a.starts_with("--test-script=")) {
      options.script = read_file(std::string(a.substr(14)));
    } else if (a.starts_with("--test-snapshot=")) {
      options.snapshot = std::string(a.substr(16));
    } else if (a.starts_with("--test-window-script=")) {
      const std::string_view assignment = a.substr(21);
      const auto eq = assignment.find('=');
      if (eq != std::string_view::npos)
        options.window_scripts[std::string(assignment.substr(0, eq))] = read_file(std::string(assignment.substr(eq + 1)));
    } else if (a == "--test-fail-context") {
      options.fail_context = true;
    } else if (a == "--test-slow-mesh-op") {
      options.slow_mesh_op = true;
    } else if (a == "--test-echo-mesh-op") {
      options.echo_mesh_op = true;
    } else if (a == "--test-dialogs") {
      options.dialogs = true;
    } else if (a == "--test-main-loop-probe") {
      options.main_loop_probe = true;
    } else if (a == "--test-announce") {
      options.announce = true;
    } else if (a == "--test-record-plugin-calls") {
      options.record_plugin_calls = true;
    } else if (a == "--test-record-commands") {
      options.record_commands = true;
    } else if (a.starts_with("--test-print-to-file=")) {
      options.print_to_file = std::string(a.substr(21));
    } else if (a.starts_with("--test-page-print-to-file=")) {
      options.page_print_to_file = std::string(a.substr(26));
    } else if (a.starts_with("--test-http-scope=")) {
      options.http_scope = std::string(a.substr(18));
    } else {
      rest.push_back(arg);
    }
  }
  return rest;
}

void print_line(const std::string& line) {
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// What the test build records for test_state: the second launches it took,
// and how many lines the pages logged (a window's script can wait for another's).
struct TestRecords {
  std::mutex lock;
  Json launches = Json::array();
  std::size_t logged_lines = 0;
};

Json test_state(webshell::Runtime& runtime, TestRecords& second) {
  Json state = Json::object();
  state["quitting"] = runtime.state<quarn::Quitting>().load();
  runtime.state<quarn::PendingOpens>().with([&](const quarn::PendingOpensData& pending) {
    state["pending_files"] = pending.files;
    state["frontend_ready"] = pending.frontend_ready;
  });
  state["tab_payloads"] = runtime.state<quarn::PendingTabPayloads>().with(
      [](const quarn::TabPayloadStore& store) { return store.payloads.size(); });
  runtime.state<quarn::ServerUrlOverride>().with([&](const std::optional<std::string>& address) {
    state["server_url_override"] = address ? Json(*address) : Json(nullptr);
  });
  state["windows"] = runtime.window_labels();
  std::lock_guard guard(second.lock);
  state["second_launches"] = second.launches;
  state["logged_lines"] = second.logged_lines;
  return state;
}

// Runs the main window's script, prints its result and the title, takes the
// snapshot when one is asked for (after the script, so the picture shows what
// the script left on the page), then exits.
void finish_script(webshell::Runtime& runtime, std::shared_ptr<const TestOptions> options) {
  runtime.call_page_function("main", options->script, [&runtime, options](std::optional<std::string> result) {
    print_line("TEST-RESULT " + (result ? *result : std::string("<failed>")));
    auto info = runtime.window_info("main");
    print_line("TEST-TITLE " + (info ? info->title : std::string("<none>")));
    if (options->snapshot.empty()) {
      runtime.exit(0);
      return;
    }
    runtime.snapshot_png("main", [&runtime, options](std::optional<std::vector<std::uint8_t>> png) {
      if (png) {
        std::ofstream out(options->snapshot, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
      }
      runtime.exit(0);
    });
  });
}

// Prints a command's answer, then hands it to the page.
class RecordingSink final : public webshell::ReplySink {
 public:
  RecordingSink(std::string call, webshell::Reply inner) : call_(std::move(call)), inner_(std::move(inner)) {}
  void send_json(const Json& value) override {
    print_line("TEST-COMMAND " + call_ + " " + value.dump());
    inner_.resolve(value);
  }
  void send_raw(webshell::Bytes bytes) override {
    print_line("TEST-COMMAND " + call_ + " <raw>");
    inner_.resolve_raw(std::move(bytes));
  }
  void send_rejection(const Json& value) override {
    print_line("TEST-COMMAND " + call_ + " REJECTED " + value.dump());
    inner_.reject(value.is_string() ? value.get<std::string>() : value.dump());
  }

 private:
  std::string call_;
  webshell::Reply inner_;
};

// A registered plugin whose calls are printed before it answers them.
class RecordingPlugin final : public webshell::Plugin {
 public:
  explicit RecordingPlugin(std::unique_ptr<webshell::Plugin> inner) : inner_(std::move(inner)) {}
  std::string_view name() const override { return inner_->name(); }
  tessel::Status initialize(webshell::PluginHost& host) override { return inner_->initialize(host); }
  std::string page_script() const override { return inner_->page_script(); }
  bool handle(webshell::PluginCall& call) override {
    const Json* body = call.invoke.body.json();
    print_line("TEST-PLUGIN-CALL " + call.invoke.command + " " + (body != nullptr ? body->dump() : "<raw>"));
    return inner_->handle(call);
  }

 private:
  std::unique_ptr<webshell::Plugin> inner_;
};

// test_dialog_answer {kind, path}: queues the answer of the next dialog of
// that kind.
void queue_dialog_answer(quarn::test_build::ScriptedDialogs& dialogs, webshell::Invoke& call) {
  std::string kind;
  std::optional<std::string> path, error;
  webshell::ArgReader args(call);
  if (!args.text("kind", kind).optional_text("path", path).optional_text("error", error).ok())
    return call.reply.reject(args.error());
  if (kind == "message" && error) {
    dialogs.fail_next_message(std::move(*error));
    return call.reply.resolve(Json(nullptr));
  }
  if (!dialogs.queue(kind, std::move(path)))
    return call.reply.reject("test_dialog_answer: unknown kind " + kind + " (open or save)");
  call.reply.resolve(Json(nullptr));
}

Json reading_json(const quarn::test_build::MainLoopReading& reading) {
  return Json{{"longest_ms", reading.longest_ms},
              {"blocked_ms", reading.blocked_ms},
              {"main_cpu_ms", reading.main_cpu_ms},
              {"ticks", reading.ticks},
              {"peak_rss_mb", reading.peak_rss_mb}};
}

// The test build's own services, made once and shared by its hooks.
struct TestServices {
  std::shared_ptr<quarn::test_build::ScriptedDialogs> dialogs;
  std::shared_ptr<quarn::test_build::MainLoopProbe> probe;
};

void install(const std::shared_ptr<TestOptions>& options, const TestServices& services, quarn::AppHooks& hooks,
             webshell::Builder& builder) {
  auto second = std::make_shared<TestRecords>();
  hooks.second_launch = [second, inner = hooks.second_launch](webshell::Runtime& runtime,
                                                              const std::vector<std::string>& args,
                                                              const std::string& cwd) {
    Json launch{{"args", args}, {"cwd", cwd}};
    print_line("TEST-SECOND-LAUNCH " + launch.dump());
    {
      std::lock_guard guard(second->lock);
      second->launches.push_back(std::move(launch));
    }
    if (inner) inner(runtime, args, cwd);
  };
  hooks.invoke = [options, services, second, inner = hooks.invoke](webshell::Runtime& runtime,
                                                                  webshell::Invoke& call) {
    if (call.command == "test_dialog_answer" && services.dialogs) {
      queue_dialog_answer(*services.dialogs, call);
      return true;
    }
    if (call.command == "test_main_loop_probe" && services.probe) {
      call.reply.resolve(reading_json(services.probe->take()));
      return true;
    }
    if (call.command == "test_state") {
      call.reply.resolve(test_state(runtime, *second));
      return true;
    }
    if (call.command == "test_log") {
      std::string line;
      webshell::ArgReader args(call);
      if (!args.text("line", line).ok()) {
        call.reply.reject(args.error());
      } else {
        print_line("TEST-LOG " + line);
        {
          std::lock_guard guard(second->lock);
          ++second->logged_lines;
        }
        call.reply.resolve(Json(nullptr));
      }
      return true;
    }
    if (options->record_commands)
      call.reply = webshell::Reply(std::make_shared<RecordingSink>(call.window_label + " " + call.command, call.reply));
    return inner(runtime, call);
  };
  if (options->announce) {
    hooks.setup = [inner = hooks.setup](webshell::Runtime& runtime) {
      const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      print_line(std::string("TEST-BUS ") + (bus != nullptr ? bus : ""));
      return inner(runtime);
    };
  }
  if (services.probe) {
    hooks.setup = [probe = services.probe, inner = hooks.setup](webshell::Runtime& runtime) {
      probe->start();
      return inner(runtime);
    };
  }
  if (!options->page_print_to_file.empty()) {
    builder.on_page_print([file = options->page_print_to_file](webshell::Runtime&, const std::string& label) {
      print_line("TEST-PAGE-PRINT " + label);
      return std::optional<std::string>(file);
    });
  }
  auto started = std::make_shared<std::map<std::string, bool>>();
  builder.on_page_load([options, started](webshell::Runtime& runtime, const webshell::PageLoad& load) {
    if ((*started)[load.window_label]) return;
    (*started)[load.window_label] = true;
    if (auto it = options->window_scripts.find(load.window_label); it != options->window_scripts.end()) {
      const std::string label = load.window_label;
      runtime.call_page_function(label, it->second, [label](std::optional<std::string> result) {
        print_line("TEST-WINDOW " + label + " " + (result ? *result : std::string("<failed>")));
      });
    }
    if (load.window_label != "main" || options->script.empty()) return;
    finish_script(runtime, options);
  });
}

}  // namespace

int main(int argc, char** argv) {
  auto options = std::make_shared<TestOptions>();
  auto args = take_test_options(std::vector<std::string>(argv, argv + argc), *options);
  quarn::StartOptions start;
  start.bodies = quarn::default_command_bodies();
  if (options->fail_context) {
    start.build_context = [](std::unique_ptr<app::EmbeddedAssetProvider>) -> app::AppContext {
      throw std::runtime_error("the test build was asked to fail");
    };
  }
  if (options->echo_mesh_op) {
    start.bodies.mesh_op = [](webshell::Bytes request) -> tessel::Result<webshell::Bytes> { return request; };
  }
  if (options->slow_mesh_op) {
    start.bodies.mesh_op = [](webshell::Bytes request) -> tessel::Result<webshell::Bytes> {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      return request;
    };
  }
  if (!options->print_to_file.empty()) {
    start.bodies.print_pdf = [file = options->print_to_file](webshell::Runtime& runtime,
                                                             webshell::Bytes request) -> tessel::Result<Json> {
      quarn::print::GtkPdfPrinter printer([&runtime](std::function<void()> job) { runtime.run_on_main(std::move(job)); },
                                          file);
      if (auto printed = quarn::print::print_pdf_job(std::move(request), printer); !printed)
        return std::move(printed).take_error();
      return Json(nullptr);
    };
  }
  if (!options->http_scope.empty()) {
    start.build_context = [pattern = options->http_scope, inner = std::move(start.build_context)](
                              std::unique_ptr<app::EmbeddedAssetProvider> assets) {
      app::AppContext context = inner ? inner(std::move(assets)) : app::build_app_context(std::move(assets));
      for (app::Capability& capability : context.access.capabilities)
        for (app::CommandScope& scope : capability.scopes)
          if (scope.command.starts_with("plugin:http|")) scope.allow.push_back({"", pattern, ""});
      return context;
    };
  }
  TestServices services;
  if (options->dialogs)
    services.dialogs = std::make_shared<quarn::test_build::ScriptedDialogs>(
        [](const std::string& line) { print_line("TEST-DIALOG " + line); });
  if (options->main_loop_probe) services.probe = std::make_shared<quarn::test_build::MainLoopProbe>();
  start.customize = [options, services](quarn::AppHooks& hooks, webshell::Builder& builder) {
    install(options, services, hooks, builder);
  };
  start.extend = [options, dialogs = services.dialogs](webshell::Builder& builder) {
    for (auto& plugin : builder.plugins()) {
      if (dialogs && plugin->name() == "dialog") plugin = webshell::dialog_plugin(dialogs);
      if (options->record_plugin_calls) plugin = std::make_unique<RecordingPlugin>(std::move(plugin));
    }
  };
  return quarn::app_main(std::move(args), std::move(start));
}
