// Runs a child process with a time limit and collects its output.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally or timed out
  bool timed_out = false;
  std::string out;
  std::string err;
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& working_dir, int timeout_seconds);
