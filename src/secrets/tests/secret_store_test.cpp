// The secret store's rules with a fake Secret Service: the service when it
// runs, the session's memory when it does not or refuses, one notice, and
// only the known names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quarn/secrets/secret_store.h"

namespace quarn::secrets {
namespace {

// Drives SecretStore through a backend whose state the test can change while the store is in use.
// Store ties together a FakeService, the collected notices and the SecretStore under test; the
// FakeBackend owned by the store works on the same FakeService by reference. Tests set its flags,
// call the store, then look at the answers and at the items and notices left behind.
struct FakeService {
  bool running = true;
  bool refuse_store = false;
  std::map<std::string, std::string, std::less<>> items;
};

class FakeBackend final : public SecretBackend {
 public:
  explicit FakeBackend(FakeService& service) : service_(service) {}
  bool running() override { return service_.running; }
  tessel::Result<std::optional<std::string>> lookup(std::string_view name) override {
    auto found = service_.items.find(name);
    return found == service_.items.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
  }
  tessel::Status store(std::string_view name, std::string_view value) override {
    // Fails before touching items, so a refused value can come back from the store's memory alone.
    if (service_.refuse_store) return tessel::fail("store: the collection is locked");
    service_.items[std::string(name)] = std::string(value);
    return tessel::ok_status();
  }
  tessel::Status clear(std::string_view name) override {
    service_.items.erase(std::string(name));
    return tessel::ok_status();
  }

 private:
  // A reference, because the store owns the backend while the test still needs to reach the
  // service's flags and items.
  FakeService& service_;
};

constexpr std::string_view kName = "server-bearer-token";

struct Store {
  FakeService service;
  std::vector<std::string> notices;
  // Declared after service and notices, which it refers to, so it is built last and destroyed
  // first; the captured `this` ties it to this object's address.
  SecretStore store{std::make_unique<FakeBackend>(service), [this](std::string_view text) { notices.emplace_back(text); }};
};

TEST(SecretStore, AValueGoesToTheRunningServiceAndComesBack) {
  Store s;
  auto kept = s.store.set(kName, "qh_abc");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, Kept::secret_service);
  EXPECT_EQ(s.service.items.at(std::string(kName)), "qh_abc");
  EXPECT_EQ(s.store.get(kName)->value_or(""), "qh_abc");
  ASSERT_TRUE(s.store.remove(kName));
  EXPECT_TRUE(s.service.items.empty());
  EXPECT_FALSE(s.store.get(kName)->has_value());
  EXPECT_TRUE(s.notices.empty());
}

TEST(SecretStore, WithoutARunningServiceTheValueLivesInMemoryWithOneNotice) {
  Store s;
  s.service.running = false;
  EXPECT_EQ(*s.store.set(kName, "qh_abc"), Kept::memory);
  EXPECT_EQ(*s.store.set(kName, "qh_def"), Kept::memory);
  EXPECT_EQ(s.store.get(kName)->value_or(""), "qh_def");
  EXPECT_TRUE(s.service.items.empty());
  // The second set finds noticed_ already true, so two fallbacks give one notice.
  ASSERT_EQ(s.notices.size(), 1u);
  EXPECT_EQ(s.notices[0].find("qh_"), std::string::npos);
  ASSERT_TRUE(s.store.remove(kName));
  EXPECT_FALSE(s.store.get(kName)->has_value());
}

TEST(SecretStore, AStoreTheServiceRefusesKeepsTheValueForTheSession) {
  Store s;
  // The service still runs, so this takes the path of a failed store, not that of an absent
  // service.
  s.service.refuse_store = true;
  EXPECT_EQ(*s.store.set(kName, "qh_abc"), Kept::memory);
  EXPECT_EQ(s.store.get(kName)->value_or(""), "qh_abc");
  EXPECT_EQ(s.notices.size(), 1u);
}

TEST(SecretStore, OnlyTheKnownNamesAreServed) {
  Store s;
  // Near misses such as an added suffix or a path in front must fail too, since the whole name is
  // compared.
  for (std::string_view name : {"", "server-bearer-token2", "login", "../server-bearer-token"}) {
    EXPECT_EQ(s.store.get(name).error(), "secret_get: unknown secret name \"" + std::string(name) + "\"");
    EXPECT_FALSE(s.store.set(name, "x"));
    EXPECT_FALSE(s.store.remove(name));
  }
  EXPECT_TRUE(s.service.items.empty());
}

}  // namespace
}  // namespace quarn::secrets
