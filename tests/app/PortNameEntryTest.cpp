// SPDX-License-Identifier: GPL-3.0-or-later
// One rule for port names wherever the user gives one: what --port takes, the port box (and the
// settings file, whose name reaches the port the same way) opens at the same device path, whole;
// what --port refuses, the port never opens.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/platform/CommandLine.h"
#include "serial/SerialPort.h"
#include "serial/TerminalDevice.h"

using namespace app::platform;
using namespace serial;

namespace {

const std::string kById = "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const std::string kByPath = "serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";

struct EntryCase {
  const char* what;
  std::string entry;       ///< as typed in the box or given after --port
  std::string devicePath;  ///< what both open; empty when both refuse the name
};

class PortNameEntryTest : public testing::TestWithParam<EntryCase> {};

int opensSeen = 0;
int CountingOpen(const char* path, int flags) {
  ++opensSeen;
  return ::open(path, flags);
}

TEST_P(PortNameEntryTest, BoxAndCommandLineTakeTheSameNames) {
  const EntryCase& row = GetParam();
  const std::vector<std::string_view> args{"--port", row.entry};
  const ParsedCommandLine parsed = ParseCommandLine(args);

  SerialPort port;  // as OpenPort hands it the box's text
  port.SetPort(row.entry);

  if (!row.devicePath.empty()) {
    ASSERT_EQ(parsed.Error, "");
    EXPECT_EQ("/dev/" + *parsed.Options.Port, row.devicePath);
    EXPECT_EQ(port.DevicePath, row.devicePath);
    return;
  }
  EXPECT_NE(parsed.Error, "");
  opensSeen = 0;
  SetDeviceOpenCall(&CountingOpen);
  EXPECT_FALSE(port.Open());
  SetDeviceOpenCall(nullptr);
  EXPECT_EQ(opensSeen, 0);
  EXPECT_EQ(port.LastFailure(), PortFailure::NotFound);
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PortNameEntryTest,
    testing::Values(
        EntryCase{"Name", "ttyUSB0", "/dev/ttyUSB0"},
        EntryCase{"DevicePath", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        EntryCase{"PseudoTerminalPath", "/dev/pts/4", "/dev/pts/4"},
        EntryCase{"PseudoTerminalName", "pts/4", "/dev/pts/4"},
        EntryCase{"StableLinkById", kById, "/dev/" + kById},
        EntryCase{"StableLinkByPathAsDevicePath", "/dev/" + kByPath, "/dev/" + kByPath},
        EntryCase{"LongName", std::string(300, 'x'), "/dev/" + std::string(300, 'x')},
        EntryCase{"OutsideDev", "/etc/passwd", ""}, EntryCase{"Parent", "../etc/passwd", ""},
        EntryCase{"DevThenParent", "/dev/../etc/passwd", ""},
        EntryCase{"StableLinkFolderThenParents", "serial/by-id/../../../etc/passwd", ""},
        EntryCase{"DevTwice", "/dev//dev/pts/4", ""}, EntryCase{"ControlCharacter", "pts/4\n", ""}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
