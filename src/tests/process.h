// Child processes for the window tests, started through posix_spawn with an
// argument vector (no shell is involved): run to the end with a time limit,
// or watched line by line while the test does other things.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally or timed out
  bool timed_out = false;
  std::string out;
  std::string err;
};

class ChildProcess {
 public:
  // Starts the program; `env` adds to or replaces variables of this process's environment.
  ChildProcess(const std::vector<std::string>& argv, const std::string& working_dir,
               const std::map<std::string, std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits for a line on standard output that begins with `prefix` and
  // answers the rest of it; nothing when the process ends or time runs out.
  std::optional<std::string> wait_for_line(const std::string& prefix, int timeout_seconds);
  // Waits for the end (killing the process group when time runs out).
  ProcessResult finish(int timeout_seconds);

 private:
  // Reads what is there within `timeout_ms`; false once both pipes closed.
  bool pump(int timeout_ms);

  int pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::size_t scanned_ = 0;
  ProcessResult result_;
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& working_dir, int timeout_seconds,
                          const std::map<std::string, std::string>& env = {});
