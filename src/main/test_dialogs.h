// File dialogs of the test build: no user is asked; each open or save dialog
// takes the next answer that a page queued for its kind (cancelled when none
// is queued), and every dialog shown is reported as one line. Only the test
// build registers these in place of the desktop's dialogs.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "webshell/host_backends.h"

namespace quarn::test_build {

class ScriptedDialogs final : public webshell::DialogBackend {
 public:
  // Receives "<kind> <options as JSON>" for every dialog shown.
  using Report = std::function<void(const std::string& line)>;
  explicit ScriptedDialogs(Report report) : report_(std::move(report)) {}

  // The answer of the next dialog of `kind` ("open" or "save"): a path, or
  // nothing for a cancelled dialog. False for an unknown kind.
  bool queue(const std::string& kind, std::optional<std::string> path);
  // The next message box fails with `error` instead of answering.
  void fail_next_message(std::string error);

  void open(const webshell::OpenDialogOptions& options,
            std::function<void(tessel::Result<std::vector<std::string>>)> done) override;
  void save(const webshell::SaveDialogOptions& options,
            std::function<void(tessel::Result<std::optional<std::string>>)> done) override;
  // Message boxes are answered Ok, unless a failure is queued.
  void message(const webshell::MessageOptions& options, std::function<void(tessel::Result<bool>)> done) override;

 private:
  std::optional<std::string> next(std::deque<std::optional<std::string>>& answers);

  Report report_;
  std::mutex lock_;
  std::deque<std::optional<std::string>> open_answers_;
  std::deque<std::optional<std::string>> save_answers_;
  std::deque<std::string> message_failures_;
};

}  // namespace quarn::test_build
