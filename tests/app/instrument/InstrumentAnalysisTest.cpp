// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's analysis chain: it takes every whole record, and starts afresh on a change of
// the scales, on Hold released and on a signal loss, but not for the screen's magnifier or Hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/instrument/ScopeInstrument.h"
#include "scope/AcquisitionCycle.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/StableLink.h"
#include "tests/support/TestApplication.h"

using namespace app::instrument;

namespace {

scope::ScopePanel PlainPanel() {
  scope::ScopePanel panel{};
  panel.Ch[0] = panel.Ch[1] = {5, false, 0, 150, 100, 200};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  return panel;
}

class InstrumentAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(device.Ready());
    clock.now = 1'000'000;
    instrument.SetClock(clock);
    instrument.SetPanel(PlainPanel());
    ASSERT_TRUE(instrument.OpenPort(device.PortName(), "57600"));
    analysis::AnalysisOptions options;
    options.Averaging = true;
    options.AverageCount = 4;
    instrument.Analysis().SetOptions(options);
  }

  /// The device sends a frame of two samples a channel, CH1 at `level`; it is taken.
  void Frame(int level) {
    const std::vector<std::uint8_t> bytes{0xFF, static_cast<std::uint8_t>(128 + level),
                                          128,  static_cast<std::uint8_t>(128 + level),
                                          128,  0x00};
    ASSERT_TRUE(device.Send(bytes));
    ASSERT_TRUE(AwaitWaitingAtPort(instrument.Port().Handle, bytes.size()));
    instrument.PumpReceive();
  }
  int Taken() const { return instrument.Analysis().AveragesTaken(); }
  void Change(void (*change)(scope::ScopePanel&)) {
    scope::ScopePanel panel = instrument.Panel();
    change(panel);
    instrument.SetPanel(panel);
  }

  PseudoTerminal device;
  FakeClock clock;
  ScopeInstrument instrument;
};

TEST_F(InstrumentAnalysisTest, EveryWholeRecordIsTakenAndReadAsTheMean) {
  Frame(10);
  Frame(30);
  EXPECT_EQ(Taken(), 2);
  EXPECT_EQ(instrument.Analysis().Reading().Levels[0][0], 20);
  EXPECT_EQ(instrument.LastRecord().Levels[0][0], 30);
}

TEST_F(InstrumentAnalysisTest, TheScalesHoldReleasedAndALostSignalStartItAfresh) {
  struct Case {
    const char* What;
    void (*Change)(scope::ScopePanel&);
    bool Restarts;
  };
  const Case cases[] = {
      {"the magnifier", [](scope::ScopePanel& p) { p.Magnify = true, p.MagnifyStart = 40; }, false},
      {"Hold ticked", [](scope::ScopePanel& p) { p.Hold = true; }, false},
      {"Hold released", [](scope::ScopePanel& p) { p.Hold = false; }, true},
      {"a range", [](scope::ScopePanel& p) { p.Ch[1].RangeIndex = 3; }, true},
      {"the trigger level", [](scope::ScopePanel& p) { p.TrigLevelPosition = 90; }, true},
  };
  Frame(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_GT(Taken(), 0);
    Change(c.Change);
    EXPECT_EQ(Taken() == 0, c.Restarts);
    if (Taken() == 0) Frame(10);
  }
  // No sample for 300 ms outside Hold and SINGLE: the signal is lost.
  Change([](scope::ScopePanel& p) { p.Hold = false; });
  Frame(10);
  for (int tick = 0; tick < 20; ++tick) {
    clock.now += 20;
    instrument.Tick();
  }
  EXPECT_EQ(Taken(), 0);
}

}  // namespace
