// Entry of the test build of Quarn 5. Beside the application's own
// behaviour it understands switches that window tests use:
//   --test-script=FILE    run FILE as an async function body in the main
//                         window's page once it has loaded, print
//                         "TEST-RESULT <json>" and the window title as
//                         "TEST-TITLE <title>", then exit 0
//   --test-snapshot=FILE  with --test-script: also write a PNG snapshot of
//                         the main window's web view to FILE first
//   --test-fail-context   make the context build fail
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/run.h"

namespace {

struct TestOptions {
  std::string script;
  std::string snapshot;
  bool fail_context = false;
};

std::vector<std::string> take_test_options(std::vector<std::string> args, TestOptions& options) {
  std::vector<std::string> rest;
  for (const std::string& arg : args) {
    const std::string_view a(arg);
    if (a.starts_with("--test-script=")) {
      std::ifstream in(std::string(a.substr(14)));
      options.script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (a.starts_with("--test-snapshot=")) {
      options.snapshot = std::string(a.substr(16));
    } else if (a == "--test-fail-context") {
      options.fail_context = true;
    } else {
      rest.push_back(arg);
    }
  }
  return rest;
}

void finish_script(webshell::Runtime& runtime, const TestOptions& options) {
  runtime.call_page_function("main", options.script, [&runtime](std::optional<std::string> result) {
    std::printf("TEST-RESULT %s\n", result ? result->c_str() : "<failed>");
    std::printf("TEST-TITLE %s\n", runtime.window_title("main").value_or("<none>").c_str());
    std::fflush(stdout);
    runtime.exit(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  auto options = std::make_shared<TestOptions>();
  auto args = take_test_options(std::vector<std::string>(argv, argv + argc), *options);
  quarn::TestHooks hooks;
  hooks.fail_context_build = options->fail_context;
  hooks.install = [options](webshell::ShellHooks& shell_hooks) {
    if (options->script.empty()) return;
    auto started = std::make_shared<bool>(false);
    shell_hooks.page_loaded = [options, started](webshell::Runtime& runtime, const webshell::PageLoad& load) {
      if (load.window_label != "main" || *started) return;
      *started = true;
      if (options->snapshot.empty()) {
        finish_script(runtime, *options);
        return;
      }
      runtime.snapshot_png("main", [&runtime, options](std::optional<std::vector<std::uint8_t>> png) {
        if (png) {
          std::ofstream out(options->snapshot, std::ios::binary);
          out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
        finish_script(runtime, *options);
      });
    };
  };
  return quarn::run(std::move(args), hooks);
}
