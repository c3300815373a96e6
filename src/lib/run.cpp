// Start-up: the application context is built on a thread with an 8 MiB
// stack while the main thread waits; then the window shell runs.
#include "quarn/run.h"

#include <pthread.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/context.h"
#include "quarn/commands.h"

namespace quarn {
namespace {

constexpr std::size_t kContextStackSize = 8u * 1024 * 1024;

struct ContextJob {
  bool fail = false;
  std::optional<app::AppContext> context;
};

void* context_thread_body(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  if (job->fail) return nullptr;
  job->context = app::build_app_context(std::make_unique<app::EmbeddedAssetProvider>(app::compiled_asset_provider()));
  return nullptr;
}

// Runs the context build on its own thread; the error text when the thread
// cannot start or the build produced nothing.
std::optional<std::string> build_context(ContextJob& job) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return "cannot prepare the context thread";
  pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread;
  int started = pthread_create(&thread, &attributes, context_thread_body, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) return "cannot start the context thread";
  pthread_join(thread, nullptr);
  if (!job.context) return "the application context could not be built";
  return std::nullopt;
}

}  // namespace

int run(std::vector<std::string> args, const TestHooks& test_hooks) {
  ContextJob job;
  job.fail = test_hooks.fail_context_build;
  if (auto error = build_context(job)) {
    std::fprintf(stderr, "quarn-host: %s\n", error->c_str());
    return 101;
  }
  webshell::ShellHooks hooks;
  hooks.invoke_handler = invoke_handler;
  if (test_hooks.install) test_hooks.install(hooks);
  return webshell::run_shell(std::move(*job.context), std::move(hooks), std::move(args));
}

}  // namespace quarn
