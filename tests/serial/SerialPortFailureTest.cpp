// SPDX-License-Identifier: GPL-3.0-or-later
// Why an open failed, as the port tells it: each cause from a real device, file or holder.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "serial/SerialPort.h"
#include "tests/support/PseudoTerminal.h"

using namespace serial;

namespace {

constexpr uid_t kNobody = 65534;

struct NamedFailureCase {
  const char* what;
  const char* name;
  PortFailure cause;
};

class NamedFailureTest : public testing::TestWithParam<NamedFailureCase> {};

TEST_P(NamedFailureTest, OpenGivesTheCause) {
  SerialPort port;
  port.SetPort(GetParam().name);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastFailure(), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedFailureTest,
    testing::Values(NamedFailureCase{"Missing", "ttyNOPE99", PortFailure::NotFound},
                    NamedFailureCase{"Empty", "", PortFailure::NotSerial},
                    NamedFailureCase{"OutOfDev", "../tmp/x", PortFailure::NotFound},
                    NamedFailureCase{"CharacterDeviceNoTerminal", "null", PortFailure::NotSerial},
                    NamedFailureCase{"Directory", "pts", PortFailure::NotSerial}),
    [](const auto& info) { return std::string(info.param.what); });

class PortFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Ready()) << "no pseudo-terminal";
    port.SetPort(device.PortName());
    port.SetBaudText("19200");
  }
  PseudoTerminal device;
  SerialPort port;
};

TEST_F(PortFailureTest, NoneBeforeAnyOpenAndAfterASuccessfulOne) {
  EXPECT_EQ(port.LastFailure(), PortFailure::None);
  port.SetBaudText("0");
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastFailure(), PortFailure::BadSpeed);
  port.SetBaudText("57600");
  EXPECT_TRUE(port.Open());
  EXPECT_EQ(port.LastFailure(), PortFailure::None);
}

TEST_F(PortFailureTest, AnotherHolderMakesItBusy) {
  SerialPort holder;
  holder.SetPort(device.PortName());
  ASSERT_TRUE(holder.Open());
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastFailure(), PortFailure::Busy);
}

TEST_F(PortFailureTest, AFormatTheLineCannotTakeIsABadSpeed) {
  port.ByteSize = 9;  // no text names it
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastFailure(), PortFailure::BadSpeed);
}

// The pseudo-terminal belongs to root with mode 0620, so an ordinary user may not open it. The
// open runs in a child that has become such a user; it reports the cause as its exit status.
TEST_F(PortFailureTest, AUserOutsideTheGroupIsRefusedPermission) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    SerialPort inChild;
    inChild.SetPort(device.PortName());
    inChild.SetBaudText("19200");
    _exit(inChild.Open() ? 101 : static_cast<int>(inChild.LastFailure()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(PortFailure::Permission));
}

}  // namespace
