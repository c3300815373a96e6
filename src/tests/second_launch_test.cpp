// Later launches: the override taken over, the files joined to the later
// launch's working directory, queued until the front end is ready and then
// opened in tab windows of their own, each with its file payload.
#include "quarn/second_launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/tab_windows.h"
#include "shell_test_support.h"

namespace quarn::testing {
namespace {

using Args = std::vector<std::string>;

// Drives handle_second_instance against a fake runtime that records windows, allowed files and
// other effects instead of showing anything. Each test first sets whether the front end is ready,
// then calls launch, then reads the recorded effects and the shared states. Readiness decides the
// path of a file: it either waits in PendingOpens or gets a tab window whose payload is stored
// under the window's label. The runtime is a member of the fixture, so every test starts with
// fresh states.
class SecondLaunch : public ::testing::Test {
 protected:
  // Runs the callback and the window jobs it queues; answers standard error.
  std::string launch(Args args, const std::string& working_dir = "/home/ada/plans") {
    // The program path takes position 0, so the first argument a test passes is reported as
    // argument 1.
    args.insert(args.begin(), "/usr/bin/Quarn5");
    ::testing::internal::CaptureStderr();
    handle_second_instance(*runtime, args, working_dir);
    // Windows are built by queued jobs, so `created` and the build errors can be checked only
    // after these have run, and while standard error is still captured.
    runtime->run_pending();
    return ::testing::internal::GetCapturedStderr();
  }
  void pending_opens(bool frontend_ready, Args files = {}) {
    runtime->state<PendingOpens>().with([&](PendingOpensData& p) {
      p.frontend_ready = frontend_ready;
      p.files = std::move(files);
    });
  }
  Args pending() {
    return runtime->state<PendingOpens>().with([](const PendingOpensData& p) { return p.files; });
  }
  // The payloads of the windows built, taken as their pages would.
  std::vector<std::string> taken_payloads() {
    std::vector<std::string> out;
    // Payloads are looked up by window label, in the order the windows were built, so the result
    // lines up with the order of the files.
    for (const webshell::WindowSpec& spec : runtime->created)
      out.push_back(take_tab_payload(runtime->state<PendingTabPayloads>(), spec.label).dump());
    return out;
  }

  std::unique_ptr<webshell::testing::FakeRuntime> runtime = runtime_with_states();
};

TEST_F(SecondLaunch, BeforeTheFrontEndIsReadyTheJoinedPathsWaitBehindTheFirstLaunchFiles) {
  pending_opens(false, {"a.qzf"});
  EXPECT_EQ(launch({"c.qzf", "/srv/d.qzf"}), "");
  EXPECT_EQ(pending(), (Args{"a.qzf", "/home/ada/plans/c.qzf", "/srv/d.qzf"}));
  EXPECT_TRUE(runtime->created.empty());
  // Files of the later launch are allowed even while they wait in the queue. "a.qzf" is missing
  // here because the test put it into the state directly.
  EXPECT_EQ(runtime->allowed_files, (Args{"/home/ada/plans/c.qzf", "/srv/d.qzf"}));
}

TEST_F(SecondLaunch, OnceTheFrontEndIsReadyEachFileOpensItsOwnTabWindow) {
  pending_opens(true);
  // Six arguments give six windows: a duplicate, the root, an empty name and paths ending in dots
  // are all treated as files.
  EXPECT_EQ(launch({"c.qzf", "c.qzf", "/", "", "sub/..", "x/./"}), "");
  EXPECT_TRUE(pending().empty());
  ASSERT_EQ(runtime->created.size(), 6u) << "the same file twice opens twice";
  for (const webshell::WindowSpec& spec : runtime->created) {
    EXPECT_TRUE(spec.label.starts_with("tab-"));
    EXPECT_EQ(spec.url, "index.html#loadfromparent");
    EXPECT_EQ(spec.title, "Quarn 5");
    EXPECT_EQ(spec.width, 800);
    EXPECT_EQ(spec.height, 600);
  }
  // Labels must differ even for the same file, as each one is the key to its window's payload.
  EXPECT_NE(runtime->created[0].label, runtime->created[1].label);
  // The path stays exactly as joined, while the name is its last real component: "" becomes
  // "/home/ada/plans/" and is named "plans", and "sub/.." has no usable name and falls back to
  // "untitled.qzf".
  EXPECT_EQ(taken_payloads(), (std::vector<std::string>{
                                  R"({"name":"c.qzf","path":"/home/ada/plans/c.qzf"})",
                                  R"({"name":"c.qzf","path":"/home/ada/plans/c.qzf"})",
                                  R"({"name":"untitled.qzf","path":"/"})",
                                  R"({"name":"plans","path":"/home/ada/plans/"})",
                                  R"({"name":"untitled.qzf","path":"/home/ada/plans/sub/.."})",
                                  R"({"name":"x","path":"/home/ada/plans/x/./"})",
                              }));
}

TEST_F(SecondLaunch, AnOverrideAloneReplacesTheStateWithOneLineAndNothingElse) {
  // An earlier override is put in place first, so the test shows replacement and not just a first
  // setting.
  runtime->state<ServerUrlOverride>().with([](std::optional<std::string>& v) { v = "http://old/"; });
  EXPECT_EQ(launch({"--server", "http://127.0.0.1:8080/quarn/"}),
            "quarn-host: secondary instance requested server override: http://127.0.0.1:8080/quarn/\n");
  EXPECT_EQ(runtime->state<ServerUrlOverride>().with([](const std::optional<std::string>& v) { return v; }),
            "http://127.0.0.1:8080/quarn/");
  EXPECT_TRUE(runtime->created.empty());
  EXPECT_TRUE(runtime->emitted.empty());
  EXPECT_TRUE(runtime->window_actions.empty());
}

TEST_F(SecondLaunch, WithoutFilesOrOverrideNothingHappens) {
  // With the front end ready, an option mistaken for a file would show up at once as a window.
  pending_opens(true);
  EXPECT_EQ(launch({"--unknown", "-"}), "");
  EXPECT_TRUE(runtime->created.empty());
  EXPECT_TRUE(runtime->allowed_files.empty());
  EXPECT_FALSE(runtime->state<ServerUrlOverride>().with([](const std::optional<std::string>& v) { return v; }));
}

TEST_F(SecondLaunch, PathsWithoutATextFormAreSkippedWithALine) {
  pending_opens(false, {"a.qzf"});
  EXPECT_EQ(launch({"b\xff.qzf", "c.qzf"}),
            "quarn-host: skipped argument 1 of the second launch: it is not valid UTF-8\n");
  // Only the relative file needs the working directory, so "d.qzf" is skipped while "/abs/e.qzf"
  // still goes through.
  EXPECT_EQ(launch({"d.qzf", "/abs/e.qzf"}, "/home/\xff"),
            "quarn-host: skipped d.qzf of the second launch: its working directory is not valid UTF-8\n");
  // The queue holds what both launches left, behind the file that was there before.
  EXPECT_EQ(pending(), (Args{"a.qzf", "/home/ada/plans/c.qzf", "/abs/e.qzf"}));
}

TEST_F(SecondLaunch, AFailedBuildIsOneLineAndThePayloadStays) {
  pending_opens(true);
  // Makes the fake runtime refuse to build the window, with this text as the reason.
  runtime->create_error = "no display";
  const std::string err = launch({"c.qzf"});
  // The payload is counted in the store itself, since no window was built whose label could be
  // used to take it.
  const std::size_t stored =
      runtime->state<PendingTabPayloads>().with([](const TabPayloadStore& s) { return s.payloads.size(); });
  EXPECT_EQ(stored, 1u);
  // The label in the middle of the line is generated, so only the text around it is compared.
  EXPECT_TRUE(err.starts_with("open_file_in_new_window: failed to build tab-")) << err;
  EXPECT_TRUE(err.ends_with(": no display\n")) << err;
}

TEST(FileNames, TheLastComponentOrUntitled) {
  // A slash or "/." at the end is passed over, so "/p/dir/." gives "dir", but ".." is not
  // resolved: "/p/.." is untitled, not "p" or the root.
  const std::pair<const char*, const char*> cases[] = {
      {"/p/a.qzf", "a.qzf"}, {"a.qzf", "a.qzf"},        {"/p/dir/", "dir"},   {"/p/dir/.", "dir"},
      {"/", "untitled.qzf"}, {"/p/..", "untitled.qzf"}, {"", "untitled.qzf"}, {"..", "untitled.qzf"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(file_name_of(path), name) << path;
  // The comparison is on the dumped text, so the order of the keys counts as well.
  EXPECT_EQ(file_tab_payload("/p/a.qzf").dump(), R"({"name":"a.qzf","path":"/p/a.qzf"})");
}

}  // namespace
}  // namespace quarn::testing
