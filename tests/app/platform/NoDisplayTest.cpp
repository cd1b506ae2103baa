// SPDX-License-Identifier: GPL-3.0-or-later
// Without a display KARU says so on one line, and that it needs an X11 or XWayland session, and
// ends with 1 (Qt left alone would abort).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/KaruProcess.h"

namespace {

struct NoDisplayCase {
  const char* Name;
  std::vector<std::string> Environment;
  std::string Message;
};

void PrintTo(const NoDisplayCase& row, std::ostream* out) {
  *out << row.Name;
}

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysSoOnOneLineAndEndsWithOne) {
  KaruSandbox sandbox;
  ASSERT_TRUE(sandbox.Ready()) << "build the karu target first";
  std::vector<std::string> environment{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  environment.insert(environment.end(), GetParam().Environment.begin(),
                     GetParam().Environment.end());
  ChildProcess karu = sandbox.Start({}, environment);
  const std::optional<int> status = karu.WaitExit(kProcessPatience);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_EQ(sandbox.Errors(),
            "karu: " + GetParam().Message + ": KARU needs an X11 or XWayland session\n");
  EXPECT_FALSE(std::filesystem::exists(sandbox.SettingsBeside()));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"NoneAtAll", {}, "no display (DISPLAY is not set)"},
        NoDisplayCase{"WaylandWithoutXWayland",
                      {"WAYLAND_DISPLAY=wayland-karu-test"},
                      "no X11 display in this Wayland session (DISPLAY is not set)"},
        // A display number no server listens on (X servers stop at a few hundred).
        NoDisplayCase{"UnreachableDisplay", {"DISPLAY=:31999"}, "cannot open the display :31999"},
        NoDisplayCase{
            "X11ChosenWithoutDisplay", {"QT_QPA_PLATFORM=xcb"}, "no display (DISPLAY is not set)"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
