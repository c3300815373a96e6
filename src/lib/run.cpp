// Start-up: the application context is built on a thread with an 8 MiB
// stack while the main thread waits; then the window shell runs.
#include "quarn/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "webshell/folders.h"

namespace quarn {
namespace {

// Brings the program from its argument list to the window shell's event loop. The context is built
// first, on a helper thread that is joined before anything else happens, because its identifier
// decides the settings folder the setup hook receives. Hooks, command bodies and launch data are
// then assembled into a builder, which goes to the shell together with the context. A failed
// context build ends the process on the spot, while a shell build error travels back through run
// to app_main.
constexpr std::size_t kContextStackSize = 8u * 1024 * 1024;

// Carries the input to the context thread and the result back; it needs no lock because the
// starting thread touches it again only after the join.
struct ContextJob {
  ContextBuilder build;
  std::unique_ptr<app::EmbeddedAssetProvider> provider;
  std::optional<app::AppContext> context;
};

// The whole body of the context thread. A failure escaping the build ends
// the thread without a context.
void* context_thread_body(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), "app-context");
  try {
    job->context = job->build(std::move(job->provider));
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

[[noreturn]] void fail_start(const std::string& line) {
  std::fprintf(stderr, "quarn-host: %s\n", line.c_str());
  std::fflush(nullptr);
  // Ends the process without destructors or exit handlers, which is why the streams are flushed by
  // hand just before.
  std::_Exit(101);
}

app::AppContext build_context(ContextBuilder build) {
  ContextJob job{std::move(build),
                 std::make_unique<app::EmbeddedAssetProvider>(app::compiled_asset_provider()), std::nullopt};
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0)
    fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
  pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, context_thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  // The job lives on this stack frame, so the thread must have finished before the function reads
  // the context or returns.
  pthread_join(thread, nullptr);
  if (!job.context) fail_start("creating the generated application context failed");
  return std::move(*job.context);
}

std::string working_directory() {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string() : here.string();
}

}  // namespace

tessel::Error run(std::vector<std::string> args, StartOptions options) {
  auto last_focused = std::make_shared<LastFocusedWindow>();
  ContextBuilder build = options.build_context ? std::move(options.build_context) : ContextBuilder(app::build_app_context);
  app::AppContext context = build_context(std::move(build));
  // The arguments are copied here because the shell still needs the full list, which is moved into
  // it at the end.
  LaunchSetup launch{args, webshell::user_folders(context.config.identifier).app_config, working_directory()};
  AppHooks hooks =
      app_hooks(last_focused, std::make_shared<const CommandBodies>(std::move(options.bodies)), std::move(launch));
  webshell::Builder builder;
  if (options.customize) options.customize(hooks, builder);
  assemble(builder, std::move(hooks));
  if (options.extend) options.extend(builder);
  return webshell::run_shell(std::move(context), std::move(builder), std::move(args));
}

int app_main(std::vector<std::string> args, StartOptions options) {
  tessel::Error error = run(std::move(args), std::move(options));
  std::fprintf(stderr, "quarn-host: running the application failed: %s\n", error.text.c_str());
  return 101;
}

}  // namespace quarn
