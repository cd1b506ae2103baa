// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// karu-sim as a child process of a test: started with the given options, it tells its port name
// on its first output line and is stopped with SIGTERM as a user would stop it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

/// How long the tests wait for anything the simulator, or a window driven against it, must do.
constexpr std::chrono::seconds kPatience{10};

/// Milliseconds to poll for before `deadline`: a short slice, so that a test keeps looking at the
/// clock, and 0 once the deadline has passed.
int PollSliceBefore(std::chrono::steady_clock::time_point deadline);

class SimulatorChild {
 public:
  /// Where the child's standard error goes: a pipe the test reads, or the test's own.
  enum class ErrorOutput { Captured, Inherited };

  /// Starts KARU_BINARY_DIR/karu-sim with `options`; its standard output is always on a pipe.
  explicit SimulatorChild(const std::vector<std::string>& options,
                          ErrorOutput errorOutput = ErrorOutput::Captured);
  /// A simulator still running is killed; the pipes close.
  ~SimulatorChild();
  SimulatorChild(const SimulatorChild&) = delete;
  SimulatorChild& operator=(const SimulatorChild&) = delete;

  bool Started() const { return child_ && child_->Started(); }
  pid_t Pid() const { return child_ ? child_->Pid() : -1; }

  /// The first line on its standard output without the newline (the port name, "pts/3"), or none
  /// when no whole line came within kPatience.
  std::optional<std::string> FirstLine();
  /// Everything it wrote on standard error until it closed it; empty when that is not captured.
  std::string ErrorText();
  /// Waits at most kPatience for the end: its exit status, -1 when it did not end in time or
  /// ended by a signal.
  int WaitForExit();
  /// Sends SIGTERM and waits for the end as WaitForExit does; -1 when it is not running.
  int Stop();

 private:
  std::optional<ChildProcess> child_;
  int stdout_ = -1;
  int stderr_ = -1;
};
