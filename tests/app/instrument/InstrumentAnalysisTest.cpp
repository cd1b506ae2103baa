// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's analysis chain: it takes every whole record, and starts afresh on a change of
// the scales, on Hold released and on a signal loss, but not for the screen's magnifier or Hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/instrument/ScopeInstrument.h"
#include "scope/AcquisitionCycle.h"
#include "tests/app/instrument/InstrumentOnDeviceFixture.h"

using namespace app::instrument;

namespace {

class InstrumentAnalysisTest : public InstrumentOnDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InstrumentOnDeviceTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(OpenOnDevice());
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
    ASSERT_NO_FATAL_FAILURE(DeviceSends(bytes));
    instrument.PumpReceive();
  }
  int Taken() const { return instrument.Analysis().AveragesTaken(); }
  void Change(void (*change)(scope::ScopePanel&)) {
    scope::ScopePanel panel = instrument.Panel();
    change(panel);
    instrument.SetPanel(panel);
  }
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
