// Window tests of launches and windows: the files of the command line
// drained by the page, a second launch that opens a tab window, help
// windows with their navigation rule, and the desktop integration. Each run
// has its own session bus and its own XDG folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_window_test.h"
#include "process.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

class LaunchWindowTest : public AppWindowTest {
 protected:
  // The test build in its own session bus, started from the test's folder.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) {
    return std::make_unique<ChildProcess>(command(args), dir_.string(), env());
  }

  static std::string line_after(const std::string& out, const std::string& tag) {
    auto found = lines_after(out, tag);
    return found.empty() ? "" : found.front();
  }
  // The answers recorded for one command, as "<window> <answer>".
  static std::vector<std::string> answers(const std::string& out, const std::string& command) {
    std::vector<std::string> found;
    for (const std::string& line : lines_after(out, "TEST-COMMAND")) {
      const auto space = line.find(' ');
      const auto second = line.find(' ', space + 1);
      if (line.substr(space + 1, second - space - 1) == command)
        found.push_back(line.substr(0, space) + " " + line.substr(second + 1));
    }
    return found;
  }
};

// Drains the launch files unless the page already has, then ends.
const char* kDrainScript = R"JS(
const host = window.__QUARN_HOST__;
await host.core.invoke("take_pending_open_files");
return await host.core.invoke("test_state");
)JS";

TEST_F(LaunchWindowTest, TheCommandLineFilesAreQueuedAndDrainedAndTheSettingsFolderIsMoved) {
  fs::create_directories(dir_ / "config" / "app.quarn.plan");
  std::ofstream(dir_ / "config" / "app.quarn.plan" / "settings.json") << "{}";
  auto app = start({"--test-record-commands", "--test-script=" + write("drain.js", kDrainScript), "a.qzf",
                    "--server=http://127.0.0.1:8080/quarn/", "b.qzf"});
  const ProcessResult run = app->finish(120);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The page itself takes them at start-up; whoever asks first gets both.
  std::vector<std::string> drained;
  for (const std::string& answer : answers(run.out, "take_pending_open_files"))
    if (answer != "main []") drained.push_back(answer);
  // Resolved against the launch's working directory, the test's folder.
  const std::string folder = fs::canonical(dir_).string();
  const Json resolved = Json::array({folder + "/a.qzf", folder + "/b.qzf"});
  EXPECT_EQ(drained, std::vector<std::string>{"main " + resolved.dump()}) << run.out;
  const Json state = Json::parse(line_after(run.out, "TEST-RESULT"), nullptr, false);
  ASSERT_TRUE(state.is_object()) << run.out << run.err;
  EXPECT_EQ(state["server_url_override"], "http://127.0.0.1:8080/quarn/");
  EXPECT_EQ(state["frontend_ready"], true);
  EXPECT_NE(run.err.find("quarn-host: server override active: http://127.0.0.1:8080/quarn/\n"), std::string::npos);
  EXPECT_NE(run.err.find("quarn: moved settings from " + (dir_ / "config" / "app.quarn.plan").string() + " to " +
                         (dir_ / "config" / "app.quarn.q").string() + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "config" / "app.quarn.q" / "settings.json"));
}

// Marks the front end ready, then waits for the later launch's tab window
// and for its page to take its payload.
const char* kTabScript = R"JS(
const host = window.__QUARN_HOST__;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
await host.core.invoke("take_pending_open_files");
await host.core.invoke("test_log", { line: "ready" });
let state;
for (let i = 0; i < 600; i++) {
  state = await host.core.invoke("test_state");
  if (state.windows.some((label) => label.startsWith("tab-")) && state.tab_payloads === 0) break;
  await sleep(50);
}
return state;
)JS";

TEST_F(LaunchWindowTest, ASecondLaunchFromAnotherFolderOpensATabWindowWhosePageTakesTheJoinedPath) {
  auto first = start({"--test-announce", "--test-record-commands", "--test-script=" + write("tab.js", kTabScript)});
  const auto bus = first->wait_for_line("TEST-BUS ", 60);
  ASSERT_TRUE(bus && !bus->empty()) << first->finish(5).err;
  ASSERT_TRUE(first->wait_for_line("TEST-LOG ready", 60)) << first->finish(5).err;
  const fs::path other = dir_ / "other folder";
  fs::create_directories(other);
  const auto began = std::chrono::steady_clock::now();
  auto second = run_process({QUARN_TEST_BINARY, "--server=http://127.0.0.1:8080/quarn/", "c.qzf"}, other.string(), 30,
                            {{"DBUS_SESSION_BUS_ADDRESS", *bus}});
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // It hands its files over and ends instead of opening a window of its own;
  // the bound is that, not a speed figure: a loaded two-core machine takes
  // several seconds to start any GTK program.
  EXPECT_LT(took, std::chrono::seconds(20));
  const ProcessResult run = first->finish(60);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("quarn-host: secondary instance requested server override: http://127.0.0.1:8080/quarn/\n"),
            std::string::npos)
      << run.err;
  const Json state = Json::parse(line_after(run.out, "TEST-RESULT"), nullptr, false);
  ASSERT_TRUE(state.is_object()) << run.out << run.err;
  EXPECT_EQ(state["server_url_override"], "http://127.0.0.1:8080/quarn/");
  std::string tab;
  for (const auto& label : state["windows"])
    if (label.get<std::string>().starts_with("tab-")) tab = label.get<std::string>();
  ASSERT_FALSE(tab.empty()) << state.dump();
  const Json payload = {{"name", "c.qzf"}, {"path", (other / "c.qzf").string()}};
  std::vector<std::string> taken;
  for (const std::string& answer : answers(run.out, "take_new_tab_payload_for_current_window"))
    if (answer.starts_with(tab + " ") && !answer.ends_with(" null")) taken.push_back(answer);
  EXPECT_EQ(taken, std::vector<std::string>{tab + " " + payload.dump()}) << run.out;
}

// Opens the help window twice at once and once more when it exists, and
// reports the windows; the help window's script ends the program.
const char* kHelpScript = R"JS(
const host = window.__QUARN_HOST__;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const open = (url) =>
  host.core.invoke("open_help_window", { url, title: "Manual", width: 1000, height: 800, label: "help-manual" });
const answers = await Promise.all([open("doc/en/index.html"), open("doc/en/index.html")]);
let state;
for (let i = 0; i < 600; i++) {
  state = await host.core.invoke("test_state");
  if (state.windows.includes("help-manual")) break;
  await sleep(50);
}
answers.push(await open("doc/en/other.html"));
await sleep(300);
state = await host.core.invoke("test_state");
await host.core.invoke("test_log", { line: JSON.stringify({ answers, windows: state.windows }) });
// Waits for the end of the program; the page holds on to the promise, which
// the collector would otherwise take, ending the script early.
await new Promise((done) => (window.__keepWaiting = done));
)JS";

// In the help window: a link to another origin, clicked; then a quit once the
// main window's script has logged.
const char* kHelpPageScript = R"JS(
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const before = location.href;
const link = document.createElement("a");
link.href = "https://elsewhere.example/page?from=help";
link.textContent = "elsewhere";
document.body.appendChild(link);
link.click();
await sleep(1500);
const result = { before, after: location.href };
// Quits once the main window's script has logged what it saw, however long
// that takes on a busy machine.
setTimeout(async () => {
  const host = window.__QUARN_HOST__;
  while ((await host.core.invoke("test_state")).logged_lines === 0) await sleep(50);
  await host.core.invoke("quit_app");
}, 300);
return result;
)JS";

TEST_F(LaunchWindowTest, AHelpWindowOpensOnceAndSendsLinksToOtherOriginsToTheSystemBrowser) {
  // A browser of the test's own that writes down what it was asked to open.
  const std::string opened = (dir_ / "opened.txt").string();
  const std::string recorder = write("record-browser", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
  fs::permissions(recorder, fs::perms::owner_all);
  fs::create_directories(dir_ / "data" / "applications");
  std::ofstream(dir_ / "data" / "applications" / "quarn-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
  std::ofstream(dir_ / "config" / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=quarn-test-browser.desktop\n"
         "x-scheme-handler/https=quarn-test-browser.desktop\n";

  auto app = start({"--test-script=" + write("help.js", kHelpScript),
                    "--test-window-script=help-manual=" + write("help-page.js", kHelpPageScript)});
  const ProcessResult run = app->finish(120);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json log = Json::parse(line_after(run.out, "TEST-LOG"), nullptr, false);
  ASSERT_TRUE(log.is_object()) << run.out << run.err;
  EXPECT_EQ(log["answers"], Json({nullptr, nullptr, nullptr}));
  EXPECT_EQ(log["windows"], Json({"main", "help-manual"}));

  const std::string page = line_after(run.out, "TEST-WINDOW help-manual");
  const Json result = Json::parse(page, nullptr, false);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  EXPECT_EQ(result["before"], "quarn://localhost/doc/en/index.html");
  EXPECT_EQ(result["after"], result["before"]) << "the help window stays on its page";

  std::string urls;
  for (int i = 0; i < 50 && urls.empty(); ++i) {
    std::ifstream in(opened);
    urls.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (urls.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(urls, "https://elsewhere.example/page?from=help\n");
}

TEST_F(LaunchWindowTest, TheDesktopOpensPlansWithQuarn5AfterTheInstallScript) {
  const fs::path program_dir = dir_ / "a folder";
  fs::create_directories(program_dir);
  const std::string program = (program_dir / "Quarn5").string();
  fs::copy_file(write("fake-quarn", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir_ / "args.txt").string() + "'\n"),
                program);
  fs::permissions(program, fs::perms::owner_all);
  auto install =
      run_process({std::string(QUARN_SOURCE_DIR) + "/scripts/install_desktop.sh", program}, dir_.string(), 60, env());
  ASSERT_EQ(install.exit_code, 0) << install.err;
  const fs::path entry = dir_ / "data" / "applications" / "app.quarn.q.desktop";
  std::ifstream in(entry);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nExec=\"" + program + "\" %F\n"), std::string::npos) << text;

  const std::string plan = write("layout.qzf", "<?xml version=\"1.0\"?>\n<Plan version=\"5\"/>\n");
  auto type = run_process({"gio", "info", "-a", "standard::content-type", plan}, dir_.string(), 30, env());
  EXPECT_NE(type.out.find("standard::content-type: application/x-quarn-plan"), std::string::npos) << type.out;
  auto opener = run_process({"gio", "open", plan}, dir_.string(), 30, env());
  EXPECT_EQ(opener.exit_code, 0) << opener.err;
  std::string args;
  for (int i = 0; i < 50 && args.empty(); ++i) {
    std::ifstream got(dir_ / "args.txt");
    args.assign(std::istreambuf_iterator<char>(got), std::istreambuf_iterator<char>());
    if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(args, plan + "\n");
}

}  // namespace
