// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixture that builds the real main window offscreen, with the desktop hooks replaced by
// recorders: beeps, message boxes, questions, the colour dialog, the screen size and the
// executable's path (so the settings file lands in a private folder).

#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/KARUmain.h"
#include "app/platform/PlatformHooks.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestApplication.h"

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Builds the window (FormCreate runs); the settings file is folder/karu.ini.
  app::TForm1& MakeForm(
      const app::platform::CommandLine& commandLine = app::platform::CommandLine{});
  /// Writes the settings file before the window is built.
  void WriteSettings(const std::string& text);
  std::string ReadSettings() const;
  std::string SettingsPath() const { return (folder / "karu.ini").string(); }

  /// Everything the desktop hooks were asked, in order: "beep", "message:<text>",
  /// "ask:<caption>|<text>", "color:<initial>", "error:<text>".
  std::vector<std::string> shown;
  std::deque<bool> answers;                         ///< for AskOkCancel; OK when empty
  std::deque<std::optional<std::uint32_t>> colors;  ///< for PickColor; Cancel when empty
  QSize screen{1024, 768};
  std::filesystem::path folder;
  FakeClock clock;
  std::unique_ptr<app::TForm1> form;
};
