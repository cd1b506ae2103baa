// SPDX-License-Identifier: GPL-3.0-or-later
// What a request to end does once the loop has it, in process: the save of a close, with no box
// for a failure (nobody may be there to answer it), and the reason on standard error instead.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/TerminationSignals.h"
#include "tests/support/FormFixture.h"
#include "tests/support/WithoutPermissionOverride.h"

using namespace app;

namespace {

using SaveBeforeTheEndTest = FormTest;

TEST_F(SaveBeforeTheEndTest, SavesAsACloseDoesAndReportsSuccess) {
  TForm1& window = MakeForm();
  window.TB_TRGL->SetPosition(60);
  shown.clear();

  EXPECT_EQ(SaveBeforeTheEnd(), 0);
  EXPECT_NE(ReadSettings().find("Trig_Level=60\n"), std::string::npos) << ReadSettings();
  EXPECT_NE(ReadSettings().find("PortNo=ttyUSB0\n"), std::string::npos) << ReadSettings();
  EXPECT_TRUE(shown.empty());
}

TEST_F(SaveBeforeTheEndTest, FailedSaveGoesToStandardErrorWithNoBox) {
  WriteSettings("[Panel_Setting]\nTrig_Level=77\n");
  MakeForm();
  shown.clear();
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  int status = -1;
  ::testing::internal::CaptureStderr();
  {
    const WithoutPermissionOverride asPlainUser;
    status = SaveBeforeTheEnd();
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();
  chmod(folder.c_str(), 0755);

  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors.rfind("karu: ", 0), 0u) << errors;
  EXPECT_NE(errors.find(SettingsPath()), std::string::npos) << errors;
  EXPECT_NE(errors.find(": Permission denied.\n"), std::string::npos) << errors;
  EXPECT_TRUE(shown.empty());                                     // no box waits
  EXPECT_EQ(ReadSettings(), "[Panel_Setting]\nTrig_Level=77\n");  // the old file stands
}

TEST_F(SaveBeforeTheEndTest, NoWindowNothingToSave) {
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(SaveBeforeTheEnd(), 0);
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

}  // namespace
