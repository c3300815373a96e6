// The Secret Service through libsecret: one item per name under the schema
// "app.quarn5.Secret" in the default collection. Each call is bounded: a
// keyring that waits on a prompt nobody answers is cancelled after a while
// and the call fails (the store then keeps the value in memory).
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "quarn/secrets/secret_store.h"

namespace quarn::secrets {
namespace {

// Answers the secret store with blocking libsecret calls and turns their outcomes into tessel
// results. Lookup, store and clear follow one path: copy the name into a terminated string, create
// a Cancellable, make the call in an inner scope under a Deadline, then read the error once that
// scope has closed. The Deadline's thread shares the GCancellable with the caller, so it must be
// joined before the Cancellable drops its reference, which the nested scope ensures. running()
// goes over GDBus instead, with its own time limit.
constexpr auto kCallLimit = std::chrono::seconds(10);

const SecretSchema* schema() {
  static const SecretSchema value = [] {
    // Value-initialised, so the entry after "name" has a null name, which ends the attribute list
    // for libsecret.
    SecretSchema schema{};
    schema.name = "app.quarn5.Secret";
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
  }();
  return &value;
}

// Cancels `cancellable` unless the call ends within the limit.
class Deadline {
 public:
  explicit Deadline(GCancellable* cancellable)
      : watcher_([this, cancellable] {
          std::unique_lock guard(lock_);
          // wait_for answers the predicate's value: true once done_ is set, even if that was
          // before the wait began, and false after ten seconds, when the cancel makes the blocked
          // call give up with an error.
          if (!done_cv_.wait_for(guard, kCallLimit, [this] { return done_; })) g_cancellable_cancel(cancellable);
        }) {}
  ~Deadline() {
    {
      std::lock_guard guard(lock_);
      // Set under the lock so that the watcher cannot test done_ as false and then miss the
      // notification before it sleeps.
      done_ = true;
    }
    done_cv_.notify_all();
    // A joinable std::thread must not be destroyed, and the watcher uses this object's members
    // until it ends.
    watcher_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable done_cv_;
  bool done_ = false;
  // Declared last so that the mutex, condition variable and flag exist before the thread starts to
  // use them.
  std::thread watcher_;
};

struct Cancellable {
  GCancellable* value = g_cancellable_new();
  ~Cancellable() { g_object_unref(value); }
};

// Takes ownership of `error` and frees it after copying the message; a null error gives, for
// example, "store: the Secret Service failed".
std::string error_text(std::string_view operation, GError* error) {
  std::string text = std::string(operation) + ": " + (error ? error->message : "the Secret Service failed");
  if (error) g_error_free(error);
  return text;
}

// A session bus is there without starting one (no autolaunch).
bool session_bus_present() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "bus");
}

class LibsecretBackend final : public SecretBackend {
 public:
  bool running() override {
    if (!session_bus_present()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
      g_clear_error(&error);
      return false;
    }
    // Asks the bus itself, for at most 2000 ms, whether the service name has an owner now, which
    // does not start the service.
    GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "NameHasOwner",
                                                   g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                   G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    g_object_unref(bus);
    if (answer == nullptr) {
      g_clear_error(&error);
      return false;
    }
    gboolean owned = FALSE;
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
    return owned == TRUE;
  }

  tessel::Result<std::optional<std::string>> lookup(std::string_view name) override {
    Cancellable cancellable;
    GError* error = nullptr;
    const std::string key(name);
    gchar* value = nullptr;
    {
      Deadline deadline(cancellable.value);
      value = secret_password_lookup_sync(schema(), cancellable.value, &error, "name", key.c_str(), nullptr);
    }
    if (error != nullptr) return tessel::fail(error_text("lookup", error));
    // Null without an error means no such item: a success with an empty optional, distinct from a
    // failure.
    if (value == nullptr) return std::optional<std::string>();
    std::string out(value);
    secret_password_free(value);
    return std::optional<std::string>(std::move(out));
  }

  tessel::Status store(std::string_view name, std::string_view value) override {
    Cancellable cancellable;
    GError* error = nullptr;
    const std::string key(name), text(value), label = "Quarn 5 " + key;
    gboolean stored = FALSE;
    {
      Deadline deadline(cancellable.value);
      stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
                                          cancellable.value, &error, "name", key.c_str(), nullptr);
    }
    if (!stored) return tessel::fail(error_text("store", error));
    return tessel::ok_status();
  }

  tessel::Status clear(std::string_view name) override {
    Cancellable cancellable;
    GError* error = nullptr;
    const std::string key(name);
    {
      Deadline deadline(cancellable.value);
      secret_password_clear_sync(schema(), cancellable.value, &error, "name", key.c_str(), nullptr);
    }
    // Decided by the error and not by the call's return value, which is also false when there was
    // nothing to clear; clearing an absent name thus succeeds.
    if (error != nullptr) return tessel::fail(error_text("clear", error));
    return tessel::ok_status();
  }
};

}  // namespace

std::unique_ptr<SecretBackend> libsecret_backend() { return std::make_unique<LibsecretBackend>(); }

}  // namespace quarn::secrets
