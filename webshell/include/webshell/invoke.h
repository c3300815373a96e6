// One command call from a page: its name, its body (named JSON arguments or
// raw bytes), the calling window and a reply handle that answers once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "webshell/json.h"

namespace webshell {

using Bytes = std::vector<std::uint8_t>;

class InvokeBody {
 public:
  InvokeBody() : value_(Json::object()) {}
  explicit InvokeBody(Json json) : value_(std::move(json)) {}
  explicit InvokeBody(Bytes raw) : value_(std::move(raw)) {}

  bool is_raw() const { return value_.index() == 1; }
  const Json* json() const { return std::get_if<Json>(&value_); }
  const Bytes* raw() const { return std::get_if<Bytes>(&value_); }
  Bytes take_raw() { return std::move(std::get<Bytes>(value_)); }

 private:
  std::variant<Json, Bytes> value_;
};

// Delivers a reply to the calling page. Implementations may be called from
// any thread.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void send_json(const Json& value) = 0;
  virtual void send_raw(Bytes bytes) = 0;
  virtual void send_rejection(const Json& value) = 0;
};

// Answers a call exactly once; later answers are dropped. A call dropped
// without an answer is rejected, so a page never waits forever.
class Reply {
 public:
  explicit Reply(std::shared_ptr<ReplySink> sink) : state_(std::make_shared<State>(std::move(sink))) {}

  void resolve(const Json& value) const {
    if (state_->claim()) state_->sink->send_json(value);
  }
  void resolve_raw(Bytes bytes) const {
    if (state_->claim()) state_->sink->send_raw(std::move(bytes));
  }
  void reject(const std::string& text) const {
    if (state_->claim()) state_->sink->send_rejection(Json(text));
  }
  bool answered() const { return state_->done.load(); }

 private:
  struct State {
    explicit State(std::shared_ptr<ReplySink> s) : sink(std::move(s)) {}
    ~State() {
      if (!done.load() && sink) sink->send_rejection(Json("the command ended without an answer"));
    }
    bool claim() { return !done.exchange(true); }
    std::shared_ptr<ReplySink> sink;
    std::atomic<bool> done{false};
  };
  std::shared_ptr<State> state_;
};

struct Invoke {
  std::string command;
  InvokeBody body;
  std::string window_label;
  std::string origin;
  Reply reply;
};

}  // namespace webshell
