// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FormFixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace app::platform;
using namespace app;

// The hooks installed here capture this and write into the fixture's members, so they must not
// outlive it; TearDown resets them.
void FormTest::SetUp() {
  TestApplication();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = std::filesystem::temp_directory_path() / ("karu-app-" + std::to_string(getpid()) + "-" +
                                                     info->test_suite_name() + "-" + info->name());
  // Clears what an earlier run with the same process id and test name may have left behind.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);

  PlatformHooks& hooks = Platform();
  hooks.Beep = [this] { shown.push_back("beep"); };
  hooks.ShowMessage = [this](const QString& text) {
    shown.push_back("message:" + text.toStdString());
  };
  hooks.AskOkCancel = [this](const QString& text, const QString& caption) {
    shown.push_back("ask:" + caption.toStdString() + "|" + text.toStdString());
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  };
  hooks.PickColor = [this](std::uint32_t initial) -> std::optional<std::uint32_t> {
    shown.push_back("color:" + std::to_string(initial));
    // The queue holds optionals: a queued nullopt cancels one pick while later entries still
    // choose a colour.
    if (colors.empty()) return std::nullopt;
    const auto chosen = colors.front();
    colors.pop_front();
    return chosen;
  };
  hooks.ShowError = [this](const QString& text) { shown.push_back("error:" + text.toStdString()); };
  hooks.PrimaryScreenSize = [this] { return screen; };
  hooks.ExecutablePath = [this] { return (folder / "karu").string(); };
}

void FormTest::TearDown() {
  // The window goes while the recorders are still in place, so hooks called during its destruction
  // still land in shown.
  form.reset();
  ResetPlatformHooks();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TForm1& FormTest::MakeForm(const CommandLine& commandLine) {
  form = std::make_unique<TForm1>(commandLine);
  // The clock is set after construction, so time read inside the constructor does not come from
  // it.
  form->Instrument.SetClock(clock);
  return *form;
}

void FormTest::WriteSettings(const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // caller builds the window.
  std::ofstream(SettingsPath(), std::ios::binary) << text;
}

std::string FormTest::ReadSettings() const {
  std::ifstream in(SettingsPath(), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}
