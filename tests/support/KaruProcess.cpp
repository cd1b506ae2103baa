// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/KaruProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kPollStep{20};
// The X server's end of its display pipe. A fresh pipe never takes 3 for its write end (its read
// end comes first), so the dup2 onto it always happens and clears close-on-exec.
constexpr int kDisplayFd = 3;

}  // namespace

std::string CommandOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool HoldsLock(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string id, type, advisory, mode, owner, device;
    fields >> id >> type;
    if (type == "->") continue;  // a waiter, not a holder
    fields >> advisory >> mode >> owner >> device;
    if (type != "FLOCK" || owner != std::to_string(pid)) continue;
    const std::string inodeText = device.substr(device.rfind(':') + 1);
    if (inodeText == std::to_string(inode)) return true;
  }
  return false;
}

PrivateXServer::PrivateXServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end alone goes to the server, as a plain (inherited) descriptor.
  posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // -noreset: by default the server resets whenever its last client leaves, and a client that
  // connects meanwhile fails; the test's own short-lived clients (xdotool) must not make a karu
  // that is starting fail to open the display.
  std::vector<std::string> argv = {"Xvfb",     "-displayfd", std::to_string(kDisplayFd),
                                   "-noreset", "-nolisten",  "tcp",
                                   "-screen",  "0",          "800x600x24"};
  const std::vector<char*> args = Pointers(argv);
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  // Xvfb writes its display number and a newline once it accepts clients. The pipe stays open
  // as long as the server runs: a write into a closed pipe would end it.
  displayPipe_ = fds[0];
  std::string number;
  const auto deadline = Clock::now() + kProcessPatience;
  while (pid_ > 0 && number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd entry{displayPipe_, POLLIN, 0};
    char chunk[16];
    if (poll(&entry, 1, static_cast<int>(kPollStep.count())) <= 0) continue;
    const ssize_t n = read(displayPipe_, chunk, sizeof chunk);
    if (n <= 0) break;  // the server ended
    number.append(chunk, static_cast<std::size_t>(n));
  }
  const std::size_t end = number.find('\n');
  if (end != std::string::npos) display_.append(1, ':').append(number, 0, end);
}

PrivateXServer::~PrivateXServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (displayPipe_ >= 0) close(displayPipe_);
}

std::string PrivateXServer::ShownWindows(const std::string& titlePattern) const {
  return CommandOutput("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '" +
                       titlePattern + "' 2>/dev/null");
}

void PrivateXServer::PressReturn(const std::string& window) const {
  CommandOutput("DISPLAY=" + display_ + " xdotool key --window " + window + " Return 2>/dev/null");
}

KaruSandbox::KaruSandbox() {
  char pattern[] = "/tmp/karu-process-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  folder_ = pattern;
  std::error_code error;
  fs::create_directories(folder_ / "bin", error);
  if (error || mkdir(Runtime().c_str(), 0700) != 0) return;
  fs::copy_file(fs::path(KARU_BINARY_DIR) / "karu", Program(), error);
  ready_ = !error;
}

KaruSandbox::~KaruSandbox() {
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

ChildProcess KaruSandbox::Start(const std::vector<std::string>& options,
                                const std::vector<std::string>& environment) {
  std::vector<std::string> argv{Program().string()};
  argv.insert(argv.end(), options.begin(), options.end());
  std::vector<std::string> changes{"XDG_RUNTIME_DIR=" + Runtime().string()};
  changes.insert(changes.end(), environment.begin(), environment.end());
  return ChildProcess(argv, EnvironmentWith(changes), folder_ / "out.log", folder_ / "err.log");
}
