// SPDX-License-Identifier: GPL-3.0-or-later
// Port name, speed and line-setting texts as the setup panel and the settings file give them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "serial/PortName.h"
#include "serial/SerialPort.h"

using namespace serial;

namespace {

// A new port must hold no descriptor and report itself closed, yet already carry line settings
// that could be opened as they are. The tests below rely on some of these starting values being
// different from the markers they write first.
TEST(SerialPortDefaults, StartClosedAtNineteenTwoHundredOnTheFirstUsbAdapter) {
  const SerialPort port;
  EXPECT_EQ(port.DevicePath, "/dev/ttyUSB0");
  EXPECT_EQ(port.BaudRate, 19200u);
  EXPECT_EQ(port.ByteSize, 8);
  // Zero is the code the text setters give for "NONE", and likewise for "1" in the stop bits
  // below, so the defaults amount to 8 data bits, no parity and one stop bit.
  EXPECT_EQ(port.Parity, 0);
  EXPECT_EQ(port.StopBits, 0);
  EXPECT_EQ(port.OutX, 0);
  EXPECT_EQ(port.InX, 0);
  EXPECT_EQ(port.XonChar, 0);
  EXPECT_EQ(port.XoffChar, 0);
  // The timeouts and the Dcb stay zero until Open fills them from the fields above; after an open
  // at 19200 the multiplier is 1 and Dcb.BaudRate is 19200.
  EXPECT_EQ(port.Timeouts.WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(port.Dcb.BaudRate, 0u);
  EXPECT_EQ(port.Dcb.Flags, 0u);
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(port.Opened, 0);
}

// The text in what becomes the last part of the test's name, so it may hold only letters, digits
// and underscores and must be unique within its suite.
struct PortNameCase {
  const char* what;
  std::string name;
  std::string devicePath;
};

class SetPortTest : public testing::TestWithParam<PortNameCase> {};

// The device path is "/dev/" and the whole name: a name cut short would open another device.
TEST_P(SetPortTest, PutsTheWholeNameAfterDev) {
  SerialPort port;
  EXPECT_TRUE(port.SetPort(GetParam().name));
  EXPECT_EQ(port.DevicePath, GetParam().devicePath);
}

// The name read back from the device path is all that follows its "/dev/", as the boxes show it,
// and the name that entering the port in use again in any of its spellings takes.
TEST_P(SetPortTest, GivesTheTakenNameBackFromItsDevicePath) {
  SerialPort port;
  port.SetPort(GetParam().name);
  // Cuts the five characters of "/dev/" once from the expected path: "/dev//dev/pts/4" gives
  // "/dev/pts/4", with the second prefix kept as part of the name.
  const std::string shown = GetParam().devicePath.substr(std::string_view("/dev/").size());
  EXPECT_EQ(PortNameOfDevicePath(port.DevicePath), shown);
  EXPECT_EQ(PortNameOfEntry(GetParam().name), shown);
}

// Names with directories, colons and dots inside must pass through unchanged; only a leading
// "/dev/" is treated specially.
const std::string kById = "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const std::string kByPath = "serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";

// A typed "/dev/" is taken off before the prefix is put on, so "/dev/pts/4" stays as it is.
// "/devpts/4" does not start with "/dev/" and is kept whole, which gives "/dev//devpts/4". An
// empty name is accepted too and leaves the bare prefix.
INSTANTIATE_TEST_SUITE_P(
    Names, SetPortTest,
    testing::Values(PortNameCase{"Short", "ttyUSB0", "/dev/ttyUSB0"},
                    PortNameCase{"PseudoTerminal", "pts/3", "/dev/pts/3"},
                    PortNameCase{"ElevenCharacters", "ttyUSB12345", "/dev/ttyUSB12345"},
                    PortNameCase{"StableLinkById", kById, "/dev/" + kById},
                    PortNameCase{"StableLinkByPathWithDev", "/dev/" + kByPath, "/dev/" + kByPath},
                    PortNameCase{"DevicePathTyped", "/dev/pts/4", "/dev/pts/4"},
                    PortNameCase{"DevTakenOffOnlyOnce", "/dev//dev/pts/4", "/dev//dev/pts/4"},
                    PortNameCase{"DevWithoutItsSlashStays", "/devpts/4", "/dev//devpts/4"},
                    PortNameCase{"FarLonger", std::string(300, 'a'),
                                 "/dev/" + std::string(300, 'a')},
                    PortNameCase{"Empty", "", "/dev/"}),
    [](const auto& info) { return std::string(info.param.what); });

// This plain test sits in the suite SetPortTest, apart from the parameterized cases, which run
// under Names/SetPortTest.
TEST(SetPortTest, ShorterNameLeavesNothingOfTheLongerOneBefore) {
  SerialPort port;
  port.SetPort(kById);
  port.SetPort("ttyS0");
  EXPECT_EQ(port.DevicePath, "/dev/ttyS0");
}

struct BaudCase {
  const char* what;
  std::string_view text;
  std::uint32_t baud;
};

class SetBaudTextTest : public testing::TestWithParam<BaudCase> {};

TEST_P(SetBaudTextTest, ReadsTheLeadingNumber) {
  SerialPort port;
  // No case expects 12345, so a result of 0 for "abc" shows that the setter wrote 0 and did not
  // just leave the field alone. The default 19200 would hide a missing write in the LeadingBlanks
  // case.
  port.BaudRate = 12345;
  EXPECT_TRUE(port.SetBaudText(GetParam().text));
  EXPECT_EQ(port.BaudRate, GetParam().baud);
}

// The number is held to the signed 32-bit range and then stored unsigned: "-1" becomes 4294967295,
// "99999999999" stops at 2147483647, and "-99999999999" stops at -2147483648, stored as
// 2147483648. Text without a usable number gives 0 and still counts as accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetBaudTextTest,
    testing::Values(BaudCase{"Plain", "9600", 9600}, BaudCase{"LeadingBlanks", " \t\n19200", 19200},
                    BaudCase{"PlusSign", "+38400", 38400},
                    BaudCase{"StopsAtOtherCharacter", "57600 baud", 57600},
                    BaudCase{"LeadingZeros", "0115200", 115200}, BaudCase{"NoDigit", "abc", 0},
                    BaudCase{"Empty", "", 0}, BaudCase{"SignOnly", "+", 0},
                    BaudCase{"TwoSigns", "+-9600", 0}, BaudCase{"BlankAfterSign", "+ 9600", 0},
                    BaudCase{"NegativeWrapsRound", "-1", 4294967295u},
                    BaudCase{"BeyondRangeStopsAtMaximum", "99999999999", 2147483647u},
                    BaudCase{"BeyondRangeNegativeStopsAtMinimum", "-99999999999", 2147483648u},
                    BaudCase{"LargestInt", "2147483647", 2147483647u}),
    [](const auto& info) { return std::string(info.param.what); });

struct ByteSizeCase {
  const char* what;
  std::string_view text;
  bool accepted;
};

class SetByteSizeTextTest : public testing::TestWithParam<ByteSizeCase> {};

TEST_P(SetByteSizeTextTest, AcceptsFourSevenAndEightOnly) {
  SerialPort port;
  port.ByteSize = 99;
  EXPECT_EQ(port.SetByteSizeText(GetParam().text), GetParam().accepted);
  if (GetParam().accepted) {
    // std::stoi skips leading blanks, takes a sign and stops at the trailing blank, so " 8 " and
    // "+8" both give 8. It runs for accepted texts only, because it would throw on "eight".
    EXPECT_EQ(port.ByteSize, static_cast<std::uint8_t>(std::stoi(std::string(GetParam().text))));
  } else {
    EXPECT_EQ(port.ByteSize, 99) << "a refused text leaves the field as it was";
  }
}

// 264 is 256 + 8 and would become 8 if cut to a byte, so the range has to be checked before the
// value is narrowed.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetByteSizeTextTest,
    testing::Values(ByteSizeCase{"Eight", "8", true}, ByteSizeCase{"Seven", "7", true},
                    ByteSizeCase{"Four", "4", true}, ByteSizeCase{"EightWithBlanks", " 8 ", true},
                    ByteSizeCase{"EightWithSign", "+8", true}, ByteSizeCase{"Five", "5", false},
                    ByteSizeCase{"Six", "6", false}, ByteSizeCase{"Nine", "9", false},
                    ByteSizeCase{"Zero", "0", false}, ByteSizeCase{"MinusEight", "-8", false},
                    ByteSizeCase{"TwoHundredSixtyFour", "264", false},
                    ByteSizeCase{"Word", "eight", false}),
    [](const auto& info) { return std::string(info.param.what); });

// Shared by the parity and stop-bit tests; a code of -1 means the setter returns false and the
// field keeps its earlier value.
struct CodeNameCase {
  const char* what;
  std::string_view text;
  int code;  ///< -1: refused
};

class SetParityTextTest : public testing::TestWithParam<CodeNameCase> {};

TEST_P(SetParityTextTest, MatchesTheWholeNameIgnoringCase) {
  SerialPort port;
  // 77 is no valid code, so it shows whether the field was written; the default 0 would look the
  // same as a successful "NONE".
  port.Parity = 77;
  EXPECT_EQ(port.SetParityText(GetParam().text), GetParam().code >= 0);
  EXPECT_EQ(port.Parity, GetParam().code >= 0 ? GetParam().code : 77);
}

// Blanks are not trimmed here, unlike in the byte size, and a code given as a digit, such as "0",
// is refused because only names match.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetParityTextTest,
    testing::Values(CodeNameCase{"None", "NONE", 0}, CodeNameCase{"Odd", "ODD", 1},
                    CodeNameCase{"Even", "EVEN", 2}, CodeNameCase{"Mark", "MARK", 3},
                    CodeNameCase{"Space", "SPACE", 4}, CodeNameCase{"LowerCase", "none", 0},
                    CodeNameCase{"MixedCase", "eVeN", 2}, CodeNameCase{"TrailingText", "NONEX", -1},
                    CodeNameCase{"TrailingBlank", "ODD ", -1},
                    CodeNameCase{"LeadingBlank", " ODD", -1}, CodeNameCase{"Prefix", "SPAC", -1},
                    CodeNameCase{"Empty", "", -1}, CodeNameCase{"Number", "0", -1}),
    [](const auto& info) { return std::string(info.param.what); });

class SetStopBitsTextTest : public testing::TestWithParam<CodeNameCase> {};

TEST_P(SetStopBitsTextTest, MatchesTheWholeName) {
  SerialPort port;
  port.StopBits = 77;
  EXPECT_EQ(port.SetStopBitsText(GetParam().text), GetParam().code >= 0);
  EXPECT_EQ(port.StopBits, GetParam().code >= 0 ? GetParam().code : 77);
}

// The code is not the number of stop bits: "1" gives 0 and "1.5" gives 1. The text is matched, not
// its numeric value, so "1.0" and "1.50" are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetStopBitsTextTest,
    testing::Values(CodeNameCase{"One", "1", 0}, CodeNameCase{"OneAndAHalf", "1.5", 1},
                    CodeNameCase{"Two", "2", 2}, CodeNameCase{"OneAndAHalfWithZero", "1.50", -1},
                    CodeNameCase{"OnePointZero", "1.0", -1}, CodeNameCase{"Blank", " 1", -1},
                    CodeNameCase{"Three", "3", -1}, CodeNameCase{"Empty", "", -1}),
    [](const auto& info) { return std::string(info.param.what); });

// The setters keep the whole signed value instead of reducing it to 0 or 1; it is Open that looks
// at bit 0 alone, so an InX of -1 turns flow control on.
TEST(SetFlowControlTest, FlagsWidenWithTheirSign) {
  SerialPort port;
  port.SetOutX(-1);
  port.SetInX(-2);
  EXPECT_EQ(port.OutX, -1);
  EXPECT_EQ(port.InX, -2);
}

}  // namespace
