// The command dispatcher: exact names, arguments in table order with the
// first failure deciding, the small bodies, and the asynchronous path.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "quarn/commands.h"
#include "shell_test_support.h"

namespace quarn::testing {
namespace {

// Exercises invoke_handler on a fake runtime, with CommandBodies whose members a test replaces by
// lambdas that record or fail. A Call holds the invoke and its answer: synchronous commands answer
// during dispatch, asynchronous ones leave a task that answers when the test runs it. Tests that
// need just the answer use answer_of, which does both steps; those about timing build the Call
// themselves and check between the steps. Bodies must be set before the dispatch that is to use
// them.
class Dispatcher : public ::testing::Test {
 protected:
  // Runs one call through the dispatcher; answers whether it was handled.
  bool dispatch(Call& call) { return invoke_handler(bodies, *runtime, call.invoke); }

  // Dispatches, lets spawned tasks run, then returns the answer, so it serves both kinds of
  // command. Without an answer the expectation fails and a rejection reading "no answer" is
  // returned, which keeps the test from dereferencing an empty optional.
  Answer answer_of(std::string command, webshell::InvokeBody body, std::string window = "main") {
    Call call(std::move(command), std::move(body), std::move(window));
    EXPECT_TRUE(dispatch(call)) << call.invoke.command;
    runtime->run_pending();
    EXPECT_TRUE(call.answer().has_value()) << call.invoke.command;
    return call.answer().value_or(Answer{Answer::Kind::rejection, "no answer", {}});
  }

  std::unique_ptr<webshell::testing::FakeRuntime> runtime = runtime_with_states();
  CommandBodies bodies;
};

// Nine synchronous and seven asynchronous names make the sixteen; the three raw-body commands are
// all asynchronous.
TEST(CommandTable, HoldsTheSixteenCommandsWithTheirKinds) {
  std::set<std::string> sync, async, raw;
  for (const CommandInfo& info : command_table()) {
    (info.kind == CommandKind::sync ? sync : async).insert(std::string(info.name));
    if (info.raw_body) raw.insert(std::string(info.name));
  }
  EXPECT_EQ(sync, (std::set<std::string>{"greet", "open_help_window", "quit_app", "take_pending_open_files",
                                         "take_new_tab_payload_for_current_window", "open_new_tab_with_payload",
                                         "get_server_url_override", "ux_bridge_port", "install_kind"}));
  EXPECT_EQ(async, (std::set<std::string>{"capture_screenshot", "clipboard_write", "mesh_op", "print_pdf", "secret_get",
                                          "secret_set", "secret_delete"}));
  EXPECT_EQ(raw, (std::set<std::string>{"clipboard_write", "mesh_op", "print_pdf"}));
}

TEST_F(Dispatcher, ANameThatIsNotExactlyACommandIsNotHandledAndChangesNothing) {
  runtime->add_window("main");
  runtime->add_window("tab-1");
  // Gives take_pending_open_files something to take, so a near miss matched by mistake would show
  // as a lost file.
  runtime->state<PendingOpens>().with([](PendingOpensData& p) { p.files = {"a.qzf"}; });
  // Differences in letter case, blanks at either end, a missing or added character and a plugin
  // prefix; none may be trimmed or folded into a match.
  for (const char* name : {"Quit_app", "quit_app ", "quit", " quit_app", "QUIT_APP", "take_pending_open_file",
                           "take_pending_open_files2", "", "plugin:quit_app", "Greet"}) {
    Call call(name, json_body(Json::object()));
    EXPECT_FALSE(dispatch(call)) << '"' << name << '"';
    // Runs anything the dispatch might have queued, so that a late answer would be caught too.
    runtime->run_pending();
    EXPECT_FALSE(call.answer().has_value()) << name;
  }
  EXPECT_FALSE(runtime->state<Quitting>().load());
  // With tab-1 open, a quit would have left a close request here.
  EXPECT_TRUE(runtime->close_requests.empty());
  runtime->state<PendingOpens>().with([](const PendingOpensData& p) {
    EXPECT_EQ(p.files, std::vector<std::string>{"a.qzf"});
    EXPECT_FALSE(p.frontend_ready);
  });
}

TEST_F(Dispatcher, ArgumentsAreTakenInOrderAndTheFirstFailureDecides) {
  // Counts runs of the body, to show that a failed argument stops the call before it.
  int help_calls = 0;
  HelpWindowRequest taken;
  bodies.open_help_window = [&](webshell::Runtime&, const HelpWindowRequest& request) -> tessel::Result<Json> {
    ++help_calls;
    taken = request;
    return Json(nullptr);
  };
  // A valid request; the cases made by `without` and `with` change one key of a copy, so their
  // rejection has a single cause.
  const Json help = {{"url", "doc/en/index.html"}, {"title", "Manual"}, {"width", 1000}, {"height", 800.5},
                     {"label", "help-manual"}};
  auto without = [&](const char* key) {
    Json body = help;
    body.erase(key);
    return body;
  };
  auto with = [&](const char* key, Json value) {
    Json body = help;
    body[key] = std::move(value);
    return body;
  };
  struct Case {
    const char* command;
    webshell::InvokeBody body;
    std::vector<std::string> rejection_has;  // empty: the call succeeds
  };
  // Each row gives a command, a body and fragments the rejection must contain. A body that is an
  // array has no keys, so its arguments count as missing. `payload` takes any JSON, so {"payload":
  // 1, "width": "800"} gets past it and fails on `width`; for the help window, {"title": 1,
  // "width": "x"} already fails on `url`, which comes first.
  const std::vector<Case> cases = {
      {"greet", raw_body({1, 2, 3}), {"`name`", "`greet`", "raw byte payload"}},
      {"greet", json_body({{"Name", "Ada"}}), {"`name`", "missing required key name"}},
      {"greet", json_body({{"name", 5}}), {"`name`", "invalid type: number, expected a string"}},
      {"greet", json_body({{"name", nullptr}}), {"`name`", "invalid type: null, expected a string"}},
      {"greet", json_body(Json::array({"Ada"})), {"missing required key name"}},
      {"open_help_window", json_body(with("width", "800")), {"`width`", "invalid type: string, expected a number"}},
      {"open_help_window", json_body(without("label")), {"`label`", "missing required key label"}},
      {"open_help_window", json_body(Json::array()), {"`url`", "missing required key url"}},
      {"open_help_window", json_body(with("url", 7)), {"`url`", "expected a string"}},
      // The first failing argument is reported, not a later one.
      {"open_help_window", json_body({{"title", 1}, {"width", "x"}}), {"`url`", "missing required key url"}},
      {"open_help_window", raw_body({}), {"`url`", "raw byte payload"}},
      {"open_new_tab_with_payload", json_body(Json::object()), {"`payload`", "missing required key payload"}},
      {"secret_set", json_body({{"name", "server-bearer-token"}}), {"`value`", "missing required key value"}},
      {"secret_get", json_body({{"name", 7}}), {"`name`"}},
      {"open_new_tab_with_payload", json_body({{"payload", 1}, {"width", "800"}}), {"`width`", "expected a number"}},
      {"open_new_tab_with_payload", json_body({{"payload", 1}, {"title", 3}}), {"`title`", "expected a string"}},
  };
  for (const Case& c : cases) {
    const Answer answer = answer_of(c.command, c.body);
    ASSERT_EQ(answer.kind, Answer::Kind::rejection) << c.command << " " << c.body.json()->dump();
    for (const std::string& part : c.rejection_has)
      EXPECT_NE(answer.value.get<std::string>().find(part), std::string::npos)
          << c.command << ": " << answer.value.dump() << " lacks " << part;
  }
  EXPECT_EQ(help_calls, 0) << "no body runs when an argument cannot be taken";

  // An unknown key is ignored, and the body's null result is a JSON answer, not a missing one.
  const Answer ok = answer_of("open_help_window", json_body(with("extra", true)));
  EXPECT_EQ(ok.kind, Answer::Kind::json);
  EXPECT_TRUE(ok.value.is_null());
  EXPECT_EQ(help_calls, 1);
  EXPECT_EQ(taken.label, "help-manual");
  EXPECT_EQ(taken.height, 800.5);
  EXPECT_EQ(taken.width, 1000.0);
}

TEST_F(Dispatcher, OptionalArgumentsAreAbsentWhenMissingOrNull) {
  std::vector<NewTabRequest> requests;
  bodies.open_new_tab_with_payload = [&](webshell::Runtime&, NewTabRequest request) -> tessel::Result<Json> {
    requests.push_back(std::move(request));
    return Json("tab-1");
  };
  // A null payload is present and reaches the body as JSON null, while a null optional argument
  // counts as absent.
  EXPECT_EQ(answer_of("open_new_tab_with_payload", json_body({{"payload", nullptr}})).value, "tab-1");
  EXPECT_EQ(answer_of("open_new_tab_with_payload",
                      json_body({{"payload", {{"name", "a.qzf"}}}, {"title", nullptr}, {"width", 640}, {"Height", 1}}))
                .value,
            "tab-1");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].payload.is_null());
  EXPECT_FALSE(requests[0].title || requests[0].width || requests[0].height);
  EXPECT_EQ(requests[1].payload, Json({{"name", "a.qzf"}}));
  EXPECT_FALSE(requests[1].title);
  EXPECT_EQ(requests[1].width, 640.0);
  EXPECT_FALSE(requests[1].height) << "a key differing in letter case does not stand in";
}

TEST_F(Dispatcher, TheCallingWindowReachesTheTabPayloadBody) {
  std::string caller;
  bodies.take_new_tab_payload_for_current_window = [&](webshell::Runtime&, std::string_view label) -> tessel::Result<Json> {
    caller = label;
    return Json(nullptr);
  };
  // The label comes from the call's window, not from its body, so raw bytes are no obstacle here.
  EXPECT_TRUE(answer_of("take_new_tab_payload_for_current_window", raw_body({9}), "tab-42").value.is_null());
  EXPECT_EQ(caller, "tab-42");
}

TEST_F(Dispatcher, ABodyThatIsNotBuiltInAnswersItsName) {
  // One synchronous and one asynchronous command, both with their bodies left unset, so both paths
  // must give the message.
  for (const char* command : {"take_new_tab_payload_for_current_window", "capture_screenshot"})
    EXPECT_EQ(answer_of(command, json_body(Json::object())).value, std::string(command) + " is not available in this build");
}

TEST_F(Dispatcher, TheSecretCommandsHandTheirNameAndValueToTheStore) {
  // Records what reaches the bodies; for secret_set, "server-bearer-token=v" shows name and value
  // in their right places.
  std::vector<std::string> seen;
  bodies.secret_set = [&seen](std::string_view name, std::string value) -> tessel::Result<Json> {
    seen.push_back(std::string(name) + "=" + value);
    return Json{{"stored", "memory"}};
  };
  bodies.secret_get = [&seen](std::string_view name) -> tessel::Result<Json> {
    seen.push_back(std::string(name));
    return Json("v");
  };
  EXPECT_EQ(answer_of("secret_set", json_body({{"name", "server-bearer-token"}, {"value", "v"}})).value, (Json{{"stored", "memory"}}));
  EXPECT_EQ(answer_of("secret_get", json_body({{"name", "server-bearer-token"}}), "tab-2").value, "v");
  EXPECT_EQ(seen, (std::vector<std::string>{"server-bearer-token=v", "server-bearer-token"}));
}

TEST_F(Dispatcher, TakePendingOpenFilesMovesTheListOutAndMarksTheFrontEndReady) {
  // Even a take that finds no files marks the front end ready.
  EXPECT_EQ(answer_of("take_pending_open_files", json_body(Json::object())).value, Json::array());
  EXPECT_TRUE(runtime->state<PendingOpens>().with([](const PendingOpensData& p) { return p.frontend_ready; }));

  runtime->state<PendingOpens>().with([](PendingOpensData& p) { p.files = {"/plans/b.qzf", "a b.qln"}; });
  EXPECT_EQ(answer_of("take_pending_open_files", raw_body({})).value, Json({"/plans/b.qzf", "a b.qln"}));
  // Empty again: the take before moved the list out, so no file is delivered twice.
  EXPECT_EQ(answer_of("take_pending_open_files", json_body(Json::object())).value, Json::array());
  runtime->state<PendingOpens>().with([](const PendingOpensData& p) {
    EXPECT_TRUE(p.files.empty());
    EXPECT_TRUE(p.frontend_ready);
  });
}

TEST_F(Dispatcher, TheServerOverrideIsAnsweredAndKept) {
  EXPECT_TRUE(answer_of("get_server_url_override", json_body(Json::object())).value.is_null());
  for (const char* address : {"http://127.0.0.1:8080/quarn/", ""}) {
    runtime->state<ServerUrlOverride>().with([&](std::optional<std::string>& value) { value = address; });
    EXPECT_EQ(answer_of("get_server_url_override", json_body(Json::object())).value, address);
    // Asked twice because reading must not use the value up, unlike taking pending files.
    EXPECT_EQ(answer_of("get_server_url_override", json_body(Json::object())).value, address);
  }
}

TEST_F(Dispatcher, TheConstantCommandsIgnoreTheirBody) {
  // An object, an object with an unused key and raw bytes must give the same answers.
  for (auto body : {json_body(Json::object()), json_body({{"x", 1}}), raw_body({1, 2})}) {
    const Answer kind = answer_of("install_kind", body);
    EXPECT_EQ(kind.kind, Answer::Kind::json);
    EXPECT_EQ(kind.value, "");
    EXPECT_TRUE(answer_of("ux_bridge_port", body).value.is_null());
  }
  EXPECT_EQ(answer_of("greet", json_body({{"name", "Ada"}})).value, "Hello, Ada! Quarn 5 is at your service.");
}

TEST_F(Dispatcher, QuitAppSetsQuittingAndStartsTheQuit) {
  runtime->add_window("main");
  runtime->add_window("tab-1");
  const Answer answer = answer_of("quit_app", json_body({{"force", true}}));
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_TRUE(runtime->state<Quitting>().load());
  // main is open too, but tab-1 alone has been asked to close at this point.
  EXPECT_EQ(runtime->close_requests, std::vector<std::string>{"tab-1"});
}

TEST_F(Dispatcher, RawBodyCommandsRefuseAJsonBodyAtOnce) {
  int runs = 0;
  bodies.mesh_op = [&](Bytes request) -> tessel::Result<Bytes> {
    ++runs;
    return request;
  };
  bodies.clipboard_write = [&](webshell::Runtime&, Bytes) -> tessel::Result<Json> {
    ++runs;
    return Json(nullptr);
  };
  for (const char* command : {"mesh_op", "clipboard_write"}) {
    // The bytes are wrapped in JSON here, which does not count as a raw payload.
    Call call(command, json_body({{"bytes", {1, 2}}}));
    ASSERT_TRUE(dispatch(call));
    // dispatch still returned true: the command is handled, by a rejection given at once instead
    // of from a task.
    EXPECT_EQ(runtime->pending_tasks(), 0u) << "no task is spawned";
    EXPECT_EQ(call.rejection(), std::string(command) + " expects a raw byte payload");
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(Dispatcher, AsynchronousCommandsReplyFromTheirTaskAndNeverHoldUpSynchronousOnes) {
  // Reverses the bytes so that the answer differs from the request: 1, 2, 3 must come back as 3,
  // 2, 1. An empty request takes the failure path.
  bodies.mesh_op = [](Bytes request) -> tessel::Result<Bytes> {
    if (request.empty()) return tessel::fail("mesh wire buffer ends mid-array");
    return Bytes(request.rbegin(), request.rend());
  };
  Call first("mesh_op", raw_body({1, 2, 3}));
  Call second("mesh_op", raw_body({}));
  Call greet("greet", json_body({{"name", "Ada"}}));
  ASSERT_TRUE(dispatch(first));
  ASSERT_TRUE(dispatch(second));
  ASSERT_TRUE(dispatch(greet));
  // Both were dispatched first and are still waiting, which lets greet show that it does not queue
  // behind them.
  EXPECT_FALSE(first.answer().has_value());
  EXPECT_FALSE(second.answer().has_value());
  ASSERT_TRUE(greet.answer().has_value()) << "the synchronous call is answered before the tasks run";
  EXPECT_EQ(runtime->pending_tasks(), 2u);
  runtime->run_tasks();
  ASSERT_TRUE(first.answer().has_value());
  EXPECT_EQ(first.answer()->kind, Answer::Kind::raw);
  EXPECT_EQ(first.answer()->bytes, (Bytes{3, 2, 1}));
  // The failure text becomes the rejection without a prefix.
  EXPECT_EQ(second.rejection(), "mesh wire buffer ends mid-array");
}

TEST_F(Dispatcher, AnAsynchronousBodyThatEndsAbnormallyAnswersItsJoinFailure) {
  bodies.mesh_op = [](Bytes) -> tessel::Result<Bytes> { throw std::runtime_error("out of memory"); };
  // An int has no what(), so the general wording "the task ended abnormally" follows the command's
  // own prefix; an exception derived from std::exception gives its text instead, here "out of
  // memory".
  bodies.clipboard_write = [](webshell::Runtime&, Bytes) -> tessel::Result<Json> { throw 7; };
  EXPECT_EQ(answer_of("mesh_op", raw_body({1})).value, "mesh backend thread failed: out of memory");
  EXPECT_EQ(answer_of("clipboard_write", raw_body({1})).value,
            "clipboard thread failed: the task ended abnormally");
}

TEST_F(Dispatcher, TheScreenshotBodyRunsOnItsTaskAndAnswersJson) {
  bodies.capture_screenshot = [](webshell::Runtime&) -> tessel::Result<Json> { return Json({137, 80}); };
  Call call("capture_screenshot", raw_body({}));
  ASSERT_TRUE(dispatch(call));
  // The body does not run during dispatch; the answer appears once run_tasks has run it.
  EXPECT_FALSE(call.answer().has_value());
  runtime->run_tasks();
  ASSERT_TRUE(call.answer().has_value());
  EXPECT_EQ(call.answer()->value, Json({137, 80}));
}

}  // namespace
}  // namespace quarn::testing
