// The desktop's secret store for the pages (the commands secret_get,
// secret_set and secret_delete): values kept by the Secret Service of the
// session (libsecret) when one is running, else in this process's memory for
// the session only, with one notice. Values are never logged or written to a
// plain file; error texts name the operation and never carry a value.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/result.h"

namespace quarn::secrets {

// The names the pages may use (a fixed list: the store is no general vault).
bool is_secret_name(std::string_view name);

// Where a stored value went.
enum class Kept { secret_service, memory };

// The Secret Service behind the store; the GTK build uses libsecret.
class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  // Whether a Secret Service answers on the session bus now (asked without
  // starting one: an activated keyring daemon could wait on an unlock prompt).
  virtual bool running() = 0;
  virtual tessel::Result<std::optional<std::string>> lookup(std::string_view name) = 0;
  virtual tessel::Status store(std::string_view name, std::string_view value) = 0;
  virtual tessel::Status clear(std::string_view name) = 0;
};

// libsecret on the session bus, under the schema "app.quarn5.Secret".
std::unique_ptr<SecretBackend> libsecret_backend();

class SecretStore {
 public:
  // `notice` hears, once, that values are kept for this session only.
  SecretStore(std::unique_ptr<SecretBackend> backend, std::function<void(std::string_view)> notice);

  tessel::Result<std::optional<std::string>> get(std::string_view name);
  tessel::Result<Kept> set(std::string_view name, std::string value);
  tessel::Status remove(std::string_view name);

 private:
  // Whether to use the backend; reports the fallback once.
  bool use_backend(std::string_view reason_if_not);

  std::unique_ptr<SecretBackend> backend_;
  std::function<void(std::string_view)> notice_;
  std::mutex lock_;
  std::map<std::string, std::string, std::less<>> memory_;
  bool noticed_ = false;
};

}  // namespace quarn::secrets
