// The setup hook: the server override with its line, the named files
// resolved against the launch's working directory, granted, queued and
// announced with "file-open" only when the window "main" exists.
#include "quarn/setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_test_support.h"

namespace quarn::testing {
namespace {

using Args = std::vector<std::string>;

// One launch, carried out by the constructor. The runtime and the captured error text stay
// available, so a test only states the arguments and checks what they left behind.
struct SetupRun {
  std::unique_ptr<webshell::testing::FakeRuntime> runtime = runtime_with_states();
  std::string err;

  SetupRun(Args args, bool with_main = true, std::string working_dir = "/home/ada") {
    // The window has to exist before setup runs, because setup decides then whether the files are
    // announced.
    if (with_main) runtime->add_window("main");
    // The program's path comes first, as in a real command line, so the tests list only what
    // follows it. It must not be taken for a file.
    args.insert(args.begin(), "/usr/bin/Quarn5");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(setup_app(*runtime, LaunchSetup{args, "", working_dir}));
    err = ::testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> pending() {
    return runtime->state<PendingOpens>().with([](const PendingOpensData& p) { return p.files; });
  }
  // An empty optional means no override was given; an override with empty text is a different
  // answer.
  std::optional<std::string> server() {
    return runtime->state<ServerUrlOverride>().with([](const std::optional<std::string>& v) { return v; });
  }
};

TEST(SetupApp, WithoutArgumentsNothingIsGrantedQueuedOrAnnounced) {
  SetupRun run({});
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.runtime->allowed_files.empty());
  EXPECT_TRUE(run.pending().empty());
  EXPECT_TRUE(run.runtime->emitted.empty());
  EXPECT_FALSE(run.server());
}

TEST(SetupApp, RelativeFilesReachThePageResolvedAgainstTheWorkingDirectory) {
  SetupRun run({"plan.qzf", "../up/old.qln", "plan.qzf", "", "/srv/x.qzf"});
  // Paths are joined, not tidied: ".." stays, a repeated file stays repeated, and an empty
  // argument becomes the working directory with a trailing slash. Absolute paths pass unchanged.
  const Args resolved = {"/home/ada/plan.qzf", "/home/ada/../up/old.qln", "/home/ada/plan.qzf", "/home/ada/", "/srv/x.qzf"};
  EXPECT_EQ(run.runtime->allowed_files, resolved);
  EXPECT_EQ(run.pending(), resolved);
  ASSERT_EQ(run.runtime->emitted.size(), 1u);
  EXPECT_FALSE(run.runtime->emitted[0].target) << "to all windows";
  EXPECT_EQ(run.runtime->emitted[0].event, "file-open");
  EXPECT_EQ(run.runtime->emitted[0].payload.dump(),
            R"({"paths":["/home/ada/plan.qzf","/home/ada/../up/old.qln","/home/ada/plan.qzf","/home/ada/","/srv/x.qzf"]})");
  // Announcing the files neither empties the queue nor marks the front end as ready.
  EXPECT_FALSE(run.runtime->state<PendingOpens>().with([](const PendingOpensData& p) { return p.frontend_ready; }));
}

TEST(SetupApp, WithoutAMainWindowTheFilesOnlyWait) {
  SetupRun run({"a.qzf"}, false);
  // The missing window suppresses the event alone; the file is queued all the same.
  EXPECT_EQ(run.pending(), Args{"/home/ada/a.qzf"});
  EXPECT_TRUE(run.runtime->emitted.empty());
}

TEST(SetupApp, AWorkingDirectoryWithoutTextFormKeepsOnlyTheAbsoluteFiles) {
  // The byte 0xff never occurs in UTF-8, so a.qzf cannot be resolved to text. The absolute path
  // does not need the working directory and is kept.
  SetupRun run({"a.qzf", "/srv/b.qzf"}, true, "/home/\xff");
  EXPECT_EQ(run.err, "quarn-host: skipped a.qzf of the command line: its working directory is not valid UTF-8\n");
  EXPECT_EQ(run.pending(), Args{"/srv/b.qzf"});
  EXPECT_EQ(run.runtime->allowed_files, Args{"/srv/b.qzf"});
}

TEST(SetupApp, TheServerOverrideIsAnnouncedOnStandardErrorAndStored) {
  SetupRun empty({"--server="});
  EXPECT_EQ(empty.err, "quarn-host: server override active: \n");
  EXPECT_EQ(empty.server(), "");
  SetupRun local({"--local-server"});
  EXPECT_EQ(local.err, "quarn-host: server override active: http://localhost:9090/quarn/\n");
  EXPECT_EQ(local.server(), "http://localhost:9090/quarn/");
}

TEST(SetupApp, AFailedGrantIsOneLineAndTheFileStillGoesToTheFrontEnd) {
  // SetupRun is not used here, since the error has to be set after the runtime is made and before
  // setup runs.
  auto runtime = runtime_with_states();
  runtime->add_window("main");
  runtime->allow_error = "the scope is closed";
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(setup_app(*runtime, LaunchSetup{{"Quarn5", "a.qzf"}, "", "/w"}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quarn-host: could not allow /w/a.qzf: the scope is closed\n");
  EXPECT_EQ(runtime->state<PendingOpens>().with([](const PendingOpensData& p) { return p.files; }), Args{"/w/a.qzf"});
  EXPECT_EQ(runtime->emitted.size(), 1u);
}

TEST(SetupApp, CloseCancelledFromAnyPageEndsAQuit) {
  SetupRun run({});
  // The flag is set by hand after setup has run. The event comes from a help window to show that
  // the sender does not matter.
  run.runtime->state<Quitting>().store(true);
  run.runtime->page_emits("help-manual", "close-cancelled", nullptr);
  run.runtime->run_pending();
  EXPECT_FALSE(run.runtime->state<Quitting>().load());
}

}  // namespace
}  // namespace quarn::testing
