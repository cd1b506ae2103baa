// SPDX-License-Identifier: GPL-3.0-or-later
// The window's creation: FormCreate's steps in their order, and what an exception among them does.

#include <QTest>
#include <stdexcept>

#include "tests/support/FormFixture.h"

using namespace app::platform;
using namespace app;
using namespace serial;

namespace {

// A port that no system has, so that the start-up open fails and shows its NG message.
constexpr char kSettingsWithMissingPort[] =
    "[CommPort]\nPortNo=ttyKARU9\nBaud=38400\n"
    "[Panel_Setting]\nTrig_Level=77\n";

/// What the window looked like while a message box was up during its creation.
struct SeenAtMessage {
  bool ready = true;
  bool visible = true;
  std::string title;
  std::string iniFileName;
  std::string portName;
  int trigLevel = -1;
  bool ticked = false;  ///< a timer tick had run
};

class StartupTest : public FormTest {
 protected:
  /// Records the window's state when the NG message comes up, then lets the message go on.
  void WatchMessages(SeenAtMessage& seen, bool waitForTick = false) {
    Platform().ShowMessage = [this, &seen, waitForTick](const QString& text) {
      shown.push_back("message:" + text.toStdString());
      TForm1& window = *Form1;
      seen.ready = window.Ready;
      seen.visible = window.isVisible();
      seen.title = window.windowTitle().toStdString();
      seen.iniFileName = window.IniFileName;
      seen.portName = window.ComboBox1->Text().toStdString();
      seen.trigLevel = window.TB_TRGL->Position();
      if (waitForTick) {
        // A modal box runs the event loop; the first tick hides "Res." in AUTO mode.
        seen.ticked = QTest::qWaitFor([&window] { return window.PB_RES->isHidden(); }, 5000);
        seen.ready = window.Ready;
      }
    };
  }
};

TEST_F(StartupTest, NgMessageComesAfterTitleNameAndSettingsAndBeforeReady) {
  WriteSettings(kSettingsWithMissingPort);
  SeenAtMessage seen;
  WatchMessages(seen);
  TForm1& window = MakeForm();

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "beep");
  EXPECT_NE(shown[1].find("ＮＧ"), std::string::npos) << shown[1];
  EXPECT_FALSE(seen.ready);
  EXPECT_FALSE(seen.visible);
  EXPECT_EQ(seen.title, " KARU Ver.0.25");
  EXPECT_EQ(seen.iniFileName, SettingsPath());
  EXPECT_EQ(seen.portName, "ttyKARU9");  // the settings were loaded before the port list and open
  EXPECT_EQ(seen.trigLevel, 77);

  EXPECT_TRUE(window.Ready);
  EXPECT_EQ(window.Instrument.Port().Handle,
            SerialPort::kInvalidHandle);  // runs on with the port closed
}

TEST_F(StartupTest, TimerTicksWhileTheNgMessageIsUpFindTheWindowNotReady) {
  SeenAtMessage seen;
  WatchMessages(seen, /*waitForTick=*/true);
  TForm1& window = MakeForm();

  EXPECT_TRUE(seen.ticked);  // the timer was armed when the window was built
  EXPECT_FALSE(seen.ready);
  EXPECT_TRUE(window.Ready);
}

TEST_F(StartupTest, ExceptionAtTheNgMessageSkipsTheRemainingStepsAndTheWindowStillOpens) {
  WriteSettings(kSettingsWithMissingPort);
  Platform().ShowMessage = [this](const QString&) {
    shown.push_back("message");
    throw std::runtime_error("The message box failed");
  };
  TForm1& window = MakeForm();

  EXPECT_EQ(shown, (std::vector<std::string>{"beep", "message", "error:The message box failed."}));
  EXPECT_FALSE(window.Ready);
  EXPECT_EQ(window.TB_TRGL->Position(), 77);  // the steps before it ran

  window.show();
  EXPECT_TRUE(window.isVisible());
  window.Timer1Timer(window.Timer1);
  EXPECT_FALSE(window.Ready);  // for the rest of the run
}

TEST_F(StartupTest, ExceptionInTheFirstStepsLeavesTheSettingsUnreadAndThePortUnopened) {
  WriteSettings(kSettingsWithMissingPort);
  Platform().ExecutablePath = []() -> std::string {
    throw std::runtime_error("No path to the program");
  };
  TForm1& window = MakeForm();

  EXPECT_EQ(shown, (std::vector<std::string>{"error:No path to the program."}));  // no NG box
  EXPECT_FALSE(window.Ready);
  EXPECT_EQ(window.windowTitle().toStdString(), " KARU Ver.0.25");  // the first step ran
  EXPECT_EQ(window.IniFileName, "");
  EXPECT_EQ(window.TB_TRGL->Position(), 5);  // as built: nothing was loaded
  EXPECT_EQ(window.ComboBox1->Text().toStdString(), "ttyUSB0");

  window.show();
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
