// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// Starts programs with posix_spawnp and tracks each child through pid_. Both constructors only
// describe where descriptors 1 and 2 lead, then hand over to Spawn. From then on a positive pid_
// stands for a child that has not been reaped. WaitExit and Kill set it back to -1 once waitpid
// has collected the child, because the system may then give the same number to another process,
// which a later signal would hit.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kPollStep{20};

// Without '=', find gives npos and substr keeps the whole string, so "NAME" and "NAME=value"
// compare as the same name.
std::string NameOf(const std::string& variable) {
  return variable.substr(0, variable.find('='));
}

}  // namespace

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable(*entry);
    bool changed = false;
    for (const std::string& change : changes)
      changed = changed || NameOf(change) == NameOf(variable);
    if (!changed) result.push_back(variable);
  }
  // The last change of a name counts.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    bool overridden = false;
    for (std::size_t j = i + 1; j < changes.size(); ++j) {
      overridden = overridden || NameOf(changes[j]) == NameOf(changes[i]);
    }
    // A bare name adds nothing, and its inherited entry was skipped above, so the variable ends up
    // unset. With {"A=1", "A"} the second change overrides the first and A is gone.
    if (!overridden && changes[i].find('=') != std::string::npos) result.push_back(changes[i]);
  }
  return result;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment,
                           const fs::path& outputFile, const fs::path& errorFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addopen(
      &actions, STDOUT_FILENO, outputFile.empty() ? "/dev/null" : outputFile.c_str(), flags, 0600);
  posix_spawn_file_actions_addopen(
      &actions, STDERR_FILENO, errorFile.empty() ? "/dev/null" : errorFile.c_str(), flags, 0600);
  Spawn(argv, environment, actions);
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment,
                           int outputFd, int errorFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
  Spawn(argv, environment, actions);
  posix_spawn_file_actions_destroy(&actions);
}

void ChildProcess::Spawn(std::vector<std::string>& argv, std::vector<std::string>& environment,
                         const posix_spawn_file_actions_t& actions) {
  const std::vector<char*> args = Pointers(argv);
  const std::vector<char*> env = Pointers(environment);
  // posix_spawnp returns an error number and may leave the pid unspecified on failure; -1 keeps
  // Started() false and the other methods idle.
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
}

std::optional<int> ChildProcess::WaitExit(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs. The check comes before the deadline
    // test, so a zero timeout still looks once.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollStep);
  }
  return std::nullopt;
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Waits without a limit, as SIGKILL cannot be caught or ignored, and removes the zombie.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

int ExitCode(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}
