// Main-loop jobs through g_idle_add, which may be called from any thread.
#include "main_loop.h"

#include <glib.h>

#include <memory>
#include <utility>

namespace webshell {
namespace {

gboolean run_job(gpointer data) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
  (*job)();
  return G_SOURCE_REMOVE;
}

}  // namespace

void post_to_main(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), nullptr);
}

}  // namespace webshell
