// SPDX-License-Identifier: GPL-3.0-or-later
// Character time, write time-out and the settings a line refuses, against a pseudo-terminal.

#include <termios.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "serial/SerialPort.h"
#include "tests/support/PseudoTerminal.h"

using namespace serial;

namespace {

// Checks the time one character takes on the line, the write time-out derived from it, and what a
// port looks like after a refused setting. The character time is first computed from Dcb alone, on
// a port that is never opened. The other tests share a fixture that opens a pseudo-terminal at a
// given speed, then compare the port's fields with what termios reports, or follow a failed open
// through Close to a working one.
struct CharTimeCase {
  const char* what;
  std::uint32_t baud;
  std::uint8_t byteSize, parity, stopBits;
  std::uint32_t micros;
};

class CharTimeTest : public testing::TestWithParam<CharTimeCase> {};

TEST_P(CharTimeTest, CountsBitsPerCharacterAtTheDcbSpeed) {
  SerialPort port;
  port.Dcb.BaudRate = GetParam().baud;
  port.Dcb.ByteSize = GetParam().byteSize;
  port.Dcb.Parity = GetParam().parity;
  port.Dcb.StopBits = GetParam().stopBits;
  EXPECT_EQ(port.CharTime(), GetParam().micros);
}

// A character is a start bit, the data bits, a parity bit if Parity is not 0, and one stop bit for
// code 0 or two for codes 1 and 2. SevenOddTwo has 1 + 7 + 1 + 2 = 11 bits, and 11,000,000 / 1200
// = 9166.7, cut to 9166 microseconds. The fastest line gives 2.5, cut to 2. Zero baud has no
// quotient and gives a fixed 4000.
INSTANTIATE_TEST_SUITE_P(
    Lines, CharTimeTest,
    testing::Values(CharTimeCase{"At38400", 38400, 8, 0, 0, 260},
                    CharTimeCase{"At57600", 57600, 8, 0, 0, 173},
                    CharTimeCase{"At9600", 9600, 8, 0, 0, 1041},
                    CharTimeCase{"At1200", 1200, 8, 0, 0, 8333},
                    CharTimeCase{"ZeroBaud", 0, 8, 0, 0, 4000},
                    CharTimeCase{"ParityAddsABit", 9600, 8, 2, 0, 1145},
                    CharTimeCase{"OneAndAHalfStopBitsAddOne", 9600, 8, 0, 1, 1145},
                    CharTimeCase{"TwoStopBitsAddOne", 9600, 8, 0, 2, 1145},
                    CharTimeCase{"SevenOddTwo", 1200, 7, 1, 2, 9166},
                    CharTimeCase{"FastestLineRoundsDown", 4000000, 8, 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.what); });

class OpenedLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Ready()) << "no pseudo-terminal";
    port.SetPort(device.PortName());
  }
  bool OpenAt(std::string_view baud) {
    // A test may call this several times on one port, so the earlier open, even a failed one, is
    // ended before the new speed is tried.
    port.Close();
    port.SetBaudText(baud);
    return port.Open();
  }
  PseudoTerminal device;
  // Declared after device and so destroyed before it: the port goes while its pseudo-terminal
  // still exists.
  SerialPort port;
};

struct SpeedCase {
  const char* baud;
  speed_t code;
  std::uint32_t multiplierMs;
};

// OpenedLineTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WriteMultiplierTest : public OpenedLineTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(WriteMultiplierTest, IsWholeMillisecondsOfCharTimePlusOne) {
  ASSERT_TRUE(OpenAt(GetParam().baud));
  // At 9600 baud a character takes 1041 microseconds, 1 whole millisecond, plus one gives 2. At
  // 57600 the 173 microseconds are 0 whole milliseconds, and the added one keeps the multiplier
  // from being zero.
  EXPECT_EQ(port.Timeouts.WriteTotalTimeoutMultiplier, GetParam().multiplierMs);
  EXPECT_EQ(port.Timeouts.WriteTotalTimeoutConstant, 500u);
  termios line{};
  // The speed is read back from the terminal through the port's handle, so this shows what the
  // line was set to and not just what the port's fields say.
  ASSERT_EQ(tcgetattr(port.Handle, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WriteMultiplierTest,
                         testing::Values(SpeedCase{"38400", B38400, 1},
                                         SpeedCase{"57600", B57600, 1}, SpeedCase{"9600", B9600, 2},
                                         SpeedCase{"1200", B1200, 9}),
                         [](const auto& info) { return std::string(info.param.baud); });

TEST_F(OpenedLineTest, SpeedWithoutStandardCodeOpensWhereTheDriverTakesIt) {
  ASSERT_TRUE(OpenAt("250000"));
  // Ten bits at 250000 baud take exactly 40 microseconds.
  EXPECT_EQ(port.CharTime(), 40u);
  // Back at a standard speed, input and output both follow it again.
  ASSERT_TRUE(OpenAt("9600"));
  termios line{};
  ASSERT_EQ(tcgetattr(port.Handle, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), B9600);
  EXPECT_EQ(cfgetispeed(&line), B9600);
}

struct RefusedCase {
  const char* what;
  const char* baud;
  std::uint8_t byteSize, parity, stopBits;
};

class RefusedSettingTest : public OpenedLineTest,
                           public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSettingTest, LeavesTheHalfOpenStateThatCloseThenClears) {
  // Codes as they are held, past what the setting texts let through.
  port.ByteSize = GetParam().byteSize;
  port.Parity = GetParam().parity;
  port.StopBits = GetParam().stopBits;
  EXPECT_FALSE(OpenAt(GetParam().baud));
  // The refusal comes after the device was opened, so the handle is valid while Opened stays 0. A
  // valid handle alone therefore does not mean a usable port: reading gives -1 and writing takes 0
  // bytes.
  EXPECT_NE(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(port.Opened, 0);
  EXPECT_EQ(port.ReadByte(), -1);
  const std::uint8_t byte = 0x42;
  EXPECT_EQ(port.Write(&byte, 1), 0u);

  port.Close();
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  // The same port is used again, so the refused codes must be replaced first; OpenAt changes only
  // the speed.
  ASSERT_TRUE(port.SetByteSizeText("8"));
  ASSERT_TRUE(port.SetParityText("NONE"));
  ASSERT_TRUE(port.SetStopBitsText("1"));
  EXPECT_TRUE(OpenAt("9600"));
}

// Each row spoils one setting and keeps the others acceptable, so the refusal can be traced to
// that setting.
INSTANTIATE_TEST_SUITE_P(Settings, RefusedSettingTest,
                         testing::Values(RefusedCase{"ZeroBaud", "0", 8, 0, 0},
                                         RefusedCase{"SpeedTextWithoutNumber", "abc", 8, 0, 0},
                                         RefusedCase{"FourDataBits", "9600", 4, 0, 0},
                                         RefusedCase{"UnknownParityCode", "9600", 8, 5, 0},
                                         RefusedCase{"UnknownStopBitsCode", "9600", 8, 0, 3}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(OpenedLineTest, ZeroBaudCountsFourMillisecondsPerCharacter) {
  EXPECT_FALSE(OpenAt("abc"));
  EXPECT_EQ(port.BaudRate, 0u);
  // The zero reaches Dcb although the open fails, and CharTime reads it there, as in the ZeroBaud
  // row above.
  EXPECT_EQ(port.Dcb.BaudRate, 0u);
  EXPECT_EQ(port.CharTime(), 4000u);
}

}  // namespace
