// SPDX-License-Identifier: GPL-3.0-or-later
// karu's command line as a table: each option, each bad value, and the real program's answers
// to --help, --version and a bad option with no display at all.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/CommandLine.h"
#include "tests/support/KaruProcess.h"

using namespace app::platform;

namespace {

struct CommandLineCase {
  const char* Name;
  std::vector<std::string_view> Args;
  std::optional<std::string> Port;
  std::optional<std::string> Baud;
  std::optional<std::string> SettingsFile;
  bool Help = false;
  bool Version = false;
  std::string Error = "";  ///< expected error text; empty when the line is good
  std::optional<std::string> RecordFile = std::nullopt;
  bool RemoteAnyUser = false;
};

void PrintTo(const CommandLineCase& row, std::ostream* out) {
  *out << row.Name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ParsesOrNamesTheFault) {
  const CommandLineCase& row = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(row.Args);
  EXPECT_EQ(parsed.Error, row.Error);
  if (!row.Error.empty()) return;
  EXPECT_EQ(parsed.Options.Port, row.Port);
  EXPECT_EQ(parsed.Options.Baud, row.Baud);
  EXPECT_EQ(parsed.Options.SettingsFile, row.SettingsFile);
  EXPECT_EQ(parsed.Options.RecordFile, row.RecordFile);
  EXPECT_EQ(parsed.Options.Help, row.Help);
  EXPECT_EQ(parsed.Options.Version, row.Version);
  EXPECT_EQ(parsed.Options.RemoteAnyUser, row.RemoteAnyUser);
}

const std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, none, none, none},
        CommandLineCase{"Port", {"--port", "ttyUSB0"}, "ttyUSB0", none, none},
        CommandLineCase{"PortWithEquals", {"--port=pts/3"}, "pts/3", none, none},
        CommandLineCase{"PortAsDevicePath", {"--port", "/dev/ttyACM1"}, "ttyACM1", none, none},
        CommandLineCase{"Baud", {"--baud", "38400"}, none, "38400", none},
        CommandLineCase{"BaudWithEqualsAndLeadingZero", {"--baud=057600"}, none, "57600", none},
        CommandLineCase{"NonStandardBaud", {"--baud", "250000"}, none, "250000", none},
        CommandLineCase{"Settings", {"--settings", "bench.ini"}, none, none, "bench.ini"},
        CommandLineCase{"All",
                        {"--port", "ttyS0", "--baud", "9600", "--settings=/x/k.ini"},
                        "ttyS0",
                        "9600",
                        "/x/k.ini"},
        CommandLineCase{"LastOfARepeatedOptionCounts",
                        {"--baud", "9600", "--baud", "19200"},
                        none,
                        "19200",
                        none},
        CommandLineCase{"ShortHelp", {"-h"}, none, none, none, true},
        CommandLineCase{"Help", {"--port", "ttyS0", "--help"}, "ttyS0", none, none, true},
        CommandLineCase{"Version", {"--version"}, none, none, none, false, true},
        CommandLineCase{"UnknownOption",
                        {"--speed", "9600"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "unknown option '--speed'"},
        CommandLineCase{
            "UnknownShortOption", {"-p"}, none, none, none, false, false, "unknown option '-p'"},
        CommandLineCase{"Argument",
                        {"ttyUSB0"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "unexpected argument 'ttyUSB0'"},
        CommandLineCase{
            "PortWithoutValue", {"--port"}, none, none, none, false, false, "--port needs a value"},
        CommandLineCase{"EmptyPort",
                        {"--port="},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--port needs a device name under /dev such as ttyUSB0, not ''"},
        CommandLineCase{"PortOutsideDev",
                        {"--port", "/etc/passwd"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--port needs a device name under /dev such as ttyUSB0, not "
                        "'/etc/passwd'"},
        CommandLineCase{"PortClimbingOut",
                        {"--port", "pts/../../etc"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--port needs a device name under /dev such as ttyUSB0, not "
                        "'pts/../../etc'"},
        CommandLineCase{"PortWithANewline",
                        {"--port", "ttyS0\nBaud=1"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--port needs a device name under /dev such as ttyUSB0, not "
                        "'ttyS0\nBaud=1'"},
        CommandLineCase{"BaudNotANumber",
                        {"--baud", "fast"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--baud needs a whole number of baud above 0, not 'fast'"},
        CommandLineCase{"BaudZero",
                        {"--baud=0"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--baud needs a whole number of baud above 0, not '0'"},
        CommandLineCase{"BaudNegative",
                        {"--baud", "-9600"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--baud needs a whole number of baud above 0, not '-9600'"},
        CommandLineCase{"BaudWithUnit",
                        {"--baud", "9600bd"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--baud needs a whole number of baud above 0, not '9600bd'"},
        CommandLineCase{"BaudTooLarge",
                        {"--baud", "4294967296"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--baud needs a whole number of baud above 0, not '4294967296'"},
        CommandLineCase{"BaudWithoutValue",
                        {"--port", "ttyS0", "--baud"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--baud needs a value"},
        CommandLineCase{"EmptySettings",
                        {"--settings", ""},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--settings needs a file name, not ''"},
        CommandLineCase{"Record",
                        {"--record", "night.krec", "--settings=a.ini"},
                        none,
                        none,
                        "a.ini",
                        false,
                        false,
                        "",
                        "night.krec"},
        CommandLineCase{"EmptyRecord",
                        {"--record="},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "--record needs a file name, not ''"},
        CommandLineCase{"ValueOnAFlag",
                        {"--help=yes"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "unknown option '--help'"},
        CommandLineCase{"RemoteAnyUser",
                        {"--remote", "--remote-any-user", "--port", "ttyS0"},
                        "ttyS0",
                        none,
                        none,
                        false,
                        false,
                        "",
                        none,
                        true},
        CommandLineCase{"RemoteAnyUserTakesNoValue",
                        {"--remote-any-user=yes"},
                        none,
                        none,
                        none,
                        false,
                        false,
                        "unknown option '--remote-any-user'"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The real program, with no display of any kind: the command line is answered first.
class CommandLineProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox.Ready()) << "build the karu target first"; }

  /// Runs the copy with no display and returns its exit code.
  int Run(const std::vector<std::string>& options) {
    ChildProcess karu = sandbox.Start(options, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_TRUE(karu.Started());
    const std::optional<int> status = karu.WaitExit(kProcessPatience);
    EXPECT_TRUE(status.has_value()) << "still running";
    return status ? ExitCode(*status) : -1;
  }

  KaruSandbox sandbox;
};

TEST_F(CommandLineProcessTest, HelpAndVersionPrintAndEndWithZeroBeforeAnyDisplay) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(sandbox.Output().rfind(std::string(CommandLineUsage()), 0), 0u) << sandbox.Output();
  EXPECT_NE(sandbox.Output().find("--settings FILE"), std::string::npos);
  EXPECT_EQ(sandbox.Errors(), "");

  EXPECT_EQ(Run({"-h"}), 0);
  EXPECT_EQ(sandbox.Output(), std::string(CommandLineHelp()));

  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(sandbox.Output(),
            "karu 0.25\n"
            "Copyright (C) 2026 The KARU developers\n"
            "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(sandbox.Errors(), "");
}

TEST_F(CommandLineProcessTest, BadValueGetsOneLineNamingItAndTheUsageWithTwo) {
  EXPECT_EQ(Run({"--port", "ttyS0", "--baud", "fast"}), 2);
  EXPECT_EQ(sandbox.Errors(), "karu: --baud needs a whole number of baud above 0, not 'fast'\n" +
                                  std::string(CommandLineUsage()));
  EXPECT_EQ(sandbox.Output(), "");

  EXPECT_EQ(Run({"--verbose"}), 2);
  EXPECT_EQ(sandbox.Errors(),
            "karu: unknown option '--verbose'\n" + std::string(CommandLineUsage()));
  EXPECT_FALSE(std::filesystem::exists(sandbox.SettingsBeside()));
}

}  // namespace
