// SPDX-License-Identifier: GPL-3.0-or-later
// The quiet reconnection on real pseudo-terminals, one retry at a time: a pty's own name (pts/N)
// is never reopened once KARU has no pty under it, since its number then belongs to whichever
// pty is made next (a new terminal's, before its session takes it); a link is retried.

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/instrument/AutoReconnect.h"
#include "serial/SerialPort.h"
#include "serial/TerminalDevice.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/StableLink.h"
#include "tests/support/TestApplication.h"

using namespace app::instrument;
using namespace serial;

namespace {

constexpr int kRetries = 50;
/// New ptys made, at most, to find one with the number of a pty just gone.
constexpr int kNumberTries = 256;
/// Devices made, at most, before a new pty gets the number of one gone.
constexpr int kDeviceRounds = 5;
constexpr char kNotRetried[] =
    ": not reopened automatically: a pseudo-terminal's number passes to the next one made once "
    "it is gone; choose the device's port again";

// Every open of a device while a test looks: counted, then made as usual.
int opensSeen = 0;
int CountingOpen(const char* path, int flags) {
  ++opensSeen;
  return open(path, flags);
}
// As if the device were not there yet, without touching it.
int MissingOpen(const char*, int) {
  errno = ENOENT;
  return -1;
}

/// Replaces the call that opens devices for its lifetime.
class OpenCall {
 public:
  explicit OpenCall(DeviceOpenCall call) {
    opensSeen = 0;
    SetDeviceOpenCall(call);
  }
  ~OpenCall() { SetDeviceOpenCall(nullptr); }
  OpenCall(const OpenCall&) = delete;
  OpenCall& operator=(const OpenCall&) = delete;
};

/// Standard error into a file for its lifetime.
class ErrorOutput {
 public:
  ErrorOutput() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (file_ != nullptr) dup2(fileno(file_), STDERR_FILENO);
  }
  ~ErrorOutput() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    if (file_ != nullptr) std::fclose(file_);
  }
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;

  std::string Text() const {
    std::fflush(stderr);
    std::string text;
    if (file_ == nullptr) return text;
    std::rewind(file_);
    char chunk[256];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, file_))
      text.append(chunk, got);
    return text;
  }

 private:
  FILE* file_;
  int saved_ = -1;
};

/// A new pty under `name`, the number of one just gone; the others made meanwhile are held until
/// then, so that each try gets another number. nullptr when none got it.
std::unique_ptr<PseudoTerminal> PtyNamed(const std::string& name) {
  std::vector<std::unique_ptr<PseudoTerminal>> others;
  for (int i = 0; i < kNumberTries; ++i) {
    auto pty = std::make_unique<PseudoTerminal>();
    if (!pty->Ready()) break;
    if (pty->PortName() == name) return pty;
    others.push_back(std::move(pty));
  }
  return nullptr;
}

/// Reads until the port notices its line hung up, at most kDataTimeout.
bool AwaitHangUp(SerialPort& port) {
  const auto deadline = std::chrono::steady_clock::now() + kDataTimeout;
  while (!port.HungUp() && port.ReadByte() < 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{port.Handle, POLLIN, 0};
    poll(&entry, 1, 20);
  }
  return port.HungUp();
}

/// Whether nothing was written to the pty (its master side, which reports a hang-up while no
/// one has the slave open, so only a read tells).
bool NothingWritten(const PseudoTerminal& pty) {
  std::uint8_t byte = 0;
  return read(pty.MasterSide(), &byte, 1) <= 0;
}

class AutoReconnectTest : public testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    port.SetBaudText("57600");
  }

  /// kRetries retries while `fresh` holds the port's pts number: none opens anything, and giving
  /// up is told once.
  void ExpectNeverTaken(const PseudoTerminal& fresh) {
    const ErrorOutput errors;
    QSignalSpy gaveUp(&reconnect, &AutoReconnect::GaveUp);
    QSignalSpy reopened(&reconnect, &AutoReconnect::Reopened);
    {
      const OpenCall counting(&CountingOpen);
      for (int retry = 0; retry < kRetries; ++retry) reconnect.Retry();
    }
    EXPECT_EQ(opensSeen, 0) << "a retry opened " << fresh.PortName();
    EXPECT_EQ(port.Opened, 0);
    EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
    EXPECT_TRUE(NothingWritten(fresh));
    EXPECT_EQ(port.LastFailure(), PortFailure::PseudoTerminalNotRetried);
    EXPECT_EQ(gaveUp.count(), 1);
    EXPECT_EQ(reopened.count(), 0);
    EXPECT_EQ(errors.Text(), "karu: /dev/" + fresh.PortName() + kNotRetried + "\n");
  }

  SerialPort port;
  AutoReconnect reconnect{port, nullptr};
};

TEST_F(AutoReconnectTest, APtyThatHungUpIsNotReopenedWhenANewPtyGetsItsNumber) {
  // Another program may take the number first: the device is made again a few times.
  std::unique_ptr<PseudoTerminal> fresh;
  std::string name;
  for (int round = 0; round < kDeviceRounds && fresh == nullptr; ++round) {
    auto device = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(device->Ready());
    name = device->PortName();
    port.SetPort(name);
    ASSERT_TRUE(port.Open());
    device->HangUp();
    ASSERT_TRUE(AwaitHangUp(port));
    device.reset();
    fresh = PtyNamed(name);
  }
  if (fresh == nullptr) {
    GTEST_SKIP() << "in " << kDeviceRounds << " rounds no new pseudo-terminal got the number of "
                 << "the one gone, last " << name;
  }
  ExpectNeverTaken(*fresh);
}

// The start-up's open of a saved pts/N failed; a new pty under that number, not yet any
// session's terminal (which TerminalInUse would refuse), is still not taken by the retries.
TEST_F(AutoReconnectTest, APtyNameThatFailedToOpenIsNotTakenWhenAPtyAppearsUnderIt) {
  const PseudoTerminal fresh;
  ASSERT_TRUE(fresh.Ready());
  port.SetPort(fresh.PortName());
  {
    const OpenCall missing(&MissingOpen);
    ASSERT_FALSE(port.Open());
  }
  ASSERT_EQ(port.LastFailure(), PortFailure::NotFound);
  ExpectNeverTaken(fresh);
}

// A link names its device, as udev's by-id links and a bridge's do: it is retried and reopens on
// the pty it points at now.
TEST_F(AutoReconnectTest, ALinkToAPtyIsReopenedOnThePtyItPointsAtNow) {
  PseudoTerminal first;
  ASSERT_TRUE(first.Ready());
  const StableLink link("/dev/" + first.PortName());
  if (!link.Ready()) GTEST_SKIP() << "/dev/shm cannot take the link";
  port.SetPort(link.PortName());
  ASSERT_TRUE(port.Open());
  first.HangUp();
  ASSERT_TRUE(AwaitHangUp(port));

  const PseudoTerminal second;
  ASSERT_TRUE(second.Ready());
  const std::string linkPath = "/dev/" + link.PortName();
  std::filesystem::create_symlink("/dev/" + second.PortName(), linkPath + ".new");
  std::filesystem::rename(linkPath + ".new", linkPath);

  QSignalSpy gaveUp(&reconnect, &AutoReconnect::GaveUp);
  QSignalSpy reopened(&reconnect, &AutoReconnect::Reopened);
  reconnect.Retry();
  ASSERT_EQ(port.Opened, 1);
  struct stat opened {};
  struct stat expected {};
  ASSERT_EQ(fstat(port.Handle, &opened), 0);
  ASSERT_EQ(stat(("/dev/" + second.PortName()).c_str(), &expected), 0);
  EXPECT_EQ(opened.st_rdev, expected.st_rdev);
  EXPECT_EQ(reopened.count(), 1);
  EXPECT_EQ(gaveUp.count(), 0);
}

}  // namespace
