// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/DeviceSettings.h"

#include <gtest/gtest.h>

#include "scope/PanelScale.h"
#include "serial/ControlFrame.h"
#include "wire/ControlFrameLayout.h"

using namespace serial;
using namespace sim;

namespace {

// The gain slider at a position of its range (0 at its top end), as the code it sends.
constexpr int kGainMax = 150;
int GainAt(int sliderPosition) {
  return wire::SentCode(kGainMax, sliderPosition);
}

scope::ScopePanel HomePanel() {
  scope::ScopePanel panel{};
  panel.Ch[0].RangeIndex = 5;
  panel.Ch[1].RangeIndex = 5;
  panel.TimeBaseIndex = 1;
  panel.TrigLevelPosition = 125;
  for (scope::ChannelPanel& channel : panel.Ch) {
    channel.PositionMax = 200;
    channel.Position = 100;
    channel.GainMax = kGainMax;
    channel.GainCode = GainAt(kGainMax);
  }
  return panel;
}

TEST(DeviceSettings, DecodesWhatTheProgramEncodes) {
  scope::ScopePanel panel = HomePanel();
  panel.Ch[0].RangeIndex = 7;
  panel.Ch[1].RangeIndex = 0;
  panel.Ch[0].Ac = true;
  panel.TimeBaseIndex = 10;
  panel.TrigSourceIndex = 1;
  panel.TrigSlopeIndex = 1;
  panel.TrigModeIndex = 2;
  panel.TrigLevelPosition = 250;
  panel.Ch[0].Position = 0;          // top end
  panel.Ch[1].GainCode = GainAt(0);  // top end: x2.5
  const ControlFrame frame = EncodeControlFrame(panel, /*resetPending=*/true);
  ASSERT_EQ(frame[1], 0x87);
  ASSERT_EQ(frame[4], 0xEA);

  const DeviceSettings s = DecodeControlFrame(frame);
  EXPECT_EQ(s.Channel[0].RangeCode, 7);
  EXPECT_EQ(s.Channel[1].RangeCode, 0);
  EXPECT_TRUE(s.Channel[0].AcCoupled);
  EXPECT_FALSE(s.Channel[1].AcCoupled);
  EXPECT_EQ(s.TimeBaseCode, 10);
  EXPECT_EQ(s.TriggerSource, 1);
  EXPECT_TRUE(s.TriggerFalling);
  EXPECT_TRUE(s.ResetRequest);
  EXPECT_EQ(TriggerModeOf(s.TriggerModeCode), TriggerMode::Single);
  EXPECT_EQ(s.TriggerLevelCode, 250);
  EXPECT_EQ(s.Channel[0].Position, 200);
  EXPECT_EQ(s.Channel[1].Position, 100);
  EXPECT_EQ(s.Channel[0].GainCode, 0);
  EXPECT_EQ(s.Channel[1].GainCode, 150);
}

TEST(DeviceSettings, NothingSelectedOnThePanelStillGivesWorkableSettings) {
  scope::ScopePanel panel = HomePanel();
  panel.Ch[0].RangeIndex = panel.Ch[1].RangeIndex = panel.TimeBaseIndex = -1;
  panel.TrigSourceIndex = panel.TrigSlopeIndex = panel.TrigModeIndex = -1;
  const DeviceSettings s = DecodeControlFrame(EncodeControlFrame(panel));
  EXPECT_EQ(s.Channel[0].RangeCode, 7);
  EXPECT_EQ(s.TimeBaseCode, 15);
  EXPECT_EQ(SampleInterval(s.TimeBaseCode), SampleInterval(10));
  EXPECT_EQ(TriggerModeOf(s.TriggerModeCode), TriggerMode::Auto);
}

TEST(DeviceSettings, SampleIntervalIsTenDivisionsOver250Samples) {
  using std::chrono::microseconds;
  EXPECT_EQ(SampleInterval(0), microseconds{20});       // 500 us/div
  EXPECT_EQ(SampleInterval(1), microseconds{40});       // 1 ms
  EXPECT_EQ(SampleInterval(3), microseconds{200});      // 5 ms
  EXPECT_EQ(SampleInterval(4), microseconds{400});      // 10 ms
  EXPECT_EQ(SampleInterval(7), microseconds{4'000});    // 100 ms
  EXPECT_EQ(SampleInterval(10), microseconds{40'000});  // 1 s
}

TEST(DeviceSettings, RangesGainAndTriggerLevelScale) {
  EXPECT_DOUBLE_EQ(VoltsPerDivision(0), 0.020);
  EXPECT_DOUBLE_EQ(VoltsPerDivision(4), 0.5);
  EXPECT_DOUBLE_EQ(VoltsPerDivision(7), 5.0);
  EXPECT_DOUBLE_EQ(GainFactor(0), 1.0);
  EXPECT_DOUBLE_EQ(GainFactor(75), 1.75);
  EXPECT_DOUBLE_EQ(GainFactor(150), 2.5);
  EXPECT_DOUBLE_EQ(GainFactor(250), 2.5);
  EXPECT_DOUBLE_EQ(TriggerLevel(5), 120.0);     // slider top, "+"
  EXPECT_DOUBLE_EQ(TriggerLevel(125), 0.0);     // the centre line
  EXPECT_DOUBLE_EQ(TriggerLevel(250), -125.0);  // slider bottom, "-"
}

TEST(DeviceSettings, TimeBaseNamesAreThePanelsTextsWithoutBlanks) {
  const char* const expected[] = {"none", "500uS", "1mS",   "2mS",   "5mS", "10mS", "20mS",
                                  "50mS", "100mS", "200mS", "500mS", "1S",  "none"};
  for (int code = -1; code <= 11; ++code)
    EXPECT_STREQ(TimeBaseName(code), expected[code + 1]) << "time base code " << code;
}

}  // namespace
