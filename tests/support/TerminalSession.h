// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A terminal someone uses: a pseudo-terminal that a child process in a session of its own has as
// its controlling terminal, as a shell in a terminal window has it. The test holds the terminal
// window's side (the master), so it sees whatever is written to the terminal.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class TerminalSession {
 public:
  TerminalSession() {
    int slave = -1;
    char path[128] = {};
    if (openpty(&master_, &slave, path, nullptr, nullptr) != 0) return;
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = path;
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      // Opened without O_NOCTTY by a session leader with none: it becomes its terminal.
      const int fd = open(path, O_RDWR);
      const char state = fd >= 0 ? 'y' : 'n';
      (void)!write(ready[1], &state, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char state = 0;
    ready_ = pid_ > 0 && read(ready[0], &state, 1) == 1 && state == 'y';
    close(ready[0]);
  }
  ~TerminalSession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool Ready() const { return ready_; }
  /// "/dev/pts/N"
  const std::string& Path() const { return path_; }
  /// Bytes that reached the terminal window so far (read and counted at each call).
  int BytesWritten() {
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(master_, buffer, sizeof(buffer))) > 0) written_ += static_cast<int>(got);
    return written_;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string path_;
  int written_ = 0;
};
