// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FormFixture.h"

using namespace app;

using SmokeTest = FormTest;

TEST_F(SmokeTest, WindowStartsReadyWithItsTitle) {
  TForm1& window = MakeForm();
  // An exception during creation leaves this false, so it also proves the steps ran through.
  EXPECT_TRUE(window.Ready);
  // The leading space counts.
  EXPECT_EQ(window.windowTitle(), QStringLiteral(" KARU Ver.0.25"));
  EXPECT_EQ(window.IniFileName, SettingsPath());
}
