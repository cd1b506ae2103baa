// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/platform/ExceptionDisplay.h"
#include "app/platform/PlatformHooks.h"

using namespace app::platform;

namespace {

struct TextCase {
  const char* Name;
  const char* Message;  ///< UTF-8
  const char* Shown;
};

// Rows print as their names in test listings.
void PrintTo(const TextCase& row, std::ostream* out) {
  *out << row.Name;
}

class ExceptionTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExceptionTextTest, AppendsAFullStopOnlyAfterCharactersAboveIt) {
  EXPECT_EQ(ExceptionText(QString::fromUtf8(GetParam().Message)).toStdString(), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionTextTest,
    ::testing::Values(TextCase{"EmptyStaysEmpty", "", ""}, TextCase{"Letter", "abc", "abc."},
                      TextCase{"FullStop", "abc.", "abc."}, TextCase{"Bang", "abc!", "abc!"},
                      TextCase{"Parenthesis", "abc)", "abc)"}, TextCase{"Blank", "abc ", "abc "},
                      TextCase{"Hyphen", "abc-", "abc-"}, TextCase{"Slash", "abc/", "abc/."},
                      TextCase{"Digit", "error 5", "error 5."},
                      TextCase{"Sentence", "Cannot write x", "Cannot write x."},
                      // Compared by bytes: every byte of a multi-byte character lies above ".".
                      TextCase{"MultiByteEnd", "書けません", "書けません."},
                      TextCase{"FullWidthBang", "禁止！", "禁止！."}),
    [](const auto& info) { return std::string(info.param.Name); });

class ExceptionDisplayTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetPlatformHooks(); }
};

TEST_F(ExceptionDisplayTest, GuardShowsTheMessageAndReportsTheFailure) {
  std::vector<std::string> shown;
  Platform().ShowError = [&shown](const QString& text) { shown.push_back(text.toStdString()); };

  bool ranOn = false;
  EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("Cannot write /x/karu.ini"); }));
  EXPECT_TRUE(RunGuarded([&ranOn] { ranOn = true; }));

  EXPECT_TRUE(ranOn);
  EXPECT_EQ(shown, std::vector<std::string>{"Cannot write /x/karu.ini."});
}

struct TitleCase {
  const char* Name;
  const char* Executable;
  const char* Title;
};

// Rows print as their names in test listings.
void PrintTo(const TitleCase& row, std::ostream* out) {
  *out << row.Name;
}

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {
 protected:
  void TearDown() override { ResetPlatformHooks(); }
};

TEST_P(ApplicationTitleTest, IsTheFileNameUpToItsFirstDotCapitalised) {
  const std::string executable = GetParam().Executable;
  Platform().ExecutablePath = [executable] { return executable; };
  EXPECT_EQ(ApplicationTitle().toStdString(), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Executables, ApplicationTitleTest,
                         ::testing::Values(TitleCase{"Plain", "/opt/karu/karu", "Karu"},
                                           TitleCase{"UpperCase", "/x/KARU", "Karu"},
                                           TitleCase{"Extension", "/x/scope.exe", "Scope"},
                                           TitleCase{"FirstDotEndsIt", "/x/karu.bin.old", "Karu"},
                                           TitleCase{"DotInFolder", "/a.b/mixedCase", "Mixedcase"},
                                           TitleCase{"OneLetter", "/x/k", "K"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
