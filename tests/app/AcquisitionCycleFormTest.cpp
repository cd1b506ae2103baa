// SPDX-License-Identifier: GPL-3.0-or-later
// The acquisition cycle on the real window: ticks driven by hand on a fake clock, the device played
// on the master side of a pseudo-terminal that the window has opened as its port.

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/screen/ScreenMenu.h"
#include "tests/support/FormFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app::panel;
using namespace scope;

namespace {

constexpr std::size_t kFrameBytes = 11;
constexpr std::uint32_t kUpTimeMs = 3'000'000'000u;  ///< tick count at the first tick: 34 days up

/// The frame the default panel sends: ranges 500mV, DC, 2 mS, CH1, rise, AUTO, level 125,
/// positions 100 of 200, gains 150 of 150.
const std::vector<std::uint8_t> kDefaultFrame = {0xFF, 0xA4, 0x80, 0x82, 0x80, 125,
                                                 100,  100,  0,    0,    0x00};

constexpr QPoint kBackgroundPixel{200, 10};
constexpr std::uint32_t kMarker = 0x00ABCDEF;  ///< painted over the screen to see a redraw

class AcquisitionCycleFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(device.Ready());
    clock.now = kUpTimeMs;
    WriteSettings("[CommPort]\nPortNo=" + device.PortName() + "\n");
    MakeForm();
    form->Timer1->stop();  // only the ticks the test drives
    ASSERT_EQ(form->Instrument.Port().Opened, 1);
  }

  /// Advances the clock by ms and runs one tick.
  void Tick(std::uint32_t ms = 20) {
    clock.now += ms;
    form->Timer1Timer(nullptr);
  }

  /// Runs the first tick and takes its control frame off the line.
  void FirstTick() {
    form->Timer1Timer(nullptr);
    ASSERT_EQ(device.Receive(kFrameBytes).size(), kFrameBytes);
  }

  /// The device sends bytes; returns once they wait at the window's port (bounded).
  void DeviceSends(const std::vector<std::uint8_t>& bytes) {
    device.Send(bytes);
    ASSERT_TRUE(AwaitWaitingAtPort(form->Instrument.Port().Handle, bytes.size()));
  }

  std::uint32_t PixelAt(QPoint point) const {
    return form->Image1->Picture().ColorAt(point.x(), point.y());
  }

  void PaintMarkerOverScreen() {
    ScreenPicture& picture = form->Image1->Picture();
    picture.SetBrushColor(kMarker);
    picture.FillRect(0, 0, kScreenWidth, kScreenHeight);
  }

  /// Ten samples of channel 1 at +50 (row 75), drawn on the screen.
  void ShowTrace() {
    for (int slot = 0; slot < 10; ++slot) form->Instrument.Samples().Ch1.Samples[slot] = 50;
    form->Instrument.Samples().Ch1.LastIndex = 10;
    form->Instrument.Samples().Ch2.LastIndex = 10;
    form->RefreshScreen();
    ASSERT_EQ(PixelAt(kTracePixel), form->ColorCH1Pen);
  }
  static constexpr QPoint kTracePixel{5, 75};

  PseudoTerminal device;
};

TEST_F(AcquisitionCycleFormTest, FirstTickSendsOneFrameAndCountsNoTime) {
  form->Timer1Timer(nullptr);

  EXPECT_EQ(device.Receive(kFrameBytes), kDefaultFrame);
  EXPECT_EQ(form->Instrument.Countdowns().NoSignalMs, 0);
  EXPECT_EQ(form->Instrument.Countdowns().SendCountdownMs, 100);
  EXPECT_EQ(form->Instrument.Countdowns().TrigLampMs, 0);
  EXPECT_EQ(form->Instrument.Countdowns().LastTick, kUpTimeMs);
  EXPECT_TRUE(device.NothingReceived());
}

TEST_F(AcquisitionCycleFormTest, ControlFrameGoesOutAtEveryFifthTwentyMillisecondTick) {
  FirstTick();
  for (int tick = 1; tick <= 4; ++tick) {
    Tick();
    EXPECT_EQ(form->Instrument.Countdowns().SendCountdownMs, 100 - 20 * tick);
    EXPECT_TRUE(device.NothingReceived()) << "tick " << tick;
  }
  Tick();
  EXPECT_EQ(form->Instrument.Countdowns().SendCountdownMs, 100);
  EXPECT_EQ(device.Receive(kFrameBytes), kDefaultFrame);
}

TEST_F(AcquisitionCycleFormTest, LateTickRunsNoSignalOutAndClearsInTheSameTick) {
  FirstTick();
  ShowTrace();
  form->Instrument.Countdowns().NoSignalMs = 20;

  Tick(30);
  EXPECT_EQ(form->Instrument.Countdowns().NoSignalMs, 0);
  EXPECT_EQ(form->Instrument.Samples().Ch1.LastIndex, 0);
  EXPECT_EQ(form->Instrument.Samples().Ch2.LastIndex, 0);
  EXPECT_EQ(PixelAt(kTracePixel), form->ColorScreen);
}

TEST_F(AcquisitionCycleFormTest, CountdownsRunOnMeasuredTimeAcrossTheCounterWrap) {
  FirstTick();
  form->Instrument.Countdowns().LastTick = 0xFFFFFFF6u;
  clock.now = 0x0000000Au;  // 20 ms later, past the wrap
  form->Instrument.Countdowns().NoSignalMs = 300;
  form->Timer1Timer(nullptr);
  EXPECT_EQ(form->Instrument.Countdowns().NoSignalMs, 280);
  EXPECT_EQ(form->Instrument.Countdowns().SendCountdownMs, 80);
}

TEST_F(AcquisitionCycleFormTest, TrgLampLightsAtTheTickAfterAFrameStartAndGoesOutAfter50ms) {
  FirstTick();
  DeviceSends({0xFF});
  Tick();
  EXPECT_EQ(form->Instrument.Countdowns().TrigLampMs, 50);
  EXPECT_FALSE(form->RB_TRGD->isChecked());
  EXPECT_EQ(form->Instrument.Countdowns().NoSignalMs,
            0);  // a frame start alone is no sign of a signal

  Tick();
  EXPECT_TRUE(form->RB_TRGD->isChecked());
  Tick();
  EXPECT_TRUE(form->RB_TRGD->isChecked());
  Tick();  // 60 ms counted
  EXPECT_FALSE(form->RB_TRGD->isChecked());
}

TEST_F(AcquisitionCycleFormTest, ReceivedFrameIsStoredAndDrawn) {
  FirstTick();
  // 100 sample pairs: channel 1 at +50, channel 2 at -30, then the frame end.
  std::vector<std::uint8_t> frame = {0xFF};
  for (int pair = 0; pair < 100; ++pair) {
    frame.push_back(178);
    frame.push_back(98);
  }
  frame.push_back(0x00);
  form->CB_VMODE->SetItemIndex(2);  // BOTH
  DeviceSends(frame);

  Tick();
  EXPECT_EQ(form->Instrument.Samples().Ch1.Samples[0], 50);
  EXPECT_EQ(form->Instrument.Samples().Ch1.Samples[99], 50);
  EXPECT_EQ(form->Instrument.Samples().Ch2.Samples[99], -30);
  EXPECT_EQ(form->Instrument.Samples().Ch1.Samples[100], -128);  // the frame end lands as a sample
  EXPECT_EQ(form->Instrument.Samples().Ch1.LastIndex, 100);
  EXPECT_EQ(form->Instrument.Samples().Ch2.LastIndex, 99);
  EXPECT_EQ(form->Instrument.Countdowns().NoSignalMs, 300);
  EXPECT_EQ(form->Instrument.Receive().RxIndex, 201);

  EXPECT_EQ(PixelAt({100, 125 - 50}), form->ColorCH1Pen);
  EXPECT_EQ(PixelAt({100, 125 + 30}), form->ColorCH2Pen);
  EXPECT_EQ(PixelAt({200, 125 - 50}), form->ColorScreen);  // beyond the last sample
}

struct HoldCase {
  const char* name;
  int trigMode;
  bool hold;
  bool cleared;
};

void PrintTo(const HoldCase& row, std::ostream* out) {
  *out << row.name;
}

const HoldCase kHoldCases[] = {
    {"AutoClears", 0, false, true},          {"NormClears", 1, false, true},
    {"SingleKeeps", 2, false, false},        {"HoldKeeps", 0, true, false},
    {"SingleWithHoldKeeps", 2, true, false},
};

class NoSignalClearTest : public AcquisitionCycleFormTest,
                          public ::testing::WithParamInterface<HoldCase> {};

TEST_P(NoSignalClearTest, ScreenIsClearedForLackOfSignalOnlyInAutoAndNormWithoutHold) {
  const HoldCase& row = GetParam();
  FirstTick();
  form->CB_TRG_MD->SetItemIndex(row.trigMode);
  form->CB_HOLD->SetChecked(row.hold);
  ShowTrace();

  for (int tick = 0; tick < 20; ++tick) Tick();
  EXPECT_EQ(form->Instrument.Samples().Ch1.LastIndex, row.cleared ? 0 : 10);
  EXPECT_EQ(PixelAt(kTracePixel), row.cleared ? form->ColorScreen : form->ColorCH1Pen);
}

INSTANTIATE_TEST_SUITE_P(Modes, NoSignalClearTest, ::testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefreshCase {
  const char* name;
  int timeBase;
  bool refreshed;
};

void PrintTo(const RefreshCase& row, std::ostream* out) {
  *out << row.name;
}

const RefreshCase kRefreshCases[] = {
    {"FiftyMillisecondsWaitsForTheFrameEnd", 6, false},
    {"HundredMillisecondsRedrawsEveryTick", 7, true},
    {"OneSecondRedrawsEveryTick", 10, true},
    {"NoSelectionRedrawsEveryTick", -1, true},
};

class EveryTickRefreshTest : public AcquisitionCycleFormTest,
                             public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(EveryTickRefreshTest, SlowTimeBasesRedrawTheScreenAtEveryTick) {
  const RefreshCase& row = GetParam();
  FirstTick();
  form->CB_TMDIV->SetItemIndex(row.timeBase);
  form->Instrument.Countdowns().NoSignalMs = 300;  // a signal is present: no clear
  PaintMarkerOverScreen();

  Tick();
  EXPECT_EQ(PixelAt(kBackgroundPixel), row.refreshed ? form->ColorScreen : kMarker);
}

INSTANTIATE_TEST_SUITE_P(TimeBases, EveryTickRefreshTest, ::testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcquisitionCycleFormTest, AtASlowTimeBaseATickWithNothingNewLeavesThePictureAsItIs) {
  FirstTick();
  form->CB_TMDIV->SetItemIndex(10);  // "  1  S": a sample every other tick
  const auto tick = [&] {
    form->Instrument.Countdowns().NoSignalMs = 300;  // a signal is present: no clear
    const std::uint64_t before = form->Image1->Drawings();
    Tick();
    return form->Image1->Drawings() != before;
  };
  EXPECT_TRUE(tick()) << "the time base changed";
  EXPECT_FALSE(tick()) << "nothing came, nothing changed";
  DeviceSends({0xFF, 0x90});
  EXPECT_TRUE(tick()) << "a sample came";
  EXPECT_FALSE(tick());
  form->CB_VMODE->SetItemIndex((form->CB_VMODE->ItemIndex() + 1) % 3);
  EXPECT_TRUE(tick()) << "V-Mode changed";
  EXPECT_FALSE(tick());
  form->ColorScreen ^= 0x00000010;
  EXPECT_TRUE(tick()) << "the screen's colour changed";
  EXPECT_FALSE(tick());
  form->CB_PILE->SetChecked(true);
  EXPECT_TRUE(tick()) << "Pile ticked";
  EXPECT_FALSE(tick());
}

TEST_F(AcquisitionCycleFormTest, AFrameGrowingUnderEverythingTickedIsRedrawnOnlyWhereItGrew) {
  // "  1  S" with the readouts, measurements and cursors: each tick that adds samples to the
  // frame redraws only the columns of its new lines, and the picture after a run of such ticks
  // is the one a whole redraw gives.
  FirstTick();
  form->CB_TMDIV->SetItemIndex(10);
  form->ScreenMenu->SetReadouts(true);
  form->ScreenMenu->SetMeasurements(true);
  form->ScreenMenu->SetCursors(true);
  const scope::ScreenPicture& picture = std::as_const(*form->Image1).Picture();
  DeviceSends({0xFF});
  int narrow = 0;
  for (int tick = 0; tick < 24; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 2 * (1 + tick % 4); ++i) {
      bytes.push_back(static_cast<std::uint8_t>(0x80 + ((tick * 13 + i * 29) % 180) - 90));
    }
    DeviceSends(bytes);
    // What was shown is the picture as it stands: the tick's drawing is all that is new.
    const_cast<scope::ScreenPicture&>(picture).MarkShown();
    form->Instrument.Countdowns().NoSignalMs = 300;
    Tick();
    const scope::PictureArea drawn = picture.Dirty();
    narrow += !drawn.Empty() && drawn.Right - drawn.Left < kScreenWidth / 8 ? 1 : 0;
    if (tick % 6 != 5) continue;
    const std::vector<std::uint32_t> ticked(picture.Bits(),
                                            picture.Bits() + kScreenWidth * kScreenHeight);
    // A whole redraw: the grid's colours change and come back, so every part is drawn afresh.
    const std::uint32_t screen = form->ColorScreen;
    form->ColorScreen ^= 0x00000010;
    form->RefreshScreen();
    form->ColorScreen = screen;
    form->RefreshScreen();
    ASSERT_EQ(ticked, std::vector<std::uint32_t>(picture.Bits(),
                                                 picture.Bits() + kScreenWidth * kScreenHeight));
  }
  EXPECT_GE(narrow, 16);  // all but the tick after each whole redraw, and the first
}

struct VisibilityCase {
  const char* name;
  int trigMode;
  bool hold;
  bool magnify;
  bool resVisible;
};

void PrintTo(const VisibilityCase& row, std::ostream* out) {
  *out << row.name;
}

const VisibilityCase kVisibilityCases[] = {
    {"Auto", 0, false, false, false},
    {"Norm", 1, false, false, false},
    {"SingleShowsRes", 2, false, false, true},
    {"HoldAloneHidesRes", 0, true, false, false},
    {"MagnifierShowsItsSlider", 0, false, true, false},
    {"SingleWithMagnifier", 2, false, true, true},
};

class TickVisibilityTest : public AcquisitionCycleFormTest,
                           public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(TickVisibilityTest, TickShowsResOnlyInSingleAndTheMagnifierSliderOnlyWithX5) {
  const VisibilityCase& row = GetParam();
  FirstTick();
  form->CB_TRG_MD->SetItemIndex(row.trigMode);
  form->CB_HOLD->SetChecked(row.hold);
  form->CB_HX5->SetChecked(row.magnify);
  // The opposite of what the tick must set, so that the tick alone decides.
  form->PB_RES->setVisible(!row.resVisible);
  form->TB_HX5->setVisible(!row.magnify);

  Tick();
  EXPECT_EQ(!form->PB_RES->isHidden(), row.resVisible);
  EXPECT_EQ(!form->TB_HX5->isHidden(), row.magnify);
}

INSTANTIATE_TEST_SUITE_P(Panel, TickVisibilityTest, ::testing::ValuesIn(kVisibilityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AcquisitionCycleFormTest, PanelChangesReachTheNextControlFrame) {
  FirstTick();
  form->CB_RNG1->SetItemIndex(0);  // 20mV
  form->CB_TRG_MD->SetItemIndex(2);
  form->PB_RES->click();

  for (int tick = 0; tick < 5; ++tick) Tick();
  const std::vector<std::uint8_t> first = device.Receive(kFrameBytes);
  ASSERT_EQ(first.size(), kFrameBytes);
  EXPECT_EQ(first[1], 0xA0);  // CH2 500mV, CH1 20mV
  EXPECT_EQ(first[4], 0x8A);  // SINGLE with the reset request

  for (int tick = 0; tick < 5; ++tick) Tick();
  const std::vector<std::uint8_t> second = device.Receive(kFrameBytes);
  ASSERT_EQ(second.size(), kFrameBytes);
  EXPECT_EQ(second[4], 0x82);  // the request went out once
  EXPECT_FALSE(form->Instrument.ResetPending());
}

}  // namespace
