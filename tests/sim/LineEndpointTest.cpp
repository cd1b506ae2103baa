// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/LineEndpoint.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace sim;

namespace {

TEST(LineEndpoint, PortNamesAndDevicePathsConvertBothWays) {
  EXPECT_EQ(PortNameOf("/dev/pts/3"), "pts/3");
  EXPECT_EQ(PortNameOf("/dev/ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(PortNameOf("/tmp/x"), "/tmp/x");
  EXPECT_EQ(DevicePathOf("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(DevicePathOf("pts/3"), "/dev/pts/3");
  EXPECT_EQ(DevicePathOf("/dev/ttyS1"), "/dev/ttyS1");
}

TEST(LineEndpoint, APseudoTerminalIsRawAndCarriesBytesBothWays) {
  const OpenedLine line = OpenPseudoTerminal();
  ASSERT_GE(line.Fd, 0) << line.Error;
  ASSERT_TRUE(line.PortName.starts_with("pts/")) << line.PortName;
  const int slave = open(DevicePathOf(line.PortName).c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);

  // 0x0D, 0x11 and 0xFF arrive unchanged: no line discipline in the way.
  const unsigned char out[] = {0xFF, 0x0D, 0x11, 0x00, 0x0A};
  ASSERT_EQ(write(line.Fd, out, sizeof out), ssize_t{sizeof out});
  unsigned char in[sizeof out] = {};
  ASSERT_EQ(read(slave, in, sizeof in), ssize_t{sizeof in});
  EXPECT_EQ(0, memcmp(in, out, sizeof out));
  close(slave);
  close(line.Fd);
}

TEST(LineEndpoint, DevicesThatCannotBeServedFailWithAReason) {
  const OpenedLine missing = OpenSerialDevice("ttyDoesNotExist9", 57600);
  EXPECT_EQ(missing.Fd, -1);
  EXPECT_NE(missing.Error.find("/dev/ttyDoesNotExist9"), std::string::npos) << missing.Error;

  const OpenedLine notTerminal = OpenSerialDevice("/dev/null", 57600);
  EXPECT_EQ(notTerminal.Fd, -1);
  EXPECT_NE(notTerminal.Error.find("not a terminal"), std::string::npos) << notTerminal.Error;

  const OpenedLine oddSpeed = OpenSerialDevice("/dev/null", 12345);
  EXPECT_EQ(oddSpeed.Fd, -1);
  EXPECT_NE(oddSpeed.Error.find("12345 baud"), std::string::npos) << oddSpeed.Error;
}

}  // namespace
