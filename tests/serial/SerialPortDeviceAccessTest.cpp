// SPDX-License-Identifier: GPL-3.0-or-later
// Which names and files a port may open: only serial lines under /dev, and nothing else is even
// opened on the way.

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "serial/SerialLineDevice.h"
#include "serial/SerialPort.h"
#include "serial/TerminalDevice.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/StableLink.h"

using namespace serial;

namespace {

int OpenDescriptorCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

struct NameCase {
  const char* what;
  std::string_view name;
  bool safe;
};

class SafeDeviceNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SafeDeviceNameTest, StaysUnderDev) {
  EXPECT_EQ(IsSafeDeviceName(GetParam().name), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeDeviceNameTest,
    testing::Values(NameCase{"Plain", "ttyUSB0", true}, NameCase{"PseudoTerminal", "pts/3", true},
                    NameCase{"DotsInsideAName", "tty..S0", true},
                    NameCase{"ThreeDots", "...", true}, NameCase{"SingleDot", "./ttyS0", true},
                    NameCase{"Empty", "", true}, NameCase{"ParentFirst", "../tmp/x", false},
                    NameCase{"ParentInside", "pts/../null", false},
                    NameCase{"ParentLast", "pts/..", false}, NameCase{"ParentAlone", "..", false},
                    NameCase{"Absolute", "/etc/passwd", false},
                    NameCase{"StableLink",
                             "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", true},
                    NameCase{"StableLinkThenParents", "serial/by-id/../../../etc/passwd", false},
                    NameCase{"ControlCharacter", "pts/3\n", false},
                    NameCase{"NulCuttingTheName", std::string_view("pts/3\0x", 7), false}),
    [](const auto& info) { return std::string(info.param.what); });

struct RefusedNameCase {
  const char* what;
  const char* name;
};

class RefusedPortNameTest : public testing::TestWithParam<RefusedNameCase> {};

TEST_P(RefusedPortNameTest, FailsToOpenAndStaysClosed) {
  SerialPort port;
  port.SetPort(GetParam().name);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(port.Opened, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedPortNameTest,
                         testing::Values(RefusedNameCase{"OutOfDev", "../tmp/x"},
                                         RefusedNameCase{"Absolute", "/etc/passwd"},
                                         RefusedNameCase{"DevThenParent", "/dev/../etc/passwd"},
                                         RefusedNameCase{"DevTwice", "/dev//dev/null"},
                                         RefusedNameCase{"CharacterDeviceNoTerminal", "null"},
                                         RefusedNameCase{"Directory", "pts"},
                                         RefusedNameCase{"Empty", ""},
                                         RefusedNameCase{"Missing", "ttyNOPE99"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A scratch folder watched for every open of a file in it.
class WatchedFolder : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karu-serial-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
  }
  void TearDown() override {
    if (watch >= 0) close(watch);
    unlink((folder + "/fifo").c_str());
    unlink((folder + "/plain").c_str());
    rmdir(folder.c_str());
  }
  bool AnythingOpened() {
    char events[4096];
    return read(watch, events, sizeof(events)) > 0;
  }
  std::string folder;
  int watch = -1;
};

TEST_F(WatchedFolder, FifoAndPlainFileAreNeverOpened) {
  const std::string fifo = folder + "/fifo";
  const std::string plain = folder + "/plain";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int made = open(plain.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(made, 0);
  ASSERT_EQ(write(made, "data", 4), 4);
  close(made);
  ASSERT_TRUE(AnythingOpened()) << "the watch must see opens for this test to mean anything";

  PortFailure failure = PortFailure::None;
  EXPECT_EQ(OpenExclusiveTerminal(fifo.c_str(), failure), -1);
  EXPECT_EQ(failure, PortFailure::NotSerial);
  EXPECT_EQ(OpenExclusiveTerminal(plain.c_str(), failure), -1);
  EXPECT_EQ(failure, PortFailure::NotSerial);
  EXPECT_EQ(OpenExclusiveTerminal(folder.c_str(), failure), -1);
  EXPECT_EQ(failure, PortFailure::NotSerial);
  EXPECT_FALSE(AnythingOpened());

  struct stat status {};
  ASSERT_EQ(stat(plain.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 4);
}

// Every open of a device goes through here while a test looks; it counts, then opens as usual.
int opensSeen = 0;
int CountingOpen(const char* path, int flags) {
  ++opensSeen;
  return open(path, flags);
}

class SeenOpens {
 public:
  SeenOpens() {
    opensSeen = 0;
    SetDeviceOpenCall(&CountingOpen);
  }
  ~SeenOpens() { SetDeviceOpenCall(nullptr); }
  SeenOpens(const SeenOpens&) = delete;
  SeenOpens& operator=(const SeenOpens&) = delete;
  int Count() const { return opensSeen; }
};

struct DeviceCase {
  const char* what;
  const char* name;  ///< after "/dev/"; "$pts" stands for a fresh pseudo-terminal's name, "$link"
                     ///< for a long link to it (as under /dev/serial/by-id/)
  bool opened;
};

class DeviceKindTest : public testing::TestWithParam<DeviceCase> {};

// Only serial lines are opened at all; any other device is refused by its number, untouched.
TEST_P(DeviceKindTest, OnlySerialLinesAreOpened) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  std::string name = GetParam().name;
  std::optional<StableLink> link;
  if (name == "$pts") name = device.PortName();
  if (name == "$link") {
    link.emplace("/dev/" + device.PortName());
    if (!link->Ready()) GTEST_SKIP() << "/dev/shm cannot take the link";
    name = link->PortName();
  }
  SerialPort port;
  port.SetPort(name);
  port.SetBaudText("57600");
  port.SetByteSizeText("8");
  const int descriptorsBefore = OpenDescriptorCount();
  bool ok = false;
  int opens = 0;
  {
    const SeenOpens seen;
    ok = port.Open();
    opens = seen.Count();
  }
  EXPECT_EQ(opens, GetParam().opened ? 1 : 0);
  EXPECT_EQ(ok, GetParam().opened);
  if (!GetParam().opened) {
    EXPECT_EQ(port.LastFailure(), PortFailure::NotSerial);
    EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceKindTest,
    testing::Values(
        DeviceCase{"PseudoTerminal", "$pts", true},
        DeviceCase{"PseudoTerminalThroughALongLink", "$link", true},
        DeviceCase{"ControllingTerminal", "tty", false},
        DeviceCase{"SystemConsole", "console", false},
        DeviceCase{"ForegroundConsole", "tty0", false}, DeviceCase{"FirstConsole", "tty1", false},
        DeviceCase{"LastConsole", "tty63", false}, DeviceCase{"Multiplexer", "ptmx", false},
        DeviceCase{"MultiplexerInPts", "pts/ptmx", false}, DeviceCase{"Null", "null", false},
        DeviceCase{"Zero", "zero", false}, DeviceCase{"Full", "full", false},
        DeviceCase{"Urandom", "urandom", false}, DeviceCase{"KernelLog", "kmsg", false}),
    [](const auto& info) { return std::string(info.param.what); });

// A real serial line (the first UART, where the machine has one) is told by the kernel's tty
// class; it passes the check and is opened.
TEST(DeviceKindTest, AUartOfTheTtyClassPasses) {
  struct stat status {};
  if (stat("/dev/ttyS0", &status) != 0 || access("/sys/dev/char/4:64", F_OK) != 0) {
    GTEST_SKIP() << "no ttyS0 on this machine";
  }
  EXPECT_TRUE(IsSerialLineDevice(status.st_rdev));
}

// The terminal KARU was started from, under its own pts name, is as much out of bounds as
// /dev/tty. A child takes a pseudo-terminal as its controlling terminal and then tries to open
// it as a port; it reports the number of opens seen as its exit status.
TEST(DeviceKindTest, OwnControllingTerminalIsNotOpenedUnderItsName) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  const std::string path = "/dev/" + device.PortName();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(100);
    const int terminal = open(path.c_str(), O_RDWR);  // becomes the controlling terminal
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(101);
    close(terminal);
    SerialPort port;
    port.SetPort(device.PortName());
    const SeenOpens seen;
    const bool ok = port.Open();
    _exit(ok ? 102 : port.LastFailure() == PortFailure::NotSerial ? seen.Count() : 103);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
