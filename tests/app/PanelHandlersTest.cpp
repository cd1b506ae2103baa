// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel's small handlers, driven the way the user drives them: Home, Res., the trigger
// mode, the SetUp toggle and the x5 magnifier.

#include <QTest>
#include <cstring>
#include <memory>
#include <ostream>

#include "scope/ScreenRenderer.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app::panel;
using namespace app;
using namespace scope;

namespace {

// Two frames are read back in one go, so this is also the offset of the second one: its byte 4
// sits at index 15.
constexpr int kFrameSize = 11;
constexpr std::uint8_t kResetBit = 0x08;  // in byte 4 of the control frame

// The picture tests share one pattern: hold known samples, call RefreshScreen, act on a control,
// then compare the window's picture with one drawn here by the same renderer functions.
class PanelHandlersTest : public FormTest {
 protected:
  /// The window as the user sees it, with its timer stopped: the test ticks it by hand.
  TForm1& StartWindow() {
    TForm1& window = MakeForm();
    // With the timer running, ticks could send frames or redraw between two checks; stopped, the
    // ticks are the ones a test calls itself.
    window.Timer1->stop();
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus checks depend on this wait. It is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    return window;
  }

  /// A falling ramp on channel 1 and a rising one on channel 2, so that every view of them differs.
  void HoldSamples(TForm1& window) {
    for (int i = 0; i < kSlotsPerChannel; ++i) {
      // Channel 1 falls from 60 to -59 and starts again every 120 slots; channel 2 climbs from -40
      // to 39 every 80.
      window.Instrument.Samples().Ch1.Samples[i] = 60 - (i % 120);
      window.Instrument.Samples().Ch2.Samples[i] = (i % 80) - 40;
    }
    window.Instrument.Samples().Ch1.LastIndex = 249;
    window.Instrument.Samples().Ch2.LastIndex = 249;
  }

  /// The screen as the renderer draws it for the held samples in the given view; with no view,
  /// the empty screen with its grid.
  std::unique_ptr<ScreenPicture> Expected(TForm1& window, const TraceView* view) {
    auto picture = std::make_unique<ScreenPicture>();
    // The colours come from the window itself, so the comparison holds whatever colours the form
    // was set up with.
    const ScreenColors colors{window.ColorScreen, window.ColorGrid, window.ColorCH1Pen,
                              window.ColorCH2Pen};
    RenderGrid(*picture, colors);
    if (view) {
      // The renderer gets a copy, so nothing it does to the store can change the samples the
      // window draws from next.
      SampleStore copy = window.Instrument.Samples();
      RenderTraces(*picture, copy, *view, colors);
    }
    return picture;
  }

  static bool Same(const ScreenPicture& a, const ScreenPicture& b) {
    // The comparison is exact over width x height pixels of 32 bits, so a single differing bit
    // makes two pictures unequal. It relies on Bits() pointing at one unbroken block of that size.
    return std::memcmp(a.Bits(), b.Bits(), sizeof(std::uint32_t) * kScreenWidth * kScreenHeight) ==
           0;
  }
};

struct HomeCase {
  const char* Name;
  // 1 picks the first channel's controls; any other value picks the second's.
  int channel;
  int positionBefore, gainBefore;
};

// Rows print as their names in test listings.
void PrintTo(const HomeCase& row, std::ostream* out) {
  *out << row.Name;
}

class HomeButtonTest : public PanelHandlersTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeButtonTest, CentresPositionAndSetsGainToX1WhateverBeforeAndGivesFocusToTheBezel) {
  TForm1& window = StartWindow();
  const HomeCase& row = GetParam();
  const bool one = row.channel == 1;
  TrackBar* position = one ? window.TB_OFS1 : window.TB_OFS2;
  TrackBar* gain = one ? window.TB_GAIN1 : window.TB_GAIN2;
  QPushButton* home = one ? window.PB_Z1 : window.PB_Z2;
  TrackBar* otherPosition = one ? window.TB_OFS2 : window.TB_OFS1;
  TrackBar* otherGain = one ? window.TB_GAIN2 : window.TB_GAIN1;
  position->SetPosition(row.positionBefore);
  gain->SetPosition(row.gainBefore);
  // 7 and 9 are neither home value, so a button that also moved the other channel's bars would
  // show up below.
  otherPosition->SetPosition(7);
  otherGain->SetPosition(9);

  // The second press starts from 100 and 150, which would expose a handler that toggles instead of
  // setting.
  for (int press = 1; press <= 2; ++press) {  // a second press changes nothing
    SCOPED_TRACE(press);
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(position->Position(), 100);
    EXPECT_EQ(gain->Position(), 150);
    EXPECT_EQ(QApplication::focusWidget(), window.PanelBezel);
  }
  EXPECT_EQ(otherPosition->Position(), 7);
  EXPECT_EQ(otherGain->Position(), 9);
}

// The rows start from both ends of the bars, from home itself and from a gain one step short of it
// (149 to 150).
INSTANTIATE_TEST_SUITE_P(Bars, HomeButtonTest,
                         ::testing::Values(HomeCase{"Ch1AtTheTop", 1, 0, 0},
                                           HomeCase{"Ch1AtTheBottom", 1, 200, 150},
                                           HomeCase{"Ch1AlreadyHome", 1, 100, 150},
                                           HomeCase{"Ch2AtTheTop", 2, 0, 0},
                                           HomeCase{"Ch2Between", 2, 37, 149}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PanelHandlersTest, ResClearsTheScreenAndTheNextControlFrameAloneCarriesTheReset) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  TForm1& window = StartWindow();
  window.ComboBox1->SetText(QString::fromStdString(device.PortName()));
  window.CB_Br1->SetText("38400");
  // Earlier messages are dropped so that the check sees those of OpenPort alone. shown.front() is
  // evaluated only when the check fails, that is, when the list has an entry.
  shown.clear();
  window.OpenPort(false);
  ASSERT_TRUE(shown.empty()) << shown.front();  // opened without the NG message

  window.CB_TRG_MD->SetItemIndex(2);  // "Res." is the SINGLE mode's button
  HoldSamples(window);
  window.RefreshScreen();
  // Traces must be on the screen first; otherwise the empty picture expected after the click would
  // prove nothing.
  ASSERT_FALSE(Same(window.Image1->Picture(), *Expected(window, nullptr)));

  QTest::mouseClick(window.PB_RES, Qt::LeftButton);
  EXPECT_TRUE(Same(window.Image1->Picture(), *Expected(window, nullptr)));
  // The click only marks the reset as pending; it goes out with the next frame, and the flag is
  // down again once the ticks are done.
  EXPECT_TRUE(window.Instrument.ResetPending());
  EXPECT_EQ(QApplication::focusWidget(), window.PanelBezel);

  window.Timer1Timer(window.Timer1);  // the first tick sends at once
  // The test's clock is moved by hand, so the second tick comes 100 later without any real
  // waiting.
  clock.now += 100;
  window.Timer1Timer(window.Timer1);
  const std::vector<std::uint8_t> sent = device.Receive(2 * kFrameSize);
  // This must stop the test on a short read, since the lines below index into both frames.
  ASSERT_EQ(sent.size(), 2u * kFrameSize);
  EXPECT_EQ(sent[0], 0xFF);
  EXPECT_EQ(sent[kFrameSize], 0xFF);
  EXPECT_EQ(sent[4] & kResetBit, kResetBit);
  EXPECT_EQ(sent[kFrameSize + 4] & kResetBit, 0);
  // Masks the reset bit out of the first frame's byte 4 and compares the other seven bits: 0x1C
  // would become 0x14, for example.
  EXPECT_EQ(sent[4] & ~kResetBit, sent[kFrameSize + 4]);  // nothing else differs
  EXPECT_FALSE(window.Instrument.ResetPending());
}

struct ModeCase {
  const char* Name;
  int before;
  Qt::Key key;
  const char* after;
  bool clears;
};

// Rows print as their names in test listings.
void PrintTo(const ModeCase& row, std::ostream* out) {
  *out << row.Name;
}

class TriggerModeChangeTest : public PanelHandlersTest,
                              public ::testing::WithParamInterface<ModeCase> {};

// The starting mode is set by the program, which clears nothing, so a cleared screen can only come
// from the key press.
TEST_P(TriggerModeChangeTest, ClearsTheScreenAtOnceOnlyWhenTheUserChoosesSingle) {
  TForm1& window = StartWindow();
  const ModeCase& row = GetParam();
  window.CB_TRG_MD->SetItemIndex(row.before);
  HoldSamples(window);
  window.RefreshScreen();
  // A copy is needed because the window's own picture may be redrawn by the key press.
  const auto traced = std::make_unique<ScreenPicture>(window.Image1->Picture());

  window.CB_TRG_MD->setFocus();
  QTest::keyClick(window.CB_TRG_MD, row.key);
  // Makes sure the key reached the intended mode before the screen is judged.
  ASSERT_EQ(window.CB_TRG_MD->Text().toStdString(), row.after);

  const bool cleared = Same(window.Image1->Picture(), *Expected(window, nullptr));
  EXPECT_EQ(cleared, row.clears);
  // Not being empty is not enough here: the traces must be exactly as they were.
  if (!row.clears) {
    EXPECT_TRUE(Same(window.Image1->Picture(), *traced));
  }
  // Unlike the Home, Res. and SetUp buttons, the list keeps the focus, so the user can go on with
  // the keys.
  EXPECT_EQ(QApplication::focusWidget(), window.CB_TRG_MD);
}

// SINGLE is reached both step by step and by a jump with End, and both clear; leaving SINGLE does
// not.
INSTANTIATE_TEST_SUITE_P(
    Keys, TriggerModeChangeTest,
    ::testing::Values(ModeCase{"AutoToNorm", 0, Qt::Key_Down, "NORM", false},
                      ModeCase{"NormToSingle", 1, Qt::Key_Down, "SINGLE", true},
                      ModeCase{"AutoToSingle", 0, Qt::Key_End, "SINGLE", true},
                      ModeCase{"SingleToNorm", 2, Qt::Key_Up, "NORM", false},
                      ModeCase{"SingleToAuto", 2, Qt::Key_Home, "AUTO", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PanelHandlersTest, SingleChosenByTheProgramLeavesTheScreen) {
  TForm1& window = StartWindow();
  HoldSamples(window);
  window.RefreshScreen();
  const auto traced = std::make_unique<ScreenPicture>(window.Image1->Picture());

  // The same choice made with a key clears the screen; SetItemIndex does not run the user's
  // handler.
  window.CB_TRG_MD->SetItemIndex(2);
  EXPECT_TRUE(Same(window.Image1->Picture(), *traced));
}

TEST_F(PanelHandlersTest, SetUpButtonOpensAndClosesTheSetupPanel) {
  TForm1& window = StartWindow();
  ASSERT_TRUE(window.Panel1->isHidden());

  QTest::mouseClick(window.PB_SETTING, Qt::LeftButton);
  // isVisible() also needs every parent to be shown, while isHidden() looks at the panel's own
  // state.
  EXPECT_TRUE(window.Panel1->isVisible());
  EXPECT_EQ(window.PB_SETTING->text(), "Close SetUp");
  EXPECT_EQ(QApplication::focusWidget(), window.PanelBezel);

  // Changes the page while the panel is open, so that the last check can tell whether closing and
  // reopening keeps it.
  window.PageControl1->setCurrentWidget(window.TabSheet2);
  QTest::mouseClick(window.PB_SETTING, Qt::LeftButton);
  EXPECT_TRUE(window.Panel1->isHidden());
  EXPECT_EQ(window.PB_SETTING->text(), "Open SetUp");
  EXPECT_EQ(QApplication::focusWidget(), window.PanelBezel);

  QTest::mouseClick(window.PB_SETTING, Qt::LeftButton);
  EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet2);  // the page stays in front
}

TEST_F(PanelHandlersTest, MagnifierRedrawsAtOnceWithTheSamplesHeld) {
  TForm1& window = StartWindow();
  // Both traces are drawn, matching the two leading true values in the views below.
  window.CB_VMODE->SetItemIndex(2);  // "BOTH"
  HoldSamples(window);
  window.TB_HX5->SetPosition(40);
  window.RefreshScreen();
  // The bar already stands at 40, yet the view has 0: without the magnifier its position must not
  // affect the picture.
  const TraceView plain{true, true, false, 0};
  ASSERT_TRUE(Same(window.Image1->Picture(), *Expected(window, &plain)));

  QTest::mouseClick(window.CB_HX5, Qt::LeftButton, {}, QPoint(6, 8));
  ASSERT_TRUE(window.CB_HX5->Checked());
  const TraceView at40{true, true, true, 40};
  EXPECT_TRUE(Same(window.Image1->Picture(), *Expected(window, &at40)));
  // Proves the two views really differ for these samples, so the match above cannot come from an
  // unmagnified screen.
  EXPECT_FALSE(Same(*Expected(window, &at40), *Expected(window, &plain)));
  EXPECT_EQ(QApplication::focusWidget(), window.CB_HX5);

  QTest::keyClick(window.TB_HX5, Qt::Key_PageDown);  // towards the maximum
  // One page step moves the bar by 2, from 40 to 42, and as a user's change it redraws at once.
  ASSERT_EQ(window.TB_HX5->Position(), 42);
  const TraceView at42{true, true, true, 42};
  EXPECT_TRUE(Same(window.Image1->Picture(), *Expected(window, &at42)));

  window.TB_HX5->SetPosition(100);  // set by the program: no change event, no redraw
  EXPECT_TRUE(Same(window.Image1->Picture(), *Expected(window, &at42)));

  // The bar is at 100 by now, but switching the magnifier off must bring back the plain picture
  // all the same.
  QTest::keyClick(window.CB_HX5, Qt::Key_Space);
  ASSERT_FALSE(window.CB_HX5->Checked());
  EXPECT_TRUE(Same(window.Image1->Picture(), *Expected(window, &plain)));
}

}  // namespace
