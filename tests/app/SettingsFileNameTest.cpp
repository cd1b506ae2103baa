#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/SettingsFileName.h"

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

}  // namespace
