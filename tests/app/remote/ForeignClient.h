// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A remote control client run as another user of this machine (nobody, through setpriv): it
// connects to 127.0.0.1, sends "PILE ON" and "*IDN?", and prints what comes back before the
// server closes the connection or its time-out passes. Only root can start it.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"

class ForeignClient {
 public:
  static bool CanRun() { return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0; }

  explicit ForeignClient(std::uint16_t port) {
    if (pipe2(output_, O_CLOEXEC) != 0) return;
    child_.emplace(std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups", "/usr/bin/python3", "-I", "-c",
                                            kProgram, std::to_string(port)},
                   EnvironmentWith({}), output_[1], -1);
    close(output_[1]);
    output_[1] = -1;
  }
  ~ForeignClient() {
    for (const int fd : output_) {
      if (fd >= 0) close(fd);
    }
  }
  ForeignClient(const ForeignClient&) = delete;
  ForeignClient& operator=(const ForeignClient&) = delete;

  /// Whether the client has ended; asks without waiting, so that an event loop can go on.
  bool Ended() {
    if (!child_ || !child_->Started()) return true;
    status_ = child_->WaitExit(std::chrono::milliseconds{0});
    return status_.has_value();
  }
  /// Its exit code once it has ended: 0 when it connected.
  int ExitStatus() const { return status_ ? ExitCode(*status_) : -1; }
  /// What it read from the server, once it has ended.
  std::string Received() const {
    std::string text;
    char chunk[256];
    ssize_t n = 0;
    while (output_[0] >= 0 && (n = read(output_[0], chunk, sizeof chunk)) > 0)
      text.append(chunk, n);
    return text;
  }

 private:
  static constexpr const char* kProgram = R"(
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
data = b""
try:
    s.sendall(b"PILE ON\n*IDN?\n")
    while not data.endswith(b"\n"):
        chunk = s.recv(256)
        if not chunk:
            break
        data += chunk
except OSError:
    pass
sys.stdout.write(data.decode())
)";

  int output_[2] = {-1, -1};
  std::optional<ChildProcess> child_;
  std::optional<int> status_;
};
