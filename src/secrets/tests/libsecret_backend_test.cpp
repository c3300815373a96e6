// The libsecret backend against a real Secret Service (gnome-keyring in a
// private D-Bus session, see CMakeLists.txt): it runs, stores, finds and
// clears a value under its name.
#include <gtest/gtest.h>

#include "quarn/secrets/secret_store.h"

namespace quarn::secrets {
namespace {

TEST(LibsecretBackend, StoresFindsAndClearsAValueInTheSessionsKeyring) {
  auto backend = libsecret_backend();
  ASSERT_TRUE(backend->running()) << "no Secret Service on the session bus";
  ASSERT_TRUE(backend->store("server-bearer-token", R"({"token":"qh_test","id":"t1"})"));
  auto found = backend->lookup("server-bearer-token");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->value_or(""), R"({"token":"qh_test","id":"t1"})");
  ASSERT_TRUE(backend->clear("server-bearer-token"));
  found = backend->lookup("server-bearer-token");
  ASSERT_TRUE(found) << found.error();
  EXPECT_FALSE(found->has_value());
}

TEST(LibsecretBackend, IsNotRunningWithoutASessionBus) {
  const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", "/nonexistent-quarn-runtime", 1);
  EXPECT_FALSE(libsecret_backend()->running());
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

}  // namespace
}  // namespace quarn::secrets
