// Window test of a window's document session in the real application
// window: a plan file is opened, changed, saved, saved under a new name and
// renamed, with the test build's scripted file dialogs in place of a user;
// the window title follows each step and the files on disk read back equal.
// A changed plan's window asked to close while its confirmation fails stays
// open and shows why; the page's alert and confirm are the native ones.
#include <string>
#include <vector>

#include "app_window_test.h"

namespace {

using Json = AppWindowTest::Json;

const char* kPlanText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Plan version=\"5\"><Polygon id=\"1\" pos=\"10,20,0\"/><Polygon id=\"2\" pos=\"30,40,0\"/></Plan>";

// What every page script here starts with: it waits for the page, then has
// the host, the application and its plan model at hand.
const char* kPagePreamble = R"JS(
const host = window.__QUARN_HOST__;
await new Promise((done) => {
  const check = () => (document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20));
  check();
});
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const app = window.quarn;
const model = app.plan.model;
)JS";

class DocumentSessionWindowTest : public AppWindowTest {
 protected:
  // The preamble, then `body` with each FOLDER replaced by the plans' folder
  // (a JavaScript string with a trailing "/").
  std::string page_script(const char* body) const {
    std::string script = std::string(kPagePreamble) + body;
    for (auto at = script.find("FOLDER"); at != std::string::npos; at = script.find("FOLDER"))
      script.replace(at, 6, Json(path("")).dump());
    return script;
  }
};

// FOLDER is the folder of the plans, with a trailing "/".
const char* kSessionScript = R"JS(
const answer = (kind, path) => host.core.invoke("test_dialog_answer", { kind, path });
// The document's title and, once it has followed, the window's.
const titles = async () => {
  let shown = await host.window.title();
  for (let i = 0; i < 100 && shown !== document.title; i++) {
    await sleep(20);
    shown = await host.window.title();
  }
  return { page: document.title, window: shown };
};
// The plan's drawn elements (the plan's own properties are an element of the model too).
const state = () => ({
  name: app.session.nameShown,
  modified: app.session.isModified,
  elements: model.elements.filter((element) => element.type === "Polygon").length,
});
const steps = {};
steps.start = { ...(await titles()), ...state() };

await answer("open", FOLDER + "yard.qzf");
await app.files.openPlan();
steps.opened = { ...(await titles()), ...state() };

model.delete([model.elements[0]]);
steps.changed = { ...(await titles()), ...state() };

steps.saved = { result: await app.files.save(), ...(await titles()), ...state() };

await answer("save", FOLDER + "yard-east.qzf");
steps.savedAs = { result: await app.files.saveAs(), ...(await titles()), ...state() };

steps.renamedToTaken = { result: await app.files.renameTo("depot"), ...(await titles()), ...state() };
steps.renamed = { result: await app.files.renameTo("station"), ...(await titles()), ...state() };

// The plan as the window holds it: its elements and its layers.
const content = () =>
  JSON.stringify({ elements: model.elements.map((element) => element.toNode(false, {})), layers: app.plan.layers.layers });
steps.beforeReopening = content();
await answer("open", FOLDER + "station.qzf");
await app.files.openPlan();
steps.reopened = { ...(await titles()), ...state() };
steps.readBack = content();
return steps;
)JS";

TEST_F(DocumentSessionWindowTest, APlanIsOpenedChangedSavedSavedAsAndRenamedAndReadsBackEqual) {
  write("yard.qzf", kPlanText);
  write("depot.qzf", kPlanText);
  const std::string script = page_script(kSessionScript);
  const ProcessResult run = launch({"--test-dialogs", "--test-script=" + write("session.js", script)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json steps = result_of(run);
  ASSERT_TRUE(steps.is_object()) << run.out << run.err;

  const auto title = [](const Json& step) { return step["window"].get<std::string>(); };
  const std::string start = title(steps["start"]);
  EXPECT_TRUE(start.starts_with("Quarn - ") && start.ends_with(" unnamed.qzf")) << start;
  for (const char* step : {"start", "opened", "changed", "savedAs", "renamed", "reopened"})
    EXPECT_EQ(steps[step]["window"], steps[step]["page"]) << "the window title did not follow at " << step;

  EXPECT_EQ(title(steps["opened"]), "Quarn - yard.qzf");
  EXPECT_EQ(steps["opened"]["modified"], false);
  EXPECT_EQ(steps["opened"]["elements"], 2);
  EXPECT_EQ(steps["changed"]["modified"], true);
  EXPECT_EQ(steps["changed"]["elements"], 1);
  EXPECT_EQ(steps["saved"]["result"], true);
  EXPECT_EQ(steps["saved"]["modified"], false);
  EXPECT_EQ(steps["savedAs"]["result"], true);
  EXPECT_EQ(title(steps["savedAs"]), "Quarn - yard-east.qzf");
  EXPECT_EQ(steps["renamedToTaken"]["result"], "target_exists");
  EXPECT_EQ(title(steps["renamedToTaken"]), "Quarn - yard-east.qzf");
  EXPECT_EQ(read("depot.qzf"), kPlanText) << "a plan in the way of a rename was changed";
  EXPECT_EQ(steps["renamed"]["result"], "ok");
  EXPECT_EQ(title(steps["renamed"]), "Quarn - station.qzf");
  EXPECT_EQ(title(steps["reopened"]), "Quarn - station.qzf");
  EXPECT_EQ(steps["reopened"]["elements"], 1);
  EXPECT_EQ(steps["reopened"]["modified"], false);
  EXPECT_EQ(steps["readBack"], steps["beforeReopening"]) << "the plan read back differs from the one saved";

  // Saving in place asked no one: two open dialogs and the one of Save as,
  // which suggested the plan's own path.
  std::vector<std::string> kinds;
  for (const std::string& line : lines_after(run.out, "TEST-DIALOG")) kinds.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(kinds, (std::vector<std::string>{"open", "save", "open"})) << run.out;
  const std::vector<std::string> dialogs = lines_after(run.out, "TEST-DIALOG");
  if (dialogs.size() == 3) {
    const Json save = Json::parse(dialogs[1].substr(5), nullptr, false);
    EXPECT_EQ(save["defaultPath"], path("yard.qzf"));
  }

  // Both files hold the changed plan: the second polygon only.
  EXPECT_FALSE(std::filesystem::exists(path("yard-east.qzf"))) << "the renamed file is still there";
  for (const char* file : {"yard.qzf", "station.qzf"}) {
    const std::string saved = read(file);
    EXPECT_NE(saved.find("<Plan version=\"5\""), std::string::npos) << file << ": " << saved;
    EXPECT_NE(saved.find("<Polygon id=\"2\" pos=\"30,40,0\"/>"), std::string::npos) << file << ": " << saved;
    EXPECT_EQ(saved.find("<Polygon id=\"1\""), std::string::npos) << file << ": " << saved;
  }
}

// FOLDER is the folder of the plans, with a trailing "/".
const char* kFailingConfirmationScript = R"JS(
await host.core.invoke("test_dialog_answer", { kind: "open", path: FOLDER + "yard.qzf" });
await app.files.openPlan();
model.delete([model.elements[0]]);
const before = app.session.isModified;

// The close request's confirmation fails: the window stays, the failure shows.
await host.core.invoke("test_dialog_answer", { kind: "message", error: "no display for the message box" });
await host.window.close();
// The notice's text is in the window's language; the failure's own text follows it.
const wanted = "no display for the message box";
let shown = false;
for (let i = 0; i < 200 && !shown; i++) {
  shown = document.body.innerText.includes(wanted);
  if (!shown) await sleep(25);
}
const state = await host.core.invoke("test_state");

// The page's own alert and confirm are the native message box; confirm answers a promise.
const confirmed = window.confirm("Replace the yard?");
const isPromise = confirmed instanceof Promise;
const answer = await confirmed;
const alerted = window.alert("Saved");
// The alert's box is shown after the call returns.
await sleep(300);
return {
  before, shown, windows: state.windows, modifiedAfter: app.session.isModified,
  elements: model.elements.filter((element) => element.type === "Polygon").length,
  isPromise, answer, alerted: alerted === undefined,
};
)JS";

TEST_F(DocumentSessionWindowTest, AFailingCloseConfirmationKeepsTheChangedPlanOpenAndShowsTheFailure) {
  write("yard.qzf", kPlanText);
  const std::string script = page_script(kFailingConfirmationScript);
  const ProcessResult run = launch({"--test-dialogs", "--test-script=" + write("confirm.js", script)});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json result = result_of(run);
  ASSERT_TRUE(result.is_object()) << "the window closed before the script ended:\n" << run.out << run.err;
  EXPECT_EQ(result["before"], true);
  EXPECT_EQ(result["shown"], true) << run.out;
  EXPECT_EQ(result["windows"], Json({"main"}));
  EXPECT_EQ(result["modifiedAfter"], true);
  EXPECT_EQ(result["elements"], 1);
  EXPECT_EQ(result["isPromise"], true);
  EXPECT_EQ(result["answer"], true);
  EXPECT_EQ(result["alerted"], true);
  // The close asked once (in the window's language); then the page's confirm
  // and alert went to the message box.
  std::vector<std::string> messages;
  for (const std::string& line : lines_after(run.out, "TEST-DIALOG"))
    if (line.starts_with("message ")) messages.push_back(Json::parse(line.substr(8), nullptr, false)["message"]);
  ASSERT_EQ(messages.size(), 3u) << run.out;
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(messages[1], "Replace the yard?");
  EXPECT_EQ(messages[2], "Saved");
}

}  // namespace
