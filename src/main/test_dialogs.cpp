// The test build's scripted file dialogs.
#include "test_dialogs.h"

#include <utility>

#include "webshell/json.h"

namespace quarn::test_build {
namespace {

// Answers dialogs from queues instead of asking a user. Open and save each have their own queue of
// answers, and message boxes have a queue of failures; a dialog reports its options first, then
// takes the front entry of its queue and calls done before returning. One mutex guards the three
// queues and is released before done runs, so a callback may queue further answers.
webshell::Json filters_json(const std::vector<webshell::FileFilter>& filters) {
  webshell::Json list = webshell::Json::array();
  for (const webshell::FileFilter& filter : filters)
    list.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  return list;
}

webshell::Json optional_text(const std::optional<std::string>& text) {
  return text ? webshell::Json(*text) : webshell::Json(nullptr);
}

}  // namespace

// An unknown kind leaves both queues unchanged. Answers are used up in the order they were queued.
bool ScriptedDialogs::queue(const std::string& kind, std::optional<std::string> path) {
  std::lock_guard guard(lock_);
  if (kind == "open") {
    open_answers_.push_back(std::move(path));
  } else if (kind == "save") {
    save_answers_.push_back(std::move(path));
  } else {
    return false;
  }
  return true;
}

// Takes the lock itself, so callers must not hold it: std::mutex cannot be locked twice by one
// thread. An empty queue and a queued cancellation give the same result.
std::optional<std::string> ScriptedDialogs::next(std::deque<std::optional<std::string>>& answers) {
  std::lock_guard guard(lock_);
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

void ScriptedDialogs::open(const webshell::OpenDialogOptions& options,
                           std::function<void(tessel::Result<std::vector<std::string>>)> done) {
  const webshell::Json shown{{"multiple", options.multiple},
                             {"directory", options.directory},
                             {"defaultPath", optional_text(options.default_path)},
                             {"filters", filters_json(options.filters)}};
  report_("open " + shown.dump());
  std::vector<std::string> chosen;
  // A cancelled dialog answers an empty list, not an error; a queued path gives a list of one,
  // even if several files were allowed.
  if (std::optional<std::string> path = next(open_answers_)) chosen.push_back(std::move(*path));
  done(std::move(chosen));
}

void ScriptedDialogs::save(const webshell::SaveDialogOptions& options,
                           std::function<void(tessel::Result<std::optional<std::string>>)> done) {
  const webshell::Json shown{{"defaultPath", optional_text(options.default_path)},
                             {"filters", filters_json(options.filters)}};
  report_("save " + shown.dump());
  done(next(save_answers_));
}

void ScriptedDialogs::fail_next_message(std::string error) {
  std::lock_guard guard(lock_);
  message_failures_.push_back(std::move(error));
}

void ScriptedDialogs::message(const webshell::MessageOptions& options,
                              std::function<void(tessel::Result<bool>)> done) {
  report_("message " + webshell::Json{{"message", options.message}, {"title", options.title}}.dump());
  std::optional<std::string> failure;
  {
    // The inner block ends the lock before done is called. Each queued failure serves one message
    // box, after which boxes are answered true again.
    std::lock_guard guard(lock_);
    if (!message_failures_.empty()) {
      failure = std::move(message_failures_.front());
      message_failures_.pop_front();
    }
  }
  if (failure) return done(tessel::fail(*failure));
  done(true);
}

}  // namespace quarn::test_build
