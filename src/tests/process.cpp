// Child processes for the window tests.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// Runs a child program with its standard output and error caught through two pipes. The
// constructor spawns it in a process group of its own; pump then moves whatever has arrived into
// result_, and both wait_for_line and finish are loops around pump with a deadline. finish also
// reaps the child and clears pid_, after which further calls return the stored result. A failed
// start leaves pid_ at -1, which started() reports.
extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& working_dir,
                           const std::map<std::string, std::string>& env) {
  int out_pipe[2], err_pipe[2];
  // Each early return leaves pid_ at -1, and descriptors opened up to that point are closed first.
  if (pipe(out_pipe) != 0) return;
  if (pipe(err_pipe) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  // The folder changes in the child alone, just before the program is run; the test process keeps
  // its own working directory.
  posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // With group 0 the child leads a new group whose id is its own pid. finish relies on this when
  // it kills -pid_, which also reaches processes the child has started in that group.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // Inherited entries that `env` names are left out, so each replaced variable appears once,
    // with the new value.
    if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
  }
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers are taken only once `environment` is complete, since a later push_back could move
  // the strings and leave them dangling.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy(argv);
  std::vector<char*> args;
  for (std::string& a : args_copy) args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must give up its write ends, or the pipes would never report their end and pump
  // would never return false.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return;
  }
  pid_ = pid;
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

ChildProcess::~ChildProcess() {
  // A limit of 0 is already over on the first pass, so a child still held here is killed at once
  // and reaped.
  if (pid_ > 0) finish(0);
}

bool ChildProcess::pump(int timeout_ms) {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (out_fd_ < 0 && err_fd_ < 0) return false;
  // A timeout or a failed poll counts as "still open"; the callers notice the time limit
  // themselves.
  if (poll(fds, 2, timeout_ms) <= 0) return true;
  char buffer[4096];
  int* owners[2] = {&out_fd_, &err_fd_};
  for (int i = 0; i < 2; ++i) {
    // poll skips negative descriptors, so a stream that has closed is passed over while the other
    // is still read.
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n <= 0) {
      close(fds[i].fd);
      *owners[i] = -1;
    } else {
      (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  return out_fd_ >= 0 || err_fd_ >= 0;
}

std::optional<std::string> ChildProcess::wait_for_line(const std::string& prefix, int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    for (;;) {
      // Only complete lines are looked at. scanned_ moves past each one, matching or not, so a
      // later call sees only what followed and must ask for lines in the order they are printed.
      const auto end = result_.out.find('\n', scanned_);
      if (end == std::string::npos) break;
      const std::string line = result_.out.substr(scanned_, end - scanned_);
      scanned_ = end + 1;
      if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !pump(static_cast<int>(left))) return std::nullopt;
  }
}

ProcessResult ChildProcess::finish(int timeout_seconds) {
  if (pid_ <= 0) return result_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result_.timed_out = true;
      // The minus sign addresses the whole group rather than the child alone.
      kill(-pid_, SIGKILL);
      break;
    }
    if (!pump(static_cast<int>(left))) break;
  }
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
  out_fd_ = err_fd_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // After a timeout or death by a signal exit_code keeps its -1.
  if (!result_.timed_out && WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
  pid_ = -1;
  return result_;
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& working_dir, int timeout_seconds,
                          const std::map<std::string, std::string>& env) {
  ChildProcess child(argv, working_dir, env);
  // A program that could not be started gives exit_code -1 with timed_out false and no output.
  if (!child.started()) return ProcessResult{};
  return child.finish(timeout_seconds);
}
