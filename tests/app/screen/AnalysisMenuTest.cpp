// SPDX-License-Identifier: GPL-3.0-or-later
// The screen menu's "Analysis" submenu, driven through the real window offscreen: its ticks set
// the instrument's analysis options, at most one "Average N" is on, the remote control's options
// show in the ticks, and the settings file holds only the keys a user changed.

#include <QAction>
#include <QMenu>
#include <QTest>

#include "app/screen/ScreenMenu.h"
#include "tests/app/screen/AnalysisSubmenuFixture.h"

using namespace app;
using analysis::AnalysisOptions;

namespace {

class AnalysisMenuTest : public AnalysisSubmenuTest {
 protected:
  TForm1& ShownForm() {
    TForm1& window = MakeForm();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    shown.clear();
    return window;
  }
};

TEST_F(AnalysisMenuTest, TheSubmenuFollowsCursorsOnCh2AndItsTicksSetTheOptions) {
  ShownForm();
  const QList<QAction*> items = form->ScreenMenu->Popup().actions();
  const auto at = std::find_if(items.begin(), items.end(), [](QAction* a) {
    return a->text() == QStringLiteral("Cursors on CH2");
  });
  ASSERT_NE(at, items.end());
  ASSERT_LT(at + 2, items.end());
  EXPECT_TRUE((*(at + 1))->isSeparator());
  EXPECT_EQ((*(at + 2))->menu(), &Analysis().Submenu());

  QStringList texts;
  for (QAction* action : Analysis().Submenu().actions()) texts << action->text();
  for (const QString& mine :
       {QStringLiteral("Average 4"), QStringLiteral("Average 16"), QStringLiteral("Average 64"),
        QStringLiteral("Statistics"), QStringLiteral("More Measurements")}) {
    EXPECT_TRUE(texts.contains(mine)) << mine.toStdString();
  }
  EXPECT_TRUE(Ticked().isEmpty());
  EXPECT_EQ(Options(), AnalysisOptions{});

  Item(QStringLiteral("Average 16"))->trigger();
  EXPECT_TRUE(Options().Averaging);
  EXPECT_EQ(Options().AverageCount, 16);
  Item(QStringLiteral("Average 4"))->trigger();  // one of them at most
  EXPECT_EQ(Ticked(), QStringList{QStringLiteral("Average 4")});
  EXPECT_EQ(Options().AverageCount, 4);
  Item(QStringLiteral("Average 4"))->trigger();
  EXPECT_FALSE(Options().Averaging);
  EXPECT_TRUE(Ticked().isEmpty());

  Item(QStringLiteral("Statistics"))->trigger();
  Item(QStringLiteral("More Measurements"))->trigger();
  EXPECT_TRUE(Options().Statistics);
  EXPECT_TRUE(Options().MoreMeasurements);
}

TEST_F(AnalysisMenuTest, OptionsSetAsTheRemoteControlSetsThemShowInTheTicks) {
  ShownForm();
  AnalysisOptions options;
  options.Averaging = true;
  options.AverageCount = 64;
  options.Statistics = true;
  Analysis().SetOptions(options);
  EXPECT_EQ(Ticked(), (QStringList{QStringLiteral("Average 64"), QStringLiteral("Statistics")}));
  EXPECT_EQ(Options(), options);
  // A count the menu does not offer: averaging on, no "Average N" ticked.
  options.AverageCount = 20;
  Analysis().SetOptions(options);
  EXPECT_EQ(Ticked(), QStringList{QStringLiteral("Statistics")});
  EXPECT_EQ(form->ScreenMenu->Settings().Analysis.AverageCount, 20);
}

TEST_F(AnalysisMenuTest, TheSettingsFileHoldsOnlyTheKeysAUserChanged) {
  ShownForm();
  form->close();
  EXPECT_EQ(ReadSettings().find("Analysis"), std::string::npos) << ReadSettings();
  form.reset();

  ShownForm();
  Item(QStringLiteral("Average 64"))->trigger();
  Item(QStringLiteral("More Measurements"))->trigger();
  form->close();
  const std::string saved = ReadSettings();
  EXPECT_NE(
      saved.find("AnalysisAveraging=1\nAnalysisAverageCount=64\nAnalysisMoreMeasurements=1\n"),
      std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("AnalysisStatistics"), std::string::npos) << saved;
  form.reset();

  ShownForm();
  EXPECT_EQ(Ticked(),
            (QStringList{QStringLiteral("Average 64"), QStringLiteral("More Measurements")}));
  EXPECT_TRUE(Options().Averaging);
  EXPECT_EQ(Options().AverageCount, 64);
  Item(QStringLiteral("Average 64"))->trigger();  // off: written as such, the key being there
  form->close();
  EXPECT_NE(ReadSettings().find("AnalysisAveraging=0\n"), std::string::npos);
}

}  // namespace
