#pragma once
// karu-sim as a child process of the test: it is started with the given options, tells its port
// name on its first output line, and is stopped with SIGTERM as a user would stop it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

/// How long the end-to-end tests wait for anything the simulator or the window must do.
constexpr std::chrono::seconds kPatience{10};

class SimulatorProcess {
 public:
  /// Starts KARU_BINARY_DIR/karu-sim with `options`; its standard error stays the test's.
  explicit SimulatorProcess(const std::vector<std::string>& options);
  /// A simulator still running is killed.
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  /// The port name it printed first ("pts/3"), or none when nothing came within kPatience.
  std::optional<std::string> PortName();
  /// Sends SIGTERM and waits at most kPatience for the end: its exit status, -1 when it did not
  /// end in time or ended by a signal.
  int Stop();

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};
