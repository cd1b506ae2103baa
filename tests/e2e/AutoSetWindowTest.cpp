// SPDX-License-Identifier: GPL-3.0-or-later
// "Auto Set" from the screen menu of the real main window against karu-sim in a child process:
// every step goes out through the panel's controls in the control frames, the panel it leaves
// shows the signals whole, and flat lines end with "no signal" on the screen.

#include <QAction>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/AnalysisMenu.h"
#include "app/screen/ScreenMenu.h"
#include "record/RecordedPanel.h"
#include "scope/BitmapFont.h"
#include "scope/ScreenPicture.h"
#include "tests/e2e/ControlLogFile.h"
#include "tests/e2e/SimulatorWindowFixture.h"
#include "wire/TriggerModes.h"

using namespace app;

namespace {

class AutoSetWindow : public SimulatorWindowTest {
 protected:
  /// karu-sim with `options`, and the window on its port far off: 20mV, 1 S, NORM on CH2.
  void StartWithSimulator(std::vector<std::string> options) {
    ASSERT_NO_FATAL_FAILURE(StartWindowOnSimulator(options));
    form->CB_RNG1->Pick(0);
    form->CB_RNG2->Pick(0);
    form->CB_TMDIV->Pick(10);
    form->CB_TRG_MD->Pick(wire::kTriggerModeNormal);
    form->CB_TRG_CH->Pick(1);
    // The window's queued start-up steps (the menu's wiring) run with the first events.
    QTest::qWait(kEventSliceMs);
  }

  /// Chooses "Auto Set" in the screen menu's "Analysis" submenu and waits for its end.
  bool ChooseAutoSet() {
    QAction* item = nullptr;
    for (QAction* action : form->ScreenMenu->Analysis().Submenu().actions()) {
      if (action->text() == QStringLiteral("Auto Set")) item = action;
    }
    if (!item) return false;
    item->trigger();
    if (!form->AutoSet.Run().Running()) return false;
    return RunUntil([&] { return !form->AutoSet.Run().Running(); });
  }
};

// The device's defaults: a 1 kHz sine of 1 V on CH1, a 250 Hz square of 0.5 V on CH2.
TEST_F(AutoSetWindow, TheMenusItemSetsThePanelThroughItsControlsAndTheDeviceFollows) {
  StartWithSimulator({});
  ASSERT_TRUE(ChooseAutoSet());
  EXPECT_EQ(form->AutoSet.Run().LastOutcome(), analysis::AutoSetOutcome::Done);
  EXPECT_FALSE(form->AutoSet.Run().ShowsNoSignal());

  // The controls show it, and so does the panel's value the control frames carry.
  EXPECT_TRUE(form->CB_RNG1->ItemIndex() == 4 || form->CB_RNG1->ItemIndex() == 5);
  EXPECT_EQ(form->CB_RNG2->ItemIndex(), 3);
  EXPECT_EQ(form->CB_TMDIV->ItemIndex(), 0);
  EXPECT_EQ(form->CB_TRG_CH->ItemIndex(), 0);
  EXPECT_EQ(form->CB_TRG_MD->ItemIndex(), wire::kTriggerModeAuto);
  EXPECT_EQ(form->TB_OFS1->Position(), form->TB_OFS1->Max() / 2);
  EXPECT_EQ(form->TB_GAIN2->Position(), form->TB_GAIN2->Max());
  const scope::ScopePanel& panel = form->Instrument.Panel();
  EXPECT_EQ(panel.Ch[0].RangeIndex, form->CB_RNG1->ItemIndex());
  EXPECT_EQ(panel.Ch[1].GainCode, 0);

  // The device got the first step (both channels at 5V, 500 uS) and then the final panel.
  const std::uint64_t sent = form->Instrument.ControlFramesSent();
  std::vector<LoggedFrame> log;
  ASSERT_TRUE(RunUntil([&] {
    log = ReadControlLog(LogPath());
    return log.size() >= sent + 1;
  }));
  bool coarsest = false;
  for (const LoggedFrame& frame : log) {
    const scope::ScopePanel step = record::PanelOfControlFrame(frame.Bytes);
    coarsest = coarsest || (step.Ch[0].RangeIndex == 7 && step.Ch[1].RangeIndex == 7 &&
                            step.TimeBaseIndex == 0);
  }
  EXPECT_TRUE(coarsest) << "no control frame carried the first step";
  const scope::ScopePanel last = record::PanelOfControlFrame(log.back().Bytes);
  EXPECT_EQ(last.Ch[1].RangeIndex, 3);
  EXPECT_EQ(last.TimeBaseIndex, 0);
  EXPECT_EQ(last.TrigModeIndex, wire::kTriggerModeAuto);
}

TEST_F(AutoSetWindow, FlatLinesEndWithNoSignalOnTheScreen) {
  StartWithSimulator({"--ch1", "dc", "--ch1-amp", "0", "--ch2", "dc", "--ch2-amp", "0.2"});
  ASSERT_TRUE(ChooseAutoSet());
  EXPECT_EQ(form->AutoSet.Run().LastOutcome(), analysis::AutoSetOutcome::NoSignal);
  EXPECT_TRUE(form->AutoSet.Run().ShowsNoSignal());
  // The message's glyphs, where a picture of the text alone lights them, are in the grid's
  // colour on the screen, over whatever lies beneath.
  auto glyphs = std::make_unique<scope::ScreenPicture>();
  constexpr std::uint32_t kBlank = 0, kLit = 0x00FFFFFF;
  glyphs->SetBrushColor(kBlank);
  glyphs->FillRect(0, 0, scope::kScreenWidth, scope::kScreenHeight);
  const int left = (scope::kScreenWidth - scope::TextWidth(screen::kNoSignalText.size())) / 2;
  const int top = (scope::kScreenHeight - scope::kCellHeight) / 2;
  scope::DrawText(*glyphs, left, top, screen::kNoSignalText, kLit);
  const auto glyphsShown = [&] {
    const scope::ScreenPicture& picture = form->Image1->Picture();
    int lit = 0, shown = 0;
    for (int y = 0; y < scope::kScreenHeight; ++y) {
      for (int x = 0; x < scope::kScreenWidth; ++x) {
        if (glyphs->ColorAt(x, y) != kLit) continue;
        ++lit;
        shown += picture.ColorAt(x, y) == form->ColorGrid ? 1 : 0;
      }
    }
    return lit > 0 && shown == lit;
  };
  ASSERT_TRUE(RunUntil([&] { return form->AutoSet.MessageOnScreen(); }));
  EXPECT_TRUE(glyphsShown());
  // It goes after a few seconds, and the screen is drawn without it.
  ASSERT_TRUE(RunUntil([&] { return !form->AutoSet.MessageOnScreen(); }));
  EXPECT_FALSE(glyphsShown());
}

}  // namespace
