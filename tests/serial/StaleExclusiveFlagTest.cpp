// SPDX-License-Identifier: GPL-3.0-or-later
// A program that held the line and died without closing it leaves the line's exclusive flag set;
// the next opener takes the line over, while a live holder still keeps it. Real processes on
// karu-sim's pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "serial/SerialPort.h"
#include "tests/support/SimulatorChild.h"

using namespace serial;

namespace {

constexpr std::uint32_t kSimulatorBaud = 57600;
constexpr int kDeviceFrameStart = 0xFF;

// A process that opens the port as KARU does, says so on a pipe and then waits to be killed.
class PortHolderChild {
 public:
  explicit PortHolderChild(const std::string& portName) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      SerialPort port;
      port.SetPort(portName);
      port.SetBaudText(std::to_string(kSimulatorBaud));
      const char answer = port.Open() ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    readyPipe_ = ready[0];
  }
  ~PortHolderChild() {
    KillHard();
    if (readyPipe_ >= 0) close(readyPipe_);
  }
  PortHolderChild(const PortHolderChild&) = delete;
  PortHolderChild& operator=(const PortHolderChild&) = delete;

  /// Whether the child opened the port, waiting at most kPatience for its word.
  bool Opened() {
    pollfd entry{readyPipe_, POLLIN, 0};
    const int waitMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());
    char answer = 0;
    return poll(&entry, 1, waitMs) == 1 && read(readyPipe_, &answer, 1) == 1 && answer == 'y';
  }

  /// SIGKILL: nothing of the child's own clean-up runs.
  void KillHard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int readyPipe_ = -1;
};

// How many frame starts the port receives within kPatience, stopping at `wanted`.
int FrameStartsReceived(SerialPort& port, int wanted) {
  int starts = 0;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (starts < wanted && std::chrono::steady_clock::now() < deadline) {
    const int byte = port.ReadByte();
    if (byte == kDeviceFrameStart) ++starts;
    if (byte >= 0 || port.Handle < 0) continue;
    pollfd entry{port.Handle, POLLIN, 0};
    poll(&entry, 1, PollSliceBefore(deadline));
  }
  return starts;
}

// Whether the line's exclusive flag is set, looked at through a descriptor of our own (root may
// open a line whose flag is set).
bool ExclusiveFlagSet(const std::string& portName) {
  const int fd = open(("/dev/" + portName).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int exclusive = 0;
  const bool set = ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  close(fd);
  return set;
}

TEST(StaleExclusiveFlagTest, AfterTheHolderIsKilledTheNextOpenerGetsTheLineAndItsFrames) {
  if (geteuid() != 0) GTEST_SKIP() << "an ordinary user cannot open a line whose flag is set";
  SimulatorChild sim({"--baud", std::to_string(kSimulatorBaud)});
  ASSERT_TRUE(sim.Started());
  const auto portName = sim.FirstLine();
  ASSERT_TRUE(portName.has_value()) << "karu-sim did not tell its port";

  PortHolderChild holder(*portName);
  ASSERT_TRUE(holder.Opened());
  SerialPort next;
  next.SetPort(*portName);
  next.SetBaudText(std::to_string(kSimulatorBaud));
  EXPECT_FALSE(next.Open()) << "a live holder must keep the line";
  EXPECT_EQ(next.LastFailure(), PortFailure::Busy);
  next.Close();

  holder.KillHard();
  ASSERT_TRUE(ExclusiveFlagSet(*portName)) << "the kill left no stale flag: nothing to test";
  ASSERT_TRUE(next.Open()) << "failure " << static_cast<int>(next.LastFailure());
  EXPECT_GE(FrameStartsReceived(next, 2), 2);
  next.Close();
  EXPECT_EQ(sim.Stop(), 0);
}

// A program that holds the line with the exclusive flag alone, without the advisory lock, is
// alive as long as it has the line open; it keeps the line.
TEST(StaleExclusiveFlagTest, ALiveHolderOfTheFlagAloneInAnotherProcessKeepsTheLine) {
  SimulatorChild sim({"--baud", std::to_string(kSimulatorBaud)});
  ASSERT_TRUE(sim.Started());
  const auto portName = sim.FirstLine();
  ASSERT_TRUE(portName.has_value());
  const std::string path = "/dev/" + *portName;

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const char answer = fd >= 0 && ioctl(fd, TIOCEXCL) == 0 ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  pollfd entry{ready[0], POLLIN, 0};
  const int waitMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());
  const bool holding = poll(&entry, 1, waitMs) == 1 && read(ready[0], &answer, 1) == 1;
  close(ready[0]);

  SerialPort port;
  port.SetPort(*portName);
  port.SetBaudText(std::to_string(kSimulatorBaud));
  const bool opened = port.Open();
  const PortFailure failure = port.LastFailure();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(holding && answer == 'y');
  EXPECT_FALSE(opened);
  EXPECT_EQ(failure, PortFailure::Busy);

  // Gone, it holds nothing.
  EXPECT_TRUE(port.Open());
  port.Close();
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
