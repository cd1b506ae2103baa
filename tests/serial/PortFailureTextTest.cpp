// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a failed open: the device as a line can show it, and the cause with what to do.

#include "serial/PortFailureText.h"

#include <gtest/gtest.h>

#include <string>

#include "serial/SerialPort.h"

using namespace serial;

namespace {

// Checks the message for a port that would not open, from the path and cause up to the finished
// line. Each table row goes through PortFailureText and PortFailureLine, which must differ only by
// the "karu: " prefix. The last test takes the same shortening through a real failed Open and
// PortStatusText. Expected texts are built from the constants here, which must stay above the
// table because they are initialised in order of definition.
const std::string kNotFound =
    ": not found: check the name on the \"COM Port\" page, or plug the adapter in";

/// count copies of a character, which may take more than one byte.
std::string Repeated(const std::string& character, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += character;
  return text;
}

struct TextCase {
  const char* what;
  std::string devicePath;
  PortFailure cause;
  std::string expected;
};

// GoogleTest finds this through the argument's namespace and names a failing row by its label
// instead of dumping the object's bytes.
void PrintTo(const TextCase& row, std::ostream* out) {
  *out << row.what;
}

const std::string kLongLink = "/dev/serial/by-id/usb-" + std::string(3950, 'x') + "-if01-port0";

// A path may show 80 characters. A longer one keeps its first 55 and last 24 around one ellipsis,
// 55 + 1 + 24 = 80. The accented row has 5 + 76 = 81 characters, one too many, so 50 of the 76
// stay in front and 24 behind. Each control character becomes one question mark.
const TextCase kTextCases[] = {
    {"PermissionOnAnAdapterNamesTheGroup", "/dev/ttyUSB0", PortFailure::Permission,
     "/dev/ttyUSB0: permission denied: add yourself to the group dialout, then log in again"},
    {"PermissionOnAPseudoTerminalNamesItsOwner", "/dev/pts/7", PortFailure::Permission,
     "/dev/pts/7: permission denied, the pseudo-terminal belongs to another user: run the program "
     "that made it as yourself, then choose the port again"},
    {"APseudoTerminalChangesNoOtherCause", "/dev/pts/7", PortFailure::Busy,
     "/dev/pts/7: busy, held by another program: close that program, then choose the port again"},
    {"APathOf80CharactersShowsWhole", "/dev/" + std::string(75, 'a'), PortFailure::NotFound,
     "/dev/" + std::string(75, 'a') + kNotFound},
    {"ALongerPathShowsItsStartAndItsEnd", kLongLink, PortFailure::NotFound,
     kLongLink.substr(0, 55) + "\u2026" + kLongLink.substr(kLongLink.size() - 24) + kNotFound},
    {"CharactersAreCountedNotBytes", "/dev/" + Repeated("\u00e9", 76), PortFailure::NotFound,
     "/dev/" + Repeated("\u00e9", 50) + "\u2026" + Repeated("\u00e9", 24) + kNotFound},
    {"ControlCharactersShowAsQuestionMarks", "/dev/tty\nUSB\x7f", PortFailure::NotFound,
     "/dev/tty?USB?" + kNotFound},
};

class PortFailureTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(PortFailureTextTest, TellsTheDeviceAsALineShowsItAndWhatToDo) {
  const TextCase& row = GetParam();
  EXPECT_EQ(PortFailureText(row.devicePath.c_str(), row.cause, 57600), row.expected);
  EXPECT_EQ(PortFailureLine(row.devicePath.c_str(), row.cause, 57600), "karu: " + row.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, PortFailureTextTest, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The port opens the whole name; only what the status line echoes of it is cut.
TEST(PortStatusText, AFailedLongNameIsUsedWholeAndEchoedCut) {
  // Linux limits one path component to 255 bytes, so no device can have this name and Open fails
  // on any machine.
  const std::string name = std::string(4000, 'n');
  SerialPort port;
  port.SetPort(name);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.DevicePath, "/dev/" + name);

  const std::string status = PortStatusText(port, false);
  const std::string echoed = "/dev/" + std::string(50, 'n') + "\u2026" + std::string(24, 'n');
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // size below is in bytes: the echoed path takes 5 + 50 + 3 + 24 = 82 of them, the ellipsis being
  // three bytes in UTF-8.
  EXPECT_EQ(status.rfind(echoed + ": ", 0), 0u) << status;
  EXPECT_LT(status.size(), 200u) << status;
}

}  // namespace
