// Window tests: the real application in a real window under Xvfb, each run
// in its own session bus. They drive the page through the test build's
// --test-script switch.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "process.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Runs the test binary as a separate process and judges it from outside: by its exit code, by
// tagged lines such as TEST-RESULT on its output, and by files. Page scripts are written into the
// test's folder and passed by path.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing display gives this
    // one message instead of a failed launch.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need a display: run them under xvfb-run";
    // The process id and the test's name together keep tests apart that run at the same time.
    dir_ = fs::temp_directory_path() / ("quarn-window-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // dbus-run-session starts a private bus and runs whatever follows "--" in it. Without it, a copy
  // started by another test on the same bus could take over the command line, as the second-launch
  // test shows on purpose.
  static std::vector<std::string> session_argv(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"dbus-run-session", "--", QUARN_TEST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  // Runs the test build in its own session bus, from an empty folder.
  ProcessResult launch(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
    return run_process(session_argv(args), dir_.string(), 120, env);
  }

  // The same, watched while it runs.
  std::unique_ptr<ChildProcess> start(std::vector<std::string> args) {
    // Returns the running process, so a test can wait for single lines and act on the program
    // before finish() collects the result.
    return std::make_unique<ChildProcess>(session_argv(args), dir_.string());
  }

  // The page script's result, parsed.
  static Json result_of(const ProcessResult& run) {
    // The last argument turns exceptions off: missing or broken text gives a value that is no
    // object, so the test can fail with the program's output in its message.
    return Json::parse(line_after(run.out, "TEST-RESULT"), nullptr, false);
  }

  // Returns the full path, ready to be appended to a switch. The stream is closed before the
  // return, so the program sees the whole content.
  std::string write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << content;
    return path.string();
  }

  // The text between the tag and the end of its line, from the first place the tag occurs; empty
  // when it does not occur.
  static std::string line_after(const std::string& out, const std::string& tag) {
    const auto at = out.find(tag + " ");
    if (at == std::string::npos) return "";
    const auto end = out.find('\n', at);
    // The space after the tag accounts for the 1. In "TEST-TITLE Plan\n" the tag has 10 characters
    // and the line ends at 15, which leaves 15 - 0 - 10 - 1 = 4 characters. Without a line end the
    // rest of the output is taken.
    return out.substr(at + tag.size() + 1, end == std::string::npos ? std::string::npos : end - at - tag.size() - 1);
  }

  fs::path dir_;
};

// Number of distinct RGBA colours in a PNG file (0 when it does not decode).
std::size_t distinct_colours(const std::string& path) {
  png_image image{};
  // libpng checks this field, so it has to be set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
  // Set after the header is read and before the buffer is sized: it makes libpng convert any PNG
  // to four bytes per pixel, and PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which the loop below relies on when it steps
  // through the pixels.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
  std::set<std::uint32_t> colours;
  // Counting stops at 16 colours, so the result is never higher. That is enough to tell a drawn
  // page from a blank one without collecting every colour of a large picture.
  for (std::size_t i = 0; i + 3 < pixels.size() && colours.size() < 16; i += 4)
    colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16 | static_cast<std::uint32_t>(pixels[i + 3]) << 24);
  return colours.size();
}

// Gathers everything its test checks in a single launch. Scripts may use await and return at their
// top level; the returned value is what TEST-RESULT reports. The second animation frame begins
// only after the first one has had its turn, which gives the new heading time to be drawn. "Greet"
// with a capital letter checks that command names are matched by case.
const char* kStartScript = R"JS(
const host = window.__QUARN_HOST__;
// Let the page finish its own start-up first: it sets the window title.
await new Promise((done) => {
  const check = () => (document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20));
  check();
});
const rejection = async (call) => { try { await call(); return null; } catch (e) { return e; } };
const manifest = await (await fetch("/quarn-host.vkb-output.json")).json();
const workerFile = manifest.workers.find((w) => w.name === "tesseloperations_worker").file;
// The mesh worker greets once its WebAssembly module is ready.
const workerGreeting = await new Promise((done) => {
  const worker = new Worker("/" + workerFile, { type: "module" });
  worker.onmessage = (event) => done(event.data);
  worker.onerror = () => done("worker failed");
});
const version = workerGreeting.t === "ready" && workerGreeting.engine === "wasm" ? workerGreeting.v : JSON.stringify(workerGreeting);
const page = await (await fetch("/index.html")).text();
const greeting = await host.core.invoke("greet", { name: "Ada" });
// The answer is shown on the page, so the snapshot shows what the page drew.
const shown = document.createElement("h1");
shown.textContent = greeting;
document.body.append(shown);
await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
return {
  title: document.title,
  label: host.window.label,
  origin: location.origin,
  greeting,
  port: await host.core.invoke("ux_bridge_port"),
  rawGreet: await rejection(() => host.core.invoke("greet", new Uint8Array([1, 2, 3]))),
  missingName: await rejection(() => host.core.invoke("greet", { Name: "x" })),
  unknown: await rejection(() => host.core.invoke("Greet", { name: "x" })),
  page,
  missingAssetIsMainPage: (await (await fetch("/no/such/file.js")).text()) === page,
  wasmVersion: version,
};
)JS";

TEST_F(WindowTest, TheMainWindowServesThePageAndAnswersCommands) {
  const std::string snapshot = (dir_ / "snapshot.png").string();
  auto run = launch({"--test-script=" + write("start.js", kStartScript), "--test-snapshot=" + snapshot});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = Json::parse(line_after(run.out, "TEST-RESULT"), nullptr, false);
  // Stops here when the result did not parse; the lookups below need an object, and the message
  // shows what the program printed.
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  // The page writes the answer's JSON itself: its keys keep the script's order.
  EXPECT_TRUE(line_after(run.out, "TEST-RESULT").starts_with("{\"title\":")) << line_after(run.out, "TEST-RESULT");
  // The window opens titled "Quarn 5"; the page then names it after its plan.
  EXPECT_EQ(line_after(run.out, "TEST-TITLE"), result["title"]);
  // Only the beginning is fixed, because the page chooses the rest of its title.
  EXPECT_TRUE(result["title"].get<std::string>().starts_with("Quarn")) << result["title"];
  EXPECT_EQ(result["label"], "main");
  EXPECT_EQ(result["origin"], "quarn://localhost");
  EXPECT_NE(result["greeting"].get<std::string>().find("Ada"), std::string::npos);
  EXPECT_TRUE(result["port"].is_null());
  // A raw byte body has no keys, so the refusal has to mention the one that greet needs.
  EXPECT_NE(result["rawGreet"].get<std::string>().find("name"), std::string::npos);
  EXPECT_NE(result["missingName"].get<std::string>().find("missing required key name"), std::string::npos);
  EXPECT_EQ(result["unknown"], "command Greet not found");
  // An unknown path is answered with the main page instead of an error.
  EXPECT_TRUE(result["missingAssetIsMainPage"].get<bool>());
  EXPECT_EQ(result["wasmVersion"], 1);

  // The page came from the table compiled in, which holds the built tree.
  std::ifstream built(std::string(QUARN_FRONTEND_DIST) + "/index.html");
  // The extra parentheses around the first iterator keep this line from being read as the
  // declaration of a function.
  const std::string on_disk((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_EQ(result["page"], on_disk);

  // A picture that cannot be decoded counts 0 colours and an empty view 1, so both fail here.
  EXPECT_GE(distinct_colours(snapshot), 2u) << "the snapshot of the web view is blank";
}

// A result that has no JSON form is a failure that says so, not an answer
// without its reason.
TEST_F(WindowTest, APageScriptWhoseResultHasNoJsonFormFailsSayingSo) {
  auto run = launch({"--test-script=" + write("function.js", "return () => 1;")});
  // A failed script does not fail the program: the exit code stays 0, and the failure shows only
  // in the result line and on standard error.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(line_after(run.out, "TEST-RESULT"), "<failed>") << run.out;
  EXPECT_NE(run.err.find("page script failed in window main: TypeError: the script's result (function) has no JSON form"),
            std::string::npos)
      << run.err;
}

TEST_F(WindowTest, AFailedContextBuildExitsWith101AndOneLine) {
  // The switch makes the context build fail, which happens before any page runs, so standard
  // output has to stay empty.
  auto run = launch({"--test-fail-context"});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(run.out, "");
  // The session bus may report on standard error too; the program's own
  // lines begin with its short name.
  std::vector<std::string> own_lines;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with("dbus-daemon")) own_lines.push_back(line);
  // Exactly one line: a second message about the same failure would be as wrong as none.
  ASSERT_EQ(own_lines.size(), 1u) << run.err;
  EXPECT_TRUE(own_lines[0].starts_with("quarn-host: ")) << own_lines[0];
}

// The last promise is never resolved, so the script cannot return. If the program ends, it is
// quit_app that ended it.
const char* kQuitScript = R"JS(
await window.__QUARN_HOST__.core.invoke("quit_app");
// Waits for the end of the program; the page holds on to the promise, which
// the collector would otherwise take, ending the script early.
await new Promise((done) => (window.__keepWaiting = done));
)JS";

// The page refuses the first close and lets the second one through; a
// second handler that does not refuse does not close the window by itself.
const char* kCancelScript = R"JS(
const host = window.__QUARN_HOST__;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
let refusals = 0;
await host.window.onCloseRequested(() => {});
await host.window.onCloseRequested(async (event) => {
  if (refusals++ > 0) return;
  event.preventDefault();
  await host.event.emit("close-cancelled");
});
await host.core.invoke("quit_app");
let state;
for (let i = 0; i < 200; i++) {
  state = await host.core.invoke("test_state");
  if (refusals > 0 && !state.quitting) break;
  await sleep(25);
}
await host.core.invoke("test_log", { line: JSON.stringify({ refusals, quitting: state.quitting, windows: state.windows }) });
await host.core.invoke("quit_app");
// Waits for the end of the program; the page holds on to the promise, which
// the collector would otherwise take, ending the script early.
await new Promise((done) => (window.__keepWaiting = done));
)JS";

// The two mesh_op calls are sent before greet, and each name is noted when its answer arrives, so
// the list shows the order of the answers and not of the calls. The last call sends JSON instead
// of bytes to collect the refusal.
const char* kOrderScript = R"JS(
const host = window.__QUARN_HOST__;
const order = [];
const slow = (bytes, name) =>
  host.core.invoke("mesh_op", new Uint8Array(bytes)).then((reply) => {
    order.push(name);
    return Array.from(new Uint8Array(reply));
  });
const first = slow([1, 2, 3], "first");
const second = slow([4], "second");
const greeting = host.core.invoke("greet", { name: "Ada" }).then((reply) => {
  order.push("greet");
  return reply;
});
const [a, b] = await Promise.all([first, second, greeting]);
let jsonBody = null;
try { await host.core.invoke("mesh_op", { bytes: [1] }); } catch (error) { jsonBody = error; }
return { order, a, b, jsonBody };
)JS";

// Runs in the main window and works hand in hand with the test and the preview's script. It
// listens for the preview's events before creating that window, so none can be missed, and logs
// the two item ids only once the preview is listening. The test activates the items after that
// line; the script then waits for both clicks, tries to create a second "preview", and returns its
// own view together with the preview's.
const char* kMenuScript = R"JS(
const host = window.__QUARN_HOST__;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// The application's own start-up installs its menu bar; the test's bar comes after it, or it would be replaced.
while (!document.body.classList.contains("quarn-ready")) await sleep(20);
const clicks = [];
await host.event.listen("quarn-menu-click", (event) => clicks.push(event.payload));
const zoom = await host.menu.newItem({ id: "view-zoom-in", text: "Zoom in", accelerator: "CommandOrControl+Plus" });
const grid = await host.menu.newCheckItem({ id: "view-grid", text: "Grid", checked: false });
const separator = await host.menu.newPredefinedItem({ item: "Separator" });
const view = await host.menu.newSubmenu({ id: "view", text: "View" });
await view.append([zoom, separator, grid]);
const bar = await host.menu.newMenu();
await bar.append(view);
await bar.setAsAppMenu();
const previewDone = new Promise((done) => host.event.listen("preview-done", (event) => done(event.payload)));
const previewListening = new Promise((done) => host.event.listen("preview-listening", done));
const preview = host.windows.create("preview", { url: "index.html", title: "Preview", width: 400, height: 400 });
const created = await new Promise((done) => {
  preview.once("window-created", () => done("created"));
  preview.once("window-error", (event) => done(event.payload));
});
await previewListening;
await host.core.invoke("test_log", { line: `activate ${zoom.rid} ${grid.rid}` });
while (clicks.length < 2) await sleep(20);
const again = await new Promise((done) => {
  host.windows.create("preview", { url: "index.html" }).once("window-error", (event) => done(event.payload));
});
return {
  created,
  again,
  clicks: clicks.map((payload) => JSON.stringify(payload)),
  acts: clicks.map((payload) => payload.target_window_label === host.window.label),
  gridChecked: await grid.isChecked(),
  preview: await previewDone,
  windows: (await host.windows.getAll()).map((w) => w.label),
};
)JS";

// Runs in the preview window. The click listener is in place before "preview-listening" is
// emitted, because the main window lets the test start clicking on that signal. What the preview
// saw goes back to the main window with "preview-done", so one result covers both pages.
const char* kPreviewScript = R"JS(
const host = window.__QUARN_HOST__;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const seen = [];
await host.event.listen("quarn-menu-click", (event) => seen.push(event.payload));
let openUrl = "allowed";
try { await host.core.invoke("plugin:opener|open_url", { url: "https://quarn.app/" }); } catch (error) { openUrl = error; }
await host.event.emit("preview-listening");
while (seen.length < 2) await sleep(20);
const result = {
  label: host.window.label,
  seen: seen.map((payload) => JSON.stringify(payload)),
  acts: seen.map((payload) => payload.target_window_label === host.window.label),
  openUrl,
};
await host.event.emit("preview-done", result);
return result;
)JS";

// Sends a path with quotes, backslashes and the separators U+2028 and U+2029 once to all windows
// and once to its own label. JSON allows the two separators inside strings, but older JavaScript
// treats them as line ends in source text, so a payload pasted into a script could break there.
// Reading got[0] as the broadcast relies on the events arriving in the order sent.
const char* kPayloadScript = R"JS(
const host = window.__QUARN_HOST__;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const path = 'C:\\Users\\"Ada"\\plans\u2028x/\u2029y.qzf';
const got = [];
await host.event.listen("path-echo", (event) => got.push(event.payload));
await host.window.listen("path-echo-own", (event) => got.push(event.payload));
await host.event.emit("path-echo", { paths: [path] });
await host.event.emitTo(host.window.label, "path-echo-own", path);
while (got.length < 2) await sleep(20);
return { path, all: got[0].paths[0], own: got[1] };
)JS";

// Clicks each link with a made-up event. dispatchEvent returns only after all handlers have run,
// so "current" still names the right link when the result is noted. The listener on window comes
// last in the bubbling and cancels the default action; otherwise the plain link would load another
// page and end the script. The pause at the end gives the calls started by the clicks time to be
// recorded.
const char* kLinksScript = R"JS(
const host = window.__QUARN_HOST__;
const cases = [
  { name: "blank", href: "https://quarn.app/help", target: "_blank" },
  { name: "ctrl-mailto", href: "mailto:team@quarn.app", ctrl: true },
  { name: "shift-tel", href: "tel:+491234", shift: true },
  { name: "blank-ctrl", href: "https://quarn.app/both", target: "_blank", ctrl: true },
  { name: "plain", href: "https://quarn.app/plain" },
  { name: "script", href: "javascript:void(0)", target: "_blank" },
  { name: "ftp", href: "ftp://example.org/x", ctrl: true },
];
const taken = {};
let current = null;
// After the link scripts: note whether one of them took the click; then keep
// the page where it is.
document.addEventListener("click", (event) => (taken[current] = event.defaultPrevented));
window.addEventListener("click", (event) => event.preventDefault());
for (const c of cases) {
  const link = document.createElement("a");
  link.href = c.href;
  if (c.target) link.target = c.target;
  link.textContent = c.name;
  document.body.appendChild(link);
  current = c.name;
  link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ctrlKey: !!c.ctrl, shiftKey: !!c.shift }));
}
await new Promise((done) => setTimeout(done, 300));
return taken;
)JS";

// Asks the host interface for one value of each kind. The title is set on the document as well as
// on the window, because the page copies the document's title to the window and would overwrite a
// title set there alone. The last two calls collect the refusals of an unknown window command and
// of a title that is a number.
const char* kHostScript = R"JS(
const host = window.__QUARN_HOST__;
// Let the page finish its own start-up first: it sets the window title.
await new Promise((done) => {
  const check = () => (document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20));
  check();
});
const rejection = async (call) => { try { await call(); return null; } catch (e) { return e; } };
// The page itself keeps the window title on the document's title.
document.title = "Plan \u2014 Quarn 5";
await host.window.setTitle(document.title);
return {
  title: await host.window.title(),
  size: await host.window.innerSize(),
  theme: await host.window.theme(),
  windows: (await host.windows.getAll()).map((w) => w.label),
  missing: await host.windows.getByLabel("tab-1"),
  appConfig: await host.path.appConfigDir(),
  appData: await host.path.appDataDir(),
  joined: await host.path.join("/plans", "2024", "../a.qzf"),
  dirname: await host.path.dirname("/plans/a.qzf"),
  sep: host.path.sep(),
  name: await host.app.getName(),
  version: await host.app.getVersion(),
  unknown: await rejection(() => host.core.invoke("plugin:window|outer_size", {})),
  badTitle: await rejection(() => host.core.invoke("plugin:window|set_title", { value: 7 })),
};
)JS";

// Looks 600 times with a pause of 50 ms, so it waits at least 30 seconds. When nothing arrives it
// returns text instead of an object, which the test's is_object check turns into a failure.
const char* kWaitForSecondLaunchScript = R"JS(
const host = window.__QUARN_HOST__;
for (let i = 0; i < 600; i++) {
  const state = await host.core.invoke("test_state");
  if (state.second_launches.length > 0) return state;
  await new Promise((done) => setTimeout(done, 50));
}
return "no second launch arrived";
)JS";


TEST_F(WindowTest, QuitAppWithOnlyTheMainWindowEndsTheProgramWithZero) {
  auto run = launch({"--test-script=" + write("quit.js", kQuitScript)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The exit code alone would not prove the quit, since a script that simply returns also lets the
  // program end with 0.
  EXPECT_EQ(run.out.find("TEST-RESULT"), std::string::npos) << "the quit ended the program, not the script";
}

TEST_F(WindowTest, APageThatRefusesToCloseClearsQuittingAndALaterQuitEndsTheProgram) {
  auto run = launch({"--test-script=" + write("cancel.js", kCancelScript)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The script logs this between its two quits, so it shows the state after the refusal: one
  // refusal counted, the flag cleared and the window still open. The exit code above covers the
  // second quit.
  const Json state = Json::parse(line_after(run.out, "TEST-LOG"), nullptr, false);
  ASSERT_TRUE(state.is_object()) << run.out << run.err;
  EXPECT_EQ(state["refusals"], 1);
  EXPECT_EQ(state["quitting"], false);
  EXPECT_EQ(state["windows"], Json({"main"}));
}

TEST_F(WindowTest, ASynchronousCallIsAnsweredBeforeTwoSlowAsynchronousOnes) {
  // The switch slows mesh_op down, so both calls are still under way when greet is asked. Without
  // it the order could come out right by chance.
  auto run = launch({"--test-slow-mesh-op", "--test-script=" + write("order.js", kOrderScript)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  // Only the first place is fixed; the two slow calls may finish in either order.
  EXPECT_EQ(result["order"][0], "greet");
  EXPECT_EQ(result["order"].size(), 3u);
  // Each answer must belong to its own call, also when both run at the same time.
  EXPECT_EQ(result["a"], Json({1, 2, 3}));
  EXPECT_EQ(result["b"], Json({4}));
  EXPECT_EQ(result["jsonBody"], "mesh_op expects a raw byte payload");
}

TEST_F(WindowTest, AMenuActionActivatedFromOutsideReachesThePagesAsAMenuClick) {
  // The second script is bound to the label "preview" and runs when the main script creates that
  // window.
  auto app = start({"--test-announce", "--test-script=" + write("menu.js", kMenuScript),
                    "--test-window-script=preview=" + write("preview.js", kPreviewScript)});
  ASSERT_TRUE(app->started());
  // The address of the program's private bus; without it the gdbus calls below would not find the
  // application.
  const auto bus = app->wait_for_line("TEST-BUS ", 60);
  ASSERT_TRUE(bus && !bus->empty()) << app->finish(5).err;
  // This line appears only after the preview has reported that it is listening, so no click can
  // come too early for either page.
  const auto rids = app->wait_for_line("TEST-LOG activate ", 60);
  ASSERT_TRUE(rids.has_value()) << app->finish(5).err;
  std::istringstream words(*rids);
  std::string zoom, grid;
  words >> zoom >> grid;
  // Activated one after the other, zoom first, because the expected clicks are compared in this
  // order.
  for (const std::string& rid : {zoom, grid}) {
    // GTK applications export their actions on the session bus, under an object path formed from
    // the application id. Activate takes the action's name, a list of parameters and platform
    // data, each written as a GVariant; hence the inner quotes around the name and the typed empty
    // values.
    auto call = run_process({"gdbus", "call", "--session", "--dest", "app.quarn.q", "--object-path", "/app/quarn/q",
                             "--method", "org.gtk.Actions.Activate", "'menu-item-" + rid + "'", "@av []", "@a{sv} {}"},
                            dir_.string(), 30, {{"DBUS_SESSION_BUS_ADDRESS", *bus}});
    ASSERT_EQ(call.exit_code, 0) << call.err;
  }
  const ProcessResult run = app->finish(60);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  // The target is "main" for both clicks: the preview is no application window and can never be
  // one, even if it has the focus.
  const Json expected = Json({R"({"id":"view-zoom-in","target_window_label":"main"})",
                              R"({"id":"view-grid","target_window_label":"main"})"});
  EXPECT_EQ(result["clicks"], expected);
  EXPECT_EQ(result["acts"], Json({true, true}));
  EXPECT_EQ(result["gridChecked"], true) << "a check item flips its state when clicked";
  EXPECT_EQ(result["created"], "created");
  EXPECT_EQ(result["again"], "a window with the label preview already exists");
  // The refused second "preview" must not have left another window behind.
  EXPECT_EQ(result["windows"], Json({"main", "preview"}));
  const Json& preview = result["preview"];
  EXPECT_EQ(preview["label"], "preview");
  EXPECT_EQ(preview["seen"], expected) << "every window gets the event";
  EXPECT_EQ(preview["acts"], Json({false, false})) << "only the target window acts on it";
  // The refusal names the window and its origin: the same command may be allowed for another
  // window.
  EXPECT_EQ(preview["openUrl"],
            "plugin:opener|open_url not allowed for window \"preview\" and origin quarn://localhost");
}

TEST_F(WindowTest, AnEventPayloadWithQuotesBackslashesAndLineSeparatorsArrivesIntact) {
  auto run = launch({"--test-script=" + write("payload.js", kPayloadScript)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  const std::string path = "C:\\Users\\\"Ada\"\\plans\u2028x/\u2029y.qzf";
  // Checks the way back first: if the path were damaged in the result itself, the two comparisons
  // below would say nothing about events.
  EXPECT_EQ(result["path"], path);
  EXPECT_EQ(result["all"], path);
  EXPECT_EQ(result["own"], path);
}

TEST_F(WindowTest, ASecondLaunchHandsItsCommandLineToTheFirstAndExitsWithZero) {
  auto first = start({"--test-announce", "--test-script=" + write("wait.js", kWaitForSecondLaunchScript)});
  const auto bus = first->wait_for_line("TEST-BUS ", 60);
  ASSERT_TRUE(bus && !bus->empty()) << first->finish(5).err;
  // A folder other than the first copy's, so the check below can tell whose working directory was
  // handed over.
  const fs::path other = dir_ / "elsewhere";
  fs::create_directories(other);
  // Started directly and on the first copy's bus; in a session of its own it would find no running
  // copy and open a window itself. The space in the file name shows that arguments arrive
  // separately and are not joined and split again.
  auto second = run_process({QUARN_TEST_BINARY, "plan b.qzf", "--server=http://127.0.0.1:8080/quarn/"},
                            other.string(), 30, {{"DBUS_SESSION_BUS_ADDRESS", *bus}});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, "") << "the second copy runs no page";
  // Returns once the first copy's script has seen the second launch and ended.
  const ProcessResult run = first->finish(60);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json state = result_of(run);
  ASSERT_TRUE(state.is_object()) << run.out << run.err;
  ASSERT_EQ(state["second_launches"].size(), 1u);
  // The whole command line is handed over, including the program's own path.
  EXPECT_EQ(state["second_launches"][0]["args"],
            Json({QUARN_TEST_BINARY, "plan b.qzf", "--server=http://127.0.0.1:8080/quarn/"}));
  EXPECT_EQ(state["second_launches"][0]["cwd"], other.string());
}

TEST_F(WindowTest, LinkClicksGoToTheShellOpenOrTheOpenerPluginNeverToBoth) {
  auto run = launch({"--test-record-plugin-calls", "--test-script=" + write("links.js", kLinksScript)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json taken = result_of(run);
  ASSERT_TRUE(taken.is_object()) << run.out << run.err;
  // The page's object comes back with its keys in no particular order.
  EXPECT_EQ(nlohmann::json::parse(taken.dump()),
            nlohmann::json({{"blank", true}, {"ctrl-mailto", true}, {"shift-tel", true}, {"blank-ctrl", true},
                            {"plain", false}, {"script", false}, {"ftp", false}}));
  std::vector<std::string> opened;
  std::istringstream lines(run.out);
  // Keeps the calls that open something, in the order they were made. 17 is the length of
  // "TEST-PLUGIN-CALL " with its space.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("TEST-PLUGIN-CALL plugin:shell|open ") || line.starts_with("TEST-PLUGIN-CALL plugin:opener|"))
      opened.push_back(line.substr(17));
  // Links with the target _blank go to the shell, and clicks with a modifier key go to the opener
  // plugin. "blank-ctrl" meets both conditions and must appear once; if both scripts took it, the
  // list would have a fifth entry. The plain, script and ftp links open nothing.
  EXPECT_EQ(opened, (std::vector<std::string>{R"(plugin:shell|open {"path":"https://quarn.app/help"})",
                                              R"(plugin:opener|open_url {"url":"mailto:team@quarn.app"})",
                                              R"(plugin:opener|open_url {"url":"tel:+491234"})",
                                              R"(plugin:shell|open {"path":"https://quarn.app/both"})"}));
}

TEST_F(WindowTest, TheHostInterfaceAnswersForTheWindowThePathsAndTheApplication) {
  // Points the configuration and data folders into the test's own folder, which makes the expected
  // paths known and keeps the user's real ones out of it.
  const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                                  {"XDG_DATA_HOME", (dir_ / "data").string()}};
  auto run = launch({"--test-script=" + write("host.js", kHostScript)}, env);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << run.out << run.err;
  // The title as the program reports it; the next line is the same title as the page reads it
  // through the host interface.
  EXPECT_EQ(line_after(run.out, "TEST-TITLE"), "Plan \u2014 Quarn 5");
  EXPECT_EQ(result["title"], "Plan \u2014 Quarn 5");
  EXPECT_EQ(result["size"]["width"], 1280);
  EXPECT_GT(result["size"]["height"].get<int>(), 0);
  // Which of the two it is depends on the desktop's settings, so either is accepted.
  EXPECT_TRUE(result["theme"] == "light" || result["theme"] == "dark");
  EXPECT_EQ(result["windows"], Json({"main"}));
  // Looking up a label that no window has gives null, not a refusal.
  EXPECT_TRUE(result["missing"].is_null());
  EXPECT_EQ(result["appConfig"], (dir_ / "config" / "app.quarn.q").string());
  EXPECT_EQ(result["appData"], (dir_ / "data" / "app.quarn.q").string());
  // The parts first join to /plans/2024/../a.qzf; then ".." removes 2024.
  EXPECT_EQ(result["joined"], "/plans/a.qzf");
  EXPECT_EQ(result["dirname"], "/plans");
  EXPECT_EQ(result["sep"], "/");
  EXPECT_EQ(result["name"], "Quarn5");
  EXPECT_EQ(result["version"], "5.0.6985");
  EXPECT_EQ(result["unknown"], "command plugin:window|outer_size not found");
  // The message has to name the key whose value had the wrong type.
  EXPECT_NE(result["badTitle"].get<std::string>().find("`value`"), std::string::npos);
}

}  // namespace
