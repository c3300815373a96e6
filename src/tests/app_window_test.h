// The frame of window tests that run the test build once per test with a
// page script: a folder of its own (also the configuration and data
// folders), a session bus of its own, and the lines the build prints.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

class AppWindowTest : public ::testing::Test {
 public:
  using Json = nlohmann::ordered_json;

 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need a display: run them under xvfb-run";
    dir_ = std::filesystem::temp_directory_path() /
           ("quarn-app-window-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "config");
    std::filesystem::create_directories(dir_ / "data");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The environment of a run: the test's own configuration and data folders.
  std::map<std::string, std::string> env() const {
    return {{"XDG_CONFIG_HOME", (dir_ / "config").string()}, {"XDG_DATA_HOME", (dir_ / "data").string()}};
  }

  // The command line of the test build with `args` in a session bus of its own.
  static std::vector<std::string> command(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"dbus-run-session", "--", QUARN_TEST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  // Runs the test build with `args` from the test's folder until it ends.
  ProcessResult launch(const std::vector<std::string>& args, int timeout_seconds = 120) {
    return run_process(command(args), dir_.string(), timeout_seconds, env());
  }

  std::string write(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The rest of every line that begins with `tag` and a blank.
  static std::vector<std::string> lines_after(const std::string& out, const std::string& tag) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(tag + " ")) found.push_back(line.substr(tag.size() + 1));
    return found;
  }

  // The main window script's result, parsed (discarded when there is none).
  static Json result_of(const ProcessResult& run) {
    const std::vector<std::string> results = lines_after(run.out, "TEST-RESULT");
    if (results.empty()) return Json::value_t::discarded;
    return Json::parse(results.front(), nullptr, false);
  }

  std::filesystem::path dir_;
};
