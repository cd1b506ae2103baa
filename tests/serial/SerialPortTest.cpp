// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, reading, writing and closing a port, against a pseudo-terminal playing the device.

#include <dirent.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "serial/SerialPort.h"
#include "tests/support/PseudoTerminal.h"

using namespace serial;

namespace {

constexpr std::array<std::uint8_t, 11> kControlFrame{0xFF, 0x80, 0x80, 0x85, 0x81, 0x80,
                                                     0x80, 0x80, 0x80, 0x80, 0x00};

int OpenDescriptorCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

class SerialPortTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Ready()) << "no pseudo-terminal";
    OpenAt("19200");
  }

  void OpenAt(std::string_view baud) {
    port.Close();
    port.SetPort(device.PortName());
    port.SetBaudText(baud);
    port.SetByteSizeText("8");
    port.SetParityText("NONE");
    port.SetStopBitsText("1");
    port.SetOutX(0);
    port.SetInX(0);
    port.SetXonChar(17);
    port.SetXoffChar(19);
    opened = port.Open();
  }

  PseudoTerminal device;
  SerialPort port;
  bool opened = false;
};

TEST_F(SerialPortTest, OpensRaw8N1AtTheSpeedWithDcbAndTimeoutsFilled) {
  ASSERT_TRUE(opened);
  EXPECT_EQ(port.Opened, 1);
  EXPECT_NE(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(port.Dcb.BaudRate, 19200u);
  EXPECT_EQ(port.Dcb.ByteSize, 8);
  EXPECT_EQ(port.Dcb.XonChar, 17);
  EXPECT_EQ(port.Dcb.XoffChar, 19);
  EXPECT_EQ(port.Dcb.ErrorChar, '?');
  EXPECT_EQ(port.Dcb.Flags & 0x7FFF, 0x1091u);
  EXPECT_EQ(port.Timeouts.ReadIntervalTimeout, 0xFFFFFFFFu);
  EXPECT_EQ(port.Timeouts.WriteTotalTimeoutMultiplier, 1u);
  EXPECT_EQ(port.Timeouts.WriteTotalTimeoutConstant, 500u);

  termios line{};
  ASSERT_EQ(tcgetattr(port.Handle, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), B19200);
  EXPECT_EQ(cfgetispeed(&line), B19200);
  EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t{CS8});
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ISTRIP | ICRNL), 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

TEST_F(SerialPortTest, FlowControlReachesTheLineAndTheFlagWord) {
  port.Close();
  port.SetOutX(1);
  port.SetInX(-1);  // only bit 0 counts
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.Dcb.Flags & 0x7FFF, 0x1091u | 0x0100u | 0x0200u);
  termios line{};
  ASSERT_EQ(tcgetattr(port.Handle, &line), 0);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});
  EXPECT_EQ(line.c_cc[VSTART], 17);
  EXPECT_EQ(line.c_cc[VSTOP], 19);
}

TEST_F(SerialPortTest, FormatTheDriverDoesNotKeepIsRefused) {
  // A pseudo-terminal always carries 8 bits without parity, whatever it is told.
  port.Close();
  port.SetParityText("EVEN");
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.Dcb.Flags & 0x7FFF, 0x1091u | 0x0002u);
  EXPECT_EQ(port.Opened, 0);
  EXPECT_NE(port.Handle, SerialPort::kInvalidHandle);
}

TEST_F(SerialPortTest, CloseFromOpenAndAgainFromClosedThenReopens) {
  ASSERT_TRUE(opened);
  port.Close();
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(port.Opened, 0);
  port.Close();
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_TRUE(port.Open());
}

TEST_F(SerialPortTest, OpenWhileOpenReleasesTheOldHandle) {
  ASSERT_TRUE(opened);
  const int before = OpenDescriptorCount();
  EXPECT_TRUE(port.Open());
  EXPECT_TRUE(port.Open());
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(SerialPortTest, BytesArriveInOrderWithFrameMarkersAsTheirValues) {
  ASSERT_TRUE(opened);
  // 0xFF must not come back as -1; 0x11 and 0x13 are XON and XOFF and must not be swallowed.
  const std::vector<std::uint8_t> sent{0xFF, 0x00, 0x11, 0x13, 0x0D, 0x0A, 0x7F, 0x80, 0x01, 0xFE};
  device.Send(sent);
  EXPECT_EQ(ReadBytes(port, sent.size()), std::vector<int>(sent.begin(), sent.end()));
  EXPECT_EQ(port.ReadByte(), -1);
}

TEST_F(SerialPortTest, LongStreamSurvivesReadAheadRefills) {
  ASSERT_TRUE(opened);
  std::vector<std::uint8_t> sent(3000);  // about three read-aheads
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
  device.Send(sent);
  EXPECT_EQ(ReadBytes(port, sent.size()), std::vector<int>(sent.begin(), sent.end()));
}

// A tick's pump reads the line once: bytes that come after the read that emptied it wait for the
// next pump, and none is lost.
TEST_F(SerialPortTest, APumpEndsAtTheReadThatEmptiedTheLineAndTheNextPumpGoesOn) {
  ASSERT_TRUE(opened);
  const auto arrived = [this] {
    pollfd entry{port.Handle, POLLIN, 0};
    return poll(&entry, 1, 2000) == 1;  // bounded
  };
  device.Send(std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_TRUE(arrived());
  port.BeginPump();
  EXPECT_EQ(port.ReadByte(), 1);
  EXPECT_EQ(port.ReadByte(), 2);
  EXPECT_EQ(port.ReadByte(), 3);
  EXPECT_EQ(port.ReadByte(), -1);
  device.Send(std::vector<std::uint8_t>{4, 5});
  ASSERT_TRUE(arrived());
  EXPECT_EQ(port.ReadByte(), -1) << "this pump has read the line";
  port.BeginPump();
  EXPECT_EQ(port.ReadByte(), 4);
  EXPECT_EQ(port.ReadByte(), 5);
  EXPECT_EQ(port.ReadByte(), -1);
}

TEST_F(SerialPortTest, NothingWaitingGivesMinusOneAndLaterBytesStillCome) {
  ASSERT_TRUE(opened);
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_EQ(port.ReadByte(), -1);
  const std::vector<std::uint8_t> sent{0x42};
  device.Send(sent);
  EXPECT_EQ(ReadBytes(port, 1), std::vector<int>{0x42});
}

TEST_F(SerialPortTest, CloseDropsWhatWasReadAhead) {
  ASSERT_TRUE(opened);
  const std::vector<std::uint8_t> sent{1, 2, 3, 4};
  device.Send(sent);
  ASSERT_EQ(ReadBytes(port, 1), std::vector<int>{1});
  port.Close();
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.ReadByte(), -1);
}

TEST_F(SerialPortTest, ControlFrameArrivesWhole) {
  ASSERT_TRUE(opened);
  EXPECT_EQ(port.Write(kControlFrame.data(), kControlFrame.size()), 11u);
  EXPECT_EQ(device.Receive(11),
            std::vector<std::uint8_t>(kControlFrame.begin(), kControlFrame.end()));
}

TEST_F(SerialPortTest, WriteGivesUpAtItsDeadlineWhenTheLineTakesNothing) {
  ASSERT_TRUE(opened);
  ASSERT_EQ(tcflow(port.Handle, TCOOFF), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Write(kControlFrame.data(), kControlFrame.size()), 0u);
  // 11 x 1 ms + 500 ms; the bound only tells a give-up from a hang, it measures no speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(tcflow(port.Handle, TCOON), 0);
  EXPECT_TRUE(device.NothingReceived());
}

// The control frame of a tick never waits: a line that takes nothing drops it whole.
TEST_F(SerialPortTest, AFrameForALineThatTakesNothingIsDroppedWhole) {
  ASSERT_TRUE(opened);
  ASSERT_EQ(tcflow(port.Handle, TCOOFF), 0);
  EXPECT_EQ(port.WriteFrameNow(kControlFrame.data(), kControlFrame.size()), 0u);
  ASSERT_EQ(tcflow(port.Handle, TCOON), 0);
  EXPECT_TRUE(device.NothingReceived()) << "the dropped frame went out later";
  EXPECT_EQ(port.WriteFrameNow(kControlFrame.data(), kControlFrame.size()), 11u);
  EXPECT_EQ(device.Receive(11),
            std::vector<std::uint8_t>(kControlFrame.begin(), kControlFrame.end()));
}

// A device that stops reading: frames go out until the line is full, then are dropped; once the
// device reads again, what it finds is whole frames, in order, none split by another.
TEST_F(SerialPortTest, FramesToADeviceThatStoppedReadingArriveWholeOrNotAtAll) {
  ASSERT_TRUE(opened);
  auto frameNumbered = [](int number) {
    std::array<std::uint8_t, 11> frame = kControlFrame;
    frame[1] = static_cast<std::uint8_t>(number & 0x7F);
    frame[2] = static_cast<std::uint8_t>((number >> 7) & 0x7F);
    return frame;
  };
  int number = 0;
  int dropped = 0;
  // Far more than any pseudo-terminal buffers: the line fills, and frames are dropped.
  for (; number < 20000 && dropped < 50; ++number) {
    const auto frame = frameNumbered(number);
    if (port.WriteFrameNow(frame.data(), frame.size()) == 0) ++dropped;
  }
  ASSERT_EQ(dropped, 50) << "the line never filled";
  std::vector<std::uint8_t> stream;
  for (int round = 0; round < 2; ++round) {
    for (;;) {
      std::uint8_t chunk[4096];
      const ssize_t got = read(device.MasterSide(), chunk, sizeof(chunk));
      if (got <= 0) break;
      stream.insert(stream.end(), chunk, chunk + got);
    }
    // The device reads again: a frame's unsent rest goes out before the next frame.
    const auto frame = frameNumbered(number++);
    port.WriteFrameNow(frame.data(), frame.size());
  }
  ASSERT_EQ(stream.size() % 11, 0u) << "a frame was cut";
  int last = -1;
  for (std::size_t at = 0; at < stream.size(); at += 11) {
    const int seen = stream[at + 1] | stream[at + 2] << 7;
    const auto expected = frameNumbered(seen);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin() + at))
        << "frame at byte " << at << " is not whole";
    EXPECT_GT(seen, last) << "frames out of order";
    last = seen;
  }
}

TEST_F(SerialPortTest, ReadAndWriteDoNothingOnAClosedPort) {
  port.Close();
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_EQ(port.Write(kControlFrame.data(), kControlFrame.size()), 0u);
  SerialPort fresh;
  EXPECT_EQ(fresh.ReadByte(), -1);
  EXPECT_EQ(fresh.Write(kControlFrame.data(), kControlFrame.size()), 0u);
}

TEST_F(SerialPortTest, SecondOpenerFailsWhileTheFirstHoldsThePort) {
  ASSERT_TRUE(opened);
  SerialPort second;
  second.SetPort(device.PortName());
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(second.Opened, 0);

  port.Close();
  EXPECT_TRUE(second.Open());
}

// Another program holding the port by either of the two usual means keeps it from us, even as root.
class HeldPortTest : public SerialPortTest, public testing::WithParamInterface<bool> {};

TEST_P(HeldPortTest, OpenFailsWhileAnotherProgramHoldsIt) {
  port.Close();
  const int other = open(("/dev/" + device.PortName()).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  const bool byLock = GetParam();
  ASSERT_EQ(byLock ? flock(other, LOCK_EX | LOCK_NB) : ioctl(other, TIOCEXCL), 0);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  if (!byLock) ioctl(other, TIOCNXCL);
  close(other);
  EXPECT_TRUE(port.Open());
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldPortTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Flock" : "ExclusiveFlag"; });

// A name is opened whole, however long: no cut turns it into the name of another device.
TEST_F(SerialPortTest, LongNameOpensTheDeviceItNamesWhole) {
  // "pts", slashes and the number: sixteen characters that name the pseudo-terminal.
  const std::string number = device.PortName().substr(4);
  ASSERT_LE(number.size(), 12u);
  const std::string name = "pts" + std::string(13 - number.size(), '/') + number;
  ASSERT_EQ(name.size(), 16u);
  port.Close();
  port.SetPort(name);
  EXPECT_TRUE(port.Open());

  // Two characters more name no device: the name is not cut back to one that does.
  port.Close();
  port.SetPort(name + "zz");
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastFailure(), PortFailure::NotFound);
}

bool SameLine(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The line is left as KARU found it: a terminal program used on it next finds it as it was.
TEST_F(SerialPortTest, CloseGivesTheLineBackTheSettingsItHadBeforeTheOpen) {
  port.Close();
  termios found{};
  ASSERT_EQ(tcgetattr(device.MasterSide(), &found), 0);
  // A cooked line at 9600 with echo, as a terminal program might have left it.
  found.c_lflag |= ICANON | ECHO | ISIG;
  found.c_oflag |= OPOST | ONLCR;
  cfsetspeed(&found, B9600);
  ASSERT_EQ(tcsetattr(device.MasterSide(), TCSANOW, &found), 0);
  ASSERT_EQ(tcgetattr(device.MasterSide(), &found), 0);

  OpenAt("57600");
  ASSERT_TRUE(opened);
  termios whileOpen{};
  ASSERT_EQ(tcgetattr(device.MasterSide(), &whileOpen), 0);
  EXPECT_FALSE(SameLine(found, whileOpen)) << "the open did not change the line";
  port.Close();

  termios after{};
  ASSERT_EQ(tcgetattr(device.MasterSide(), &after), 0);
  EXPECT_TRUE(SameLine(found, after));
}

// A pulled-out adapter: the line is released at once, so that its node is not pinned, and the
// port reads and writes nothing until the user chooses it again.
class HangUpTest : public SerialPortTest, public testing::WithParamInterface<bool> {};

TEST_P(HangUpTest, SeenByReadOrWriteReleasesTheDescriptorAtOnce) {
  ASSERT_TRUE(opened);
  EXPECT_FALSE(port.HungUp());
  device.HangUp();
  const int openBefore = OpenDescriptorCount();
  const bool seenByRead = GetParam();
  if (seenByRead) {
    EXPECT_EQ(port.ReadByte(), -1);
  } else {
    EXPECT_EQ(port.Write(kControlFrame.data(), kControlFrame.size()), 0u);
  }
  EXPECT_TRUE(port.HungUp());
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(port.Opened, 0);
  EXPECT_EQ(OpenDescriptorCount(), openBefore - 1);
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_EQ(port.Write(kControlFrame.data(), kControlFrame.size()), 0u);

  // Close keeps nothing of the hang-up; choosing the port again is how the user recovers.
  port.Close();
  EXPECT_FALSE(port.HungUp());
  PseudoTerminal replacement;
  ASSERT_TRUE(replacement.Ready());
  port.SetPort(replacement.PortName());
  ASSERT_TRUE(port.Open());
  EXPECT_FALSE(port.HungUp());
  const std::vector<std::uint8_t> waiting{0x55};
  replacement.Send(waiting);
  EXPECT_EQ(ReadBytes(port, 1), std::vector<int>{0x55});
}

INSTANTIATE_TEST_SUITE_P(SeenBy, HangUpTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Read" : "Write"; });

TEST_F(SerialPortTest, OpenAfterAHangUpForgetsIt) {
  ASSERT_TRUE(opened);
  device.HangUp();
  EXPECT_EQ(port.ReadByte(), -1);
  ASSERT_TRUE(port.HungUp());
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.HungUp());
}

}  // namespace
