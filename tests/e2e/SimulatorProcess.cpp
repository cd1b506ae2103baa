#include "tests/e2e/SimulatorProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollSliceMs = 20;
const std::string kSimulator = KARU_BINARY_DIR "/karu-sim";

int SliceBefore(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kPollSliceMs));
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& options) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> args{kSimulator};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, kSimulator.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  stdout_ = out[0];
}

SimulatorProcess::~SimulatorProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stdout_ >= 0) close(stdout_);
}

std::optional<std::string> SimulatorProcess::PortName() {
  std::string line;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    pollfd entry{stdout_, POLLIN, 0};
    if (poll(&entry, 1, SliceBefore(deadline)) <= 0) continue;
    char c;
    if (read(stdout_, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

int SimulatorProcess::Stop() {
  if (pid_ <= 0 || kill(pid_, SIGTERM) != 0) return -1;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    poll(nullptr, 0, SliceBefore(deadline));
  }
  return -1;
}
