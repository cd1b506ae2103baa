// SPDX-License-Identifier: GPL-3.0-or-later
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "app/platform/SettingsFileName.h"
#include "tests/support/WithoutPermissionOverride.h"

using namespace app::platform;

namespace {

struct NameCase {
  const char* Name;
  std::string Executable;
  std::string Expected;
};

// Rows print as their names in test listings.
void PrintTo(const NameCase& row, std::ostream* out) {
  *out << row.Name;
}

class SettingsFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SettingsFileNameTest, ReplacesTheExtensionOfTheFileNameOnly) {
  EXPECT_EQ(SettingsFileNameFor(GetParam().Executable), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsFileNameTest,
    ::testing::Values(NameCase{"NoExtensionGetsIniAppended", "/opt/karu/karu",
                               "/opt/karu/karu.ini"},
                      NameCase{"DotInFolderIsNoExtension", "/a.b/karu", "/a.b/karu.ini"},
                      NameCase{"ExtensionReplaced", "/x/scope.exe", "/x/scope.ini"},
                      NameCase{"OnlyTheLastExtensionGoes", "/x/a.b.c", "/x/a.b.ini"},
                      NameCase{"TrailingDotIsAnEmptyExtension", "/x/karu.", "/x/karu.ini"},
                      // The whole name of a dot file counts as its extension, as the rule reads.
                      NameCase{"DotFile", "/x/.hidden", "/x/.ini"},
                      NameCase{"BareName", "karu", "karu.ini"},
                      NameCase{"BareNameWithExtension", "scope.exe", "scope.ini"},
                      NameCase{"DotInEveryFolder", "/v1.2/b.d/karu", "/v1.2/b.d/karu.ini"},
                      // Multi-byte characters never hold a byte that reads as "." or "/".
                      NameCase{"MultiByteFolderWithDot", "/データ.d/カル", "/データ.d/カル.ini"},
                      NameCase{"MultiByteNameWithExtension", "/x/カル.exe", "/x/カル.ini"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Which settings file a run uses, from what the system says.
struct LocationCase {
  const char* Name;
  bool FolderWritable;
  std::optional<std::string> Given;
  std::string ConfigHome;
  std::string Home;
  std::string Expected;
};

void PrintTo(const LocationCase& row, std::ostream* out) {
  *out << row.Name;
}

class SettingsLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(SettingsLocationTest, ChoosesTheFileOfThisRun) {
  const LocationCase& row = GetParam();
  SettingsFileInputs inputs;
  inputs.ExecutablePath = "/opt/scope/karu";
  inputs.ExecutableFolderWritable = row.FolderWritable;
  inputs.Given = row.Given;
  inputs.WorkingFolder = "/home/ann/work";
  inputs.ConfigHome = row.ConfigHome;
  inputs.Home = row.Home;
  EXPECT_EQ(ChooseSettingsFile(inputs), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SettingsLocationTest,
    ::testing::Values(
        LocationCase{"BesideTheProgramWhileItsFolderIsWritable", true, std::nullopt,
                     "/home/ann/.cfg", "/home/ann", "/opt/scope/karu.ini"},
        LocationCase{"ConfigHomeWhenTheFolderIsNotWritable", false, std::nullopt, "/home/ann/.cfg",
                     "/home/ann", "/home/ann/.cfg/karu/karu.ini"},
        LocationCase{"DotConfigWhenConfigHomeIsUnset", false, std::nullopt, "", "/home/ann",
                     "/home/ann/.config/karu/karu.ini"},
        // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
        LocationCase{"DotConfigWhenConfigHomeIsRelative", false, std::nullopt, "cfg", "/home/ann",
                     "/home/ann/.config/karu/karu.ini"},
        LocationCase{"BesideAllTheSameWithoutAnyHome", false, std::nullopt, "", "",
                     "/opt/scope/karu.ini"},
        LocationCase{"GivenFileWinsOverAWritableFolder", true, "/data/bench.ini", "/home/ann/.cfg",
                     "/home/ann", "/data/bench.ini"},
        LocationCase{"GivenFileWinsOverTheConfigFolder", false, "/data/bench.ini", "/home/ann/.cfg",
                     "/home/ann", "/data/bench.ini"},
        LocationCase{"RelativeGivenFileIsTakenFromTheWorkingFolder", false, "../bench.ini", "",
                     "/home/ann", "/home/ann/bench.ini"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same choice with this process's environment and real folders.
class SettingsLocationOfThisRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karu-location-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::create_directories(folder / "bin");
    SaveVariable("XDG_CONFIG_HOME");
    SaveVariable("HOME");
    setenv("HOME", (folder / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    chmod((folder / "bin").c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  void SaveVariable(const std::string& name) {
    const char* value = getenv(name.c_str());
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::string Program() const { return (folder / "bin" / "karu").string(); }

  std::filesystem::path folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(SettingsLocationOfThisRunTest, WritableFolderBesideTheProgram) {
  EXPECT_EQ(SettingsFileForThisRun(Program(), std::nullopt),
            (folder / "bin" / "karu.ini").string());
}

TEST_F(SettingsLocationOfThisRunTest, UnwritableFolderSendsItToTheConfigFolder) {
  ASSERT_EQ(chmod((folder / "bin").c_str(), 0555), 0);
  const WithoutPermissionOverride asPlainUser;
  EXPECT_EQ(SettingsFileForThisRun(Program(), std::nullopt),
            (folder / "home" / ".config" / "karu" / "karu.ini").string());
  setenv("XDG_CONFIG_HOME", (folder / "cfg").c_str(), 1);
  EXPECT_EQ(SettingsFileForThisRun(Program(), std::nullopt),
            (folder / "cfg" / "karu" / "karu.ini").string());
}

TEST_F(SettingsLocationOfThisRunTest, GivenFileIsUsedAsItStands) {
  setenv("XDG_CONFIG_HOME", (folder / "cfg").c_str(), 1);
  EXPECT_EQ(SettingsFileForThisRun(Program(), (folder / "x.ini").string()),
            (folder / "x.ini").string());
}

TEST_F(SettingsLocationOfThisRunTest, FirstSaveMakesTheMissingFoldersPrivate) {
  const std::filesystem::path file = folder / "home" / ".config" / "karu" / "karu.ini";
  MakeFolderForSettingsFile(file.string());
  for (const auto& made : {folder / "home", folder / "home" / ".config", file.parent_path()}) {
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  struct stat before {};
  ASSERT_EQ(stat(folder.c_str(), &before), 0);
  MakeFolderForSettingsFile(file.string());  // folders that are there stay as they are
  struct stat after {};
  ASSERT_EQ(stat(folder.c_str(), &after), 0);
  EXPECT_EQ(before.st_mode, after.st_mode);
}

TEST_F(SettingsLocationOfThisRunTest, FolderThatCannotBeMadeIsAnErrorNamingTheFile) {
  std::ofstream(folder / "plain") << "a file";
  const std::string file = (folder / "plain" / "karu.ini").string();
  try {
    MakeFolderForSettingsFile(file);
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot make the folder " + (folder / "plain").string() +
                                             " for the settings file " + file +
                                             ": Not a directory");
  }
}

}  // namespace
