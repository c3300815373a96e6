// The access checker over the application's own rules: which window and
// origin may call which plugin command, and the path and address scopes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/access_rules.h"
#include "scope_match.h"
#include "webshell/access.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;

// Checks the application's rule set by asking AccessChecker about tables of inputs and comparing
// each answer with the expected one. check decides whether a window and origin may call a command;
// path_in_scope and url_in_scope decide about an argument, again for a given command, window and
// origin. The command and address tests get by with empty ScopeFolders, while the Scopes fixture
// builds real folders, since some paths pass through a symbolic link. The last test calls
// path_glob_matches directly, without rules.
constexpr const char* kApp = "quarn://localhost";

TEST(AccessChecker, AllowsByWindowLabelOriginAndCommand) {
  const AccessChecker checker(app::access_rules(), ScopeFolders{});
  struct Case {
    const char* window;
    const char* origin;
    const char* command;
    bool allowed;
  };
  // Near misses sit beside the hits: "tab-9" passes and "tab" does not, "Main" and "Listen" fail
  // on case alone, and port 1421 or the scheme https is enough to lose the development origin.
  const Case cases[] = {
      // Granted only to "main" and the tabs, from application pages.
      {"main", kApp, "plugin:opener|open_url", true},
      {"tab-1734000000000", kApp, "plugin:opener|open_url", true},
      {"preview", kApp, "plugin:opener|open_url", false},
      {"win-1", kApp, "plugin:opener|open_url", false},
      {"main", "http://localhost:1420", "plugin:opener|open_url", false},
      {"main", kApp, "plugin:os|platform", true},
      {"preview", kApp, "plugin:os|platform", false},
      {"main", kApp, "plugin:opener|reveal_item_in_dir", true},
      // Granted only by the all-windows capability, development origins included.
      {"preview", kApp, "plugin:fs|write_file", true},
      {"win-2", kApp, "plugin:window|set_title", true},
      {"main", "http://localhost:1420", "plugin:fs|write_file", true},
      {"preview", "http://127.0.0.1:1420", "plugin:window|destroy", true},
      {"main", "http://localhost:1421", "plugin:fs|write_file", false},
      {"main", "https://localhost:1420", "plugin:fs|write_file", false},
      // Granted by both.
      {"main", kApp, "plugin:event|listen", true},
      {"preview", kApp, "plugin:menu|set_as_app_menu", true},
      {"tab-9", "http://localhost:1420", "plugin:fs|read_file", true},
      // Windows and origins no capability names.
      {"help-manual", kApp, "plugin:event|listen", false},
      {"Main", kApp, "plugin:event|listen", false},
      {"tab", kApp, "plugin:event|listen", false},
      {"", kApp, "plugin:event|listen", false},
      {"main", "https://quarn.app", "plugin:event|listen", false},
      {"main", "", "plugin:event|listen", false},
      // Commands no capability grants.
      {"main", kApp, "plugin:fs|format_disk", false},
      {"main", kApp, "plugin:event|Listen", false},
      {"main", kApp, "plugin:unknown|listen", false},
      {"main", kApp, "greet", false},
  };
  for (const Case& c : cases) {
    const auto result = checker.check(c.command, c.window, c.origin);
    EXPECT_EQ(result.ok(), c.allowed) << c.window << " " << c.origin << " " << c.command;
    if (!result.ok()) {
      // Position 0 means that the refusal starts with the command's name.
      EXPECT_EQ(result.error().find(c.command), 0u) << result.error();
    }
  }
  // Pins the whole text, since the loop above looks only at how it begins.
  EXPECT_EQ(checker.check("plugin:opener|open_url", "preview", kApp).error(),
            "plugin:opener|open_url not allowed for window \"preview\" and origin quarn://localhost");
}

// Builds a small tree per test with a home, a temporary folder and a folder outside both, and
// points the scope folders into it. The tests therefore do not depend on the real home of the user
// who runs them.
class Scopes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's tree.
    root_ = fs::temp_directory_path() / ("quarn-scopes-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "home/plans");
    fs::create_directories(root_ / "tmp/sub");
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "outside/secret.txt") << "x";
    // A path through this link begins with the home folder but ends outside it, so comparing the
    // text alone would let it pass.
    fs::create_directory_symlink(root_ / "outside", root_ / "home/link");
    // Filled by position, so the order has to follow the members of ScopeFolders. The last two
    // folders are not created on disk; the settings.json case passes all the same.
    folders_ = {(root_ / "home").string(), (root_ / "tmp").string(), (root_ / "home/.config/app.quarn.q").string(),
                (root_ / "home/.local/share/app.quarn.q").string()};
  }
  // remove_all deletes a symbolic link itself and does not follow it.
  void TearDown() override { fs::remove_all(root_); }
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
  ScopeFolders folders_;
};

TEST_F(Scopes, PathsMatchTheCommandScopesAndTheGlobalFileSystemScope) {
  AccessChecker checker(app::access_rules(), folders_);
  struct Case {
    const char* command;
    std::string path;
    bool allowed;
  };
  // Paths are judged by where they lead: home/plans/../../outside/secret.txt starts in home,
  // climbs two levels and ends in outside, so it is refused. Files need not exist, as a.qzf is
  // never written, but relative and empty paths fail. The opener scope is narrower than the file
  // system's: an .html file directly in tmp passes, one in tmp/sub does not.
  const Case cases[] = {
      {"plugin:fs|read_file", at("home/plans/a.qzf"), true},
      {"plugin:fs|read_file", at("home"), true},
      {"plugin:fs|read_file", at("home/.hidden/notes.txt"), true},
      {"plugin:fs|read_file", at("home/.config/app.quarn.q/settings.json"), true},
      {"plugin:fs|read_file", at("tmp/sub/deep/file"), true},
      {"plugin:fs|read_file", at("outside/secret.txt"), false},
      {"plugin:fs|read_file", at("home/../outside/secret.txt"), false},
      {"plugin:fs|read_file", at("home/plans/../../outside/secret.txt"), false},
      {"plugin:fs|read_file", at("home/link/secret.txt"), false},
      {"plugin:fs|read_file", "home/plans/a.qzf", false},
      {"plugin:fs|read_file", "", false},
      {"plugin:fs|write_file", at("tmp/print.html"), true},
      {"plugin:fs|write_file", at("home/plans/a.qzf"), true},
      {"plugin:fs|write_file", at("outside/new.qzf"), false},
      {"plugin:opener|open_path", at("tmp/print-1.html"), true},
      {"plugin:opener|open_path", at("tmp/.print.html"), true},
      {"plugin:opener|open_path", at("tmp/sub/print.html"), false},
      {"plugin:opener|open_path", at("tmp/print.txt"), false},
      {"plugin:opener|open_path", at("home/print.html"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checker.path_in_scope(c.command, "main", kApp, c.path), c.allowed) << c.command << " " << c.path;
  EXPECT_FALSE(checker.path_in_scope("plugin:fs|read_file", "help-manual", kApp, at("home/plans/a.qzf")))
      << "a window without the grant has no scope either";
}

TEST_F(Scopes, AFileGrantedAtRunTimeOpensToTheFileSystemCommandsOnly) {
  AccessChecker checker(app::access_rules(), folders_);
  const std::string plan = at("outside/secret.txt");
  // Refused first, so that the later success can come only from the grant.
  EXPECT_FALSE(checker.path_in_scope("plugin:fs|read_file", "main", kApp, plan));
  // Granted with a detour and asked for in its plain form, so both have to be reduced to the same
  // path before they are compared.
  checker.allow_file(at("outside/../outside/secret.txt"));
  EXPECT_TRUE(checker.path_in_scope("plugin:fs|read_file", "main", kApp, plan));
  // The previous test refuses this link path; here it leads to the granted file. The grant also
  // holds for a window other than "main", as it belongs to the checker and not to a caller.
  EXPECT_TRUE(checker.path_in_scope("plugin:fs|read_file", "tab-1", kApp, at("home/link/secret.txt")));
  // The grant covers one file and not its folder.
  EXPECT_FALSE(checker.path_in_scope("plugin:fs|read_file", "main", kApp, at("outside/other.txt")));
  EXPECT_FALSE(checker.path_in_scope("plugin:opener|open_path", "main", kApp, plan));
}

TEST(UrlScopes, AddressesMatchThePatternsAndValidators) {
  const AccessChecker checker(app::access_rules(), ScopeFolders{});
  struct Case {
    const char* command;
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:http|fetch", "https://api.quarn.app/quarn/files?x=1", true},
      {"plugin:http|fetch", "https://quarn.app/", true},
      {"plugin:http|fetch", "https://quarn.app", true},
      {"plugin:http|fetch", "HTTPS://QUARN.APP/a", true},
      {"plugin:http|fetch", "https://quarn.app:443/a", true},
      {"plugin:http|fetch_send", "http://localhost:8080/quarn/api", true},
      {"plugin:http|fetch_send", "http://localhost:9090/quarn/", true},
      {"plugin:http|fetch_read_body", "http://localhost:9090/quarn/feedback", true},
      {"plugin:http|fetch", "http://quarn.app/", false},
      {"plugin:http|fetch", "https://evilquarn.app/", false},
      {"plugin:http|fetch", "https://quarn.app.evil.com/", false},
      {"plugin:http|fetch", "https://quarn.app:8443/", false},
      {"plugin:http|fetch", "https://quarn.app@evil.com/", false},
      {"plugin:http|fetch", "https://quarn.app\\@evil.com/", false},
      {"plugin:http|fetch", "https://evil.com/?next=https://quarn.app/", false},
      {"plugin:http|fetch", "http://localhost:9091/", false},
      // The loopback addresses are the loopback host that the scopes name.
      {"plugin:http|fetch", "http://127.0.0.1:8080/", true},
      {"plugin:http|fetch_send", "http://127.0.0.1:9090/quarn/", true},
      {"plugin:http|fetch", "http://[::1]:9090/quarn/", true},
      {"plugin:http|fetch", "http://[::1]:8080/", true},
      {"plugin:http|fetch", "http://127.0.0.1:9091/", false},
      {"plugin:http|fetch", "http://[::1]/", false},
      {"plugin:http|fetch", "https://127.0.0.1:8080/", false},
      {"plugin:http|fetch", "http://127.0.0.2:8080/", false},
      {"plugin:http|fetch", "http://localhost.evil.com:8080/", false},
      {"plugin:http|fetch", "http://127.0.0.1.evil.com:8080/", false},
      {"plugin:http|fetch", "http://localhost/", false},
      {"plugin:http|fetch", "https://quarn.app/a b", false},
      {"plugin:shell|open", "https://quarn.app/help/en", true},
      {"plugin:shell|open", "https://quarn.app.evil.com/", false},
      {"plugin:shell|open", "http://quarn.app/", false},
      {"plugin:opener|open_url", "mailto:team@quarn.app", true},
      {"plugin:opener|open_url", "tel:+4912345", true},
      {"plugin:opener|open_url", "https://example.org/page", true},
      {"plugin:opener|open_url", "file:///etc/passwd", false},
      {"plugin:opener|open_url", "javascript:alert(1)", false},
      {"plugin:fs|read_file", "https://quarn.app/", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checker.url_in_scope(c.command, "main", kApp, c.url), c.allowed) << c.command << " " << c.url;
  // The address passed for "main" in the table; "preview" lacks the command's grant and so has no
  // scope for it, while the fetch grant below reaches it.
  EXPECT_FALSE(checker.url_in_scope("plugin:opener|open_url", "preview", kApp, "https://example.org/"));
  EXPECT_TRUE(checker.url_in_scope("plugin:http|fetch", "preview", kApp, "https://quarn.app/"));
}

TEST(ScopeMatch, PathGlobsMatchNamesAndRunsOfNames) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"/t/*", "/t/a", true},          {"/t/*", "/t/.a", true},         {"/t/*", "/t/a/b", false},
      {"/t/*", "/t", false},           {"/t/**", "/t", true},           {"/t/**", "/t/a/b/c", true},
      {"/t/**/x", "/t/x", true},       {"/t/**/x", "/t/a/b/x", true},   {"/t/**/x", "/t/a/b/y", false},
      {"/t/*.html", "/t/p.html", true}, {"/t/*.html", "/t/p.htm", false}, {"/t/?", "/t/ab", false},
      {"/t", "/t", true},              {"/t", "/tt", false},            {"/t/a*b", "/t/axxb", true},
  };
  for (const auto& [pattern, path, matches] : cases)
    EXPECT_EQ(path_glob_matches(pattern, path), matches) << pattern << " " << path;
}

}  // namespace
}  // namespace webshell
