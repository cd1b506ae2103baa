// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a command line: --port and --baud stand in for the settings file's values
// (shown, opened, saved at close), and the settings file is the one chosen for the run.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/platform/CommandLine.h"
#include "tests/support/FormFixture.h"
#include "tests/support/WithoutPermissionOverride.h"

using namespace app::platform;
using namespace app;

namespace {

constexpr char kSettingsWithPort[] = "[CommPort]\nPortNo=ttyKARU8\nBaud=9600\n";

class CommandLineFormTest : public FormTest {
 protected:
  void TearDown() override {
    if (savedConfigHome) {
      setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    FormTest::TearDown();
  }
  void SetConfigHome(const std::filesystem::path& path) {
    if (const char* value = getenv("XDG_CONFIG_HOME")) savedConfigHome = value;
    setenv("XDG_CONFIG_HOME", path.c_str(), 1);
  }
  std::optional<std::string> savedConfigHome;
};

TEST_F(CommandLineFormTest, PortAndBaudStandInForTheFileAndAreSavedAtClose) {
  WriteSettings(kSettingsWithPort);
  CommandLine options;
  options.Port = "ttyKARU7";
  options.Baud = "38400";
  TForm1& window = MakeForm(options);

  EXPECT_EQ(window.ComboBox1->Text().toStdString(), "ttyKARU7");
  EXPECT_EQ(window.CB_Br1->Text().toStdString(), "38400");
  EXPECT_EQ(window.Instrument.Port().BaudRate, 38400u);  // the port tried is the one given
  EXPECT_EQ(shown.size(), 2u);  // its NG report, as for a port from the file

  ASSERT_TRUE(window.close());
  const std::string saved = ReadSettings();
  EXPECT_NE(saved.find("PortNo=ttyKARU7\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Baud=38400\n"), std::string::npos) << saved;
}

TEST_F(CommandLineFormTest, OneOptionLeavesTheOtherValueToTheFile) {
  WriteSettings(kSettingsWithPort);
  CommandLine options;
  options.Baud = "19200";
  TForm1& window = MakeForm(options);

  EXPECT_EQ(window.ComboBox1->Text().toStdString(), "ttyKARU8");
  EXPECT_EQ(window.CB_Br1->Text().toStdString(), "19200");
}

TEST_F(CommandLineFormTest, GivenSettingsFileIsReadAndWrittenWithItsFoldersMade) {
  WriteSettings(kSettingsWithPort);  // beside the program: not read
  const std::filesystem::path given = folder / "profiles" / "bench" / "k.ini";
  CommandLine options;
  options.SettingsFile = given.string();
  TForm1& window = MakeForm(options);

  EXPECT_EQ(window.IniFileName, given.string());
  EXPECT_EQ(window.ComboBox1->Text().toStdString(), "ttyUSB0");  // the default: no file there yet
  ASSERT_TRUE(window.close());
  EXPECT_TRUE(std::filesystem::exists(given));
  EXPECT_EQ(ReadSettings(), kSettingsWithPort);  // the file beside is left alone
}

TEST_F(CommandLineFormTest, InstalledCopyInAFolderItCannotWriteKeepsItsSettingsInTheConfigFolder) {
  const std::filesystem::path bin = folder / "bin";
  std::filesystem::create_directories(bin);
  ASSERT_EQ(chmod(bin.c_str(), 0555), 0);
  Platform().ExecutablePath = [bin] { return (bin / "karu").string(); };
  SetConfigHome(folder / "config");
  {
    const WithoutPermissionOverride asPlainUser;
    MakeForm();
  }
  chmod(bin.c_str(), 0755);
  const std::filesystem::path expected = folder / "config" / "karu" / "karu.ini";
  EXPECT_EQ(form->IniFileName, expected.string());

  ASSERT_TRUE(form->close());  // the first save makes the folder
  EXPECT_TRUE(std::filesystem::exists(expected));
  EXPECT_FALSE(std::filesystem::exists(bin / "karu.ini"));
}

}  // namespace
