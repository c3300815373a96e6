// Shared pieces of the shell's display-less tests: calls with a recorded
// reply, and a fake runtime with the managed states registered.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fake_runtime.h"
#include "quarn/states.h"
#include "webshell/invoke.h"

namespace quarn::testing {

using webshell::Bytes;
using webshell::Json;

// What a call was answered with.
struct Answer {
  enum class Kind { json, raw, rejection } kind;
  Json value;   // json and rejection
  Bytes bytes;  // raw
};

class RecordingSink final : public webshell::ReplySink {
 public:
  void send_json(const Json& value) override { answer = Answer{Answer::Kind::json, value, {}}; }
  void send_raw(Bytes bytes) override { answer = Answer{Answer::Kind::raw, nullptr, std::move(bytes)}; }
  void send_rejection(const Json& value) override { answer = Answer{Answer::Kind::rejection, value, {}}; }
  std::optional<Answer> answer;
};

struct Call {
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  webshell::Invoke invoke;

  Call(std::string command, webshell::InvokeBody body, std::string window = "main")
      : invoke{std::move(command), std::move(body), std::move(window), "quarn://localhost", webshell::Reply(sink)} {}

  const std::optional<Answer>& answer() const { return sink->answer; }
  // The rejection text, or "" when the call was not rejected.
  std::string rejection() const {
    return answer() && answer()->kind == Answer::Kind::rejection ? answer()->value.get<std::string>() : "";
  }
};

inline webshell::InvokeBody json_body(Json value) { return webshell::InvokeBody(std::move(value)); }
inline webshell::InvokeBody raw_body(Bytes bytes) { return webshell::InvokeBody(std::move(bytes)); }

// A fake runtime holding the four managed states with their initial values.
inline std::unique_ptr<webshell::testing::FakeRuntime> runtime_with_states() {
  auto runtime = std::make_unique<webshell::testing::FakeRuntime>();
  runtime->states().add(std::make_unique<PendingOpens>());
  runtime->states().add(std::make_unique<PendingTabPayloads>());
  runtime->states().add(std::make_unique<Quitting>());
  runtime->states().add(std::make_unique<ServerUrlOverride>());
  return runtime;
}

}  // namespace quarn::testing
