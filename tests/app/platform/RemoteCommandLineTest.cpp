// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control's options on karu's command line: the optional port and the bind address.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/CommandLine.h"

using namespace app::platform;

namespace {

struct RemoteOptionCase {
  const char* Name;
  std::vector<std::string_view> Args;
  std::optional<std::uint16_t> Port;
  std::optional<std::string> Bind;
  std::string Error = "";
  std::optional<std::string> SerialPort = std::nullopt;
};

void PrintTo(const RemoteOptionCase& row, std::ostream* out) {
  *out << row.Name;
}

class RemoteCommandLineTest : public ::testing::TestWithParam<RemoteOptionCase> {};

TEST_P(RemoteCommandLineTest, ParsesOrNamesTheFault) {
  const RemoteOptionCase& row = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(row.Args);
  EXPECT_EQ(parsed.Error, row.Error);
  if (!row.Error.empty()) return;
  EXPECT_EQ(parsed.Options.RemotePort, row.Port);
  EXPECT_EQ(parsed.Options.RemoteBind, row.Bind);
  EXPECT_EQ(parsed.Options.Port, row.SerialPort);
}

const std::nullopt_t none = std::nullopt;
const std::string kBadPort = "--remote needs a TCP port from 1 to 65535, not ";
const std::string kBadBind = "--remote-bind needs a numeric IPv4 or IPv6 address, not ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, RemoteCommandLineTest,
    ::testing::Values(
        RemoteOptionCase{"Off", {}, none, none},
        RemoteOptionCase{"DefaultPort", {"--remote"}, 5025, none},
        RemoteOptionCase{"PortAfter", {"--remote", "6000"}, 6000, none},
        RemoteOptionCase{"PortWithEquals", {"--remote=65535"}, 65535, none},
        RemoteOptionCase{"DefaultBeforeAnotherOption", {"--remote", "--port", "pts/3"}, 5025, none,
                         "", "pts/3"},
        RemoteOptionCase{"Bind", {"--remote", "--remote-bind", "0.0.0.0"}, 5025, "0.0.0.0"},
        RemoteOptionCase{"BindIPv6", {"--remote-bind=::1", "--remote=7"}, 7, "::1"},
        RemoteOptionCase{"PortZero", {"--remote", "0"}, none, none, kBadPort + "'0'"},
        RemoteOptionCase{"PortTooLarge", {"--remote=65536"}, none, none, kBadPort + "'65536'"},
        RemoteOptionCase{"PortNotANumber", {"--remote=http"}, none, none, kBadPort + "'http'"},
        RemoteOptionCase{"NotANumberAfter", {"--remote", "x"}, none, none,
                         "unexpected argument 'x'"},
        RemoteOptionCase{"BindAName", {"--remote-bind", "localhost"}, none, none,
                         kBadBind + "'localhost'"},
        RemoteOptionCase{"BindWithoutValue", {"--remote-bind"}, none, none,
                         "--remote-bind needs a value"}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

}  // namespace
