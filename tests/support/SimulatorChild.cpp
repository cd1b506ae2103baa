// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/SimulatorChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollSliceMs = 20;
const std::string kSimulator = KARU_BINARY_DIR "/karu-sim";

}  // namespace

// With 500 ms left this gives 20, with 7 ms left 7. A remainder under one millisecond truncates to
// 0, which makes poll return at once.
int PollSliceBefore(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kPollSliceMs));
}

SimulatorChild::SimulatorChild(const std::vector<std::string>& options, ErrorOutput errorOutput) {
  const bool captureErrors = errorOutput == ErrorOutput::Captured;
  int out[2];
  int err[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0) return;
  // Returning here leaves child_ empty and both descriptors at -1, so Started() is false and the
  // destructor has nothing to close.
  if (captureErrors && pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  std::vector<std::string> args{kSimulator};
  args.insert(args.end(), options.begin(), options.end());
  child_.emplace(args, EnvironmentWith({}), out[1], captureErrors ? err[1] : -1);
  // The test must drop its own copies of the write ends: while one stays open, reads never see end
  // of file after the child ends.
  close(out[1]);
  stdout_ = out[0];
  if (captureErrors) {
    close(err[1]);
    stderr_ = err[0];
  }
}

SimulatorChild::~SimulatorChild() {
  // The child is killed and reaped before the read ends close, so it never writes into a pipe
  // without a reader.
  child_.reset();
  if (stdout_ >= 0) close(stdout_);
  if (stderr_ >= 0) close(stderr_);
}

std::optional<std::string> SimulatorChild::FirstLine() {
  std::string line;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    pollfd entry{stdout_, POLLIN, 0};
    if (poll(&entry, 1, PollSliceBefore(deadline)) <= 0) continue;
    char c;
    // Reading single bytes leaves everything after the newline in the pipe. End of file before a
    // newline gives none, and the partial line is dropped.
    if (read(stdout_, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

std::string SimulatorChild::ErrorText() {
  std::string text;
  if (stderr_ < 0) return text;
  const auto deadline = Clock::now() + kPatience;
  char buffer[256];
  while (Clock::now() < deadline) {
    pollfd entry{stderr_, POLLIN, 0};
    if (poll(&entry, 1, PollSliceBefore(deadline)) <= 0) continue;
    const ssize_t n = read(stderr_, buffer, sizeof buffer);
    // End of file means that the last write end has closed; at the deadline the text gathered so
    // far is returned instead.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

int SimulatorChild::WaitForExit() {
  if (!Started()) return -1;
  const std::optional<int> status = child_->WaitExit(kPatience);
  return status ? ExitCode(*status) : -1;
}

int SimulatorChild::Stop() {
  // A child that has ended but is not yet reaped still accepts the signal, so its real exit code
  // comes back. After a successful WaitForExit the pid is gone and this returns -1.
  if (!Started() || kill(Pid(), SIGTERM) != 0) return -1;
  return WaitForExit();
}
