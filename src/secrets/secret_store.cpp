// The secret store's rules: allowed names, the Secret Service when it runs,
// the session-only memory otherwise (and after a failing backend call).
#include "quarn/secrets/secret_store.h"

#include <utility>

namespace quarn::secrets {

// Keeps one rule over two places: a value goes to memory_ when the Secret Service could not take
// it, so the memory copy is the newer one and reads look there first. get, set and remove check
// the name, take lock_, and consult use_backend before they touch the service. A successful set
// drops the memory copy; a failed one falls back to it.
bool is_secret_name(std::string_view name) { return name == "server-bearer-token"; }

namespace {

tessel::Error bad_name(std::string_view operation, std::string_view name) {
  return tessel::fail(std::string(operation) + ": unknown secret name \"" + std::string(name) + "\"");
}

}  // namespace

SecretStore::SecretStore(std::unique_ptr<SecretBackend> backend, std::function<void(std::string_view)> notice)
    : backend_(std::move(backend)), notice_(std::move(notice)) {}

// Called with lock_ held. The backend is asked afresh on each call, so a service that starts later
// is picked up, while noticed_ limits the notice to one for the store's lifetime.
bool SecretStore::use_backend(std::string_view reason_if_not) {
  if (backend_ && backend_->running()) return true;
  if (!noticed_) {
    noticed_ = true;
    if (notice_) notice_(reason_if_not);
  }
  return false;
}

tessel::Result<std::optional<std::string>> SecretStore::get(std::string_view name) {
  if (!is_secret_name(name)) return bad_name("secret_get", name);
  std::lock_guard guard(lock_);
  if (auto kept = memory_.find(name); kept != memory_.end()) return std::optional<std::string>(kept->second);
  // No service and nothing kept is an empty success, not an error.
  if (!use_backend("no Secret Service is running; the sign-in lasts for this session only")) return std::optional<std::string>();
  auto found = backend_->lookup(name);
  if (!found) return tessel::fail("secret_get: " + found.error());
  return found;
}

tessel::Result<Kept> SecretStore::set(std::string_view name, std::string value) {
  if (!is_secret_name(name)) return bad_name("secret_set", name);
  std::lock_guard guard(lock_);
  if (use_backend("no Secret Service is running; the sign-in lasts for this session only")) {
    if (auto stored = backend_->store(name, value); stored) {
      // Without this, get would go on answering an older memory value instead of the one just
      // stored.
      memory_.erase(std::string(name));
      return Kept::secret_service;
    }
    // A refused or failed store (a locked keyring, a dismissed prompt) keeps
    // the value for the session rather than losing the sign-in.
    if (!noticed_) {
      noticed_ = true;
      if (notice_) notice_("the Secret Service did not store the value; the sign-in lasts for this session only");
    }
  }
  memory_[std::string(name)] = std::move(value);
  return Kept::memory;
}

tessel::Status SecretStore::remove(std::string_view name) {
  if (!is_secret_name(name)) return bad_name("secret_delete", name);
  std::lock_guard guard(lock_);
  // Dropped before the service is tried, so the memory copy is gone even when the clear below
  // fails.
  memory_.erase(std::string(name));
  if (!use_backend("no Secret Service is running")) return tessel::ok_status();
  if (auto cleared = backend_->clear(name); !cleared) return tessel::fail("secret_delete: " + cleared.error());
  return tessel::ok_status();
}

}  // namespace quarn::secrets
