// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A child process of a test (karu, karu-sim), killed and reaped when it goes out of scope.

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// The strings as the null-ended array of pointers that exec takes; valid while they live.
std::vector<char*> Pointers(std::vector<std::string>& strings);

/// The environment of this process with some variables replaced ("NAME=value") or removed
/// ("NAME" alone).
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

/// A child process, killed and reaped when it goes out of scope. Its standard output and error go
/// to files (or /dev/null when none are named).
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment,
               const std::filesystem::path& outputFile = {},
               const std::filesystem::path& errorFile = {});
  /// Standard output and error onto descriptors the test holds (-1: the test's own).
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> environment, int outputFd,
               int errorFd);
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  /// The wait status once the child has ended within timeout; nothing while it still runs.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  /// Sends a signal to the child, if it still runs.
  void Signal(int signal) const;
  void Kill();

 private:
  void Spawn(std::vector<std::string>& argv, std::vector<std::string>& environment,
             const posix_spawn_file_actions_t& actions);

  pid_t pid_ = -1;
};

/// The exit code of a wait status; -1 when the process ended by a signal.
int ExitCode(int waitStatus);
