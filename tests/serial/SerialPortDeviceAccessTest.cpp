// Which names and files a port may open: only terminal devices under /dev, and nothing else is
// even opened on the way.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "serial/SerialPort.h"
#include "serial/TerminalDevice.h"

namespace {

struct NameCase {
  const char* what;
  const char* name;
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
                    NameCase{"Absolute", "/etc/passwd", false}),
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

TEST(OpenExclusiveTerminalTest, CharacterDeviceThatIsNoTerminalIsClosedAgain) {
  PortFailure failure = PortFailure::None;
  EXPECT_EQ(OpenExclusiveTerminal("/dev/null", failure), -1);
  EXPECT_EQ(failure, PortFailure::NotSerial);
  EXPECT_EQ(OpenExclusiveTerminal("/dev/zero", failure), -1);
  EXPECT_EQ(failure, PortFailure::NotSerial);
}

}  // namespace
