// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/PanelScale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

using namespace scope;

namespace {

struct ListRow {
  const char* list;
  int items;
  std::int32_t (*scale)(int);     ///< nullptr for a list without one
  std::string_view (*name)(int);  ///< nullptr for a list without one
  std::int32_t firstScale, lastScale;
  std::string_view firstName, lastName;
};

// clang-format off
const ListRow kLists[] = {
  {"range",             8, MillivoltsPerDivision,   RangeName,         20, 5'000,     "20mV", "5V"},
  {"time base",        11, MicrosecondsPerDivision, nullptr,           500, 1'000'000, "",     ""},
  {"sample interval",  11, MicrosecondsPerSample,   nullptr,           20, 40'000,    "",     ""},
  {"trigger source",    2, nullptr,                 TriggerSourceName, 0, 0,          "CH1",  "CH2"},
  {"trigger slope",     2, nullptr,                 TriggerSlopeName,  0, 0,          "Rise", "Fall"},
  {"trigger mode",      3, nullptr,                 TriggerModeName,   0, 0,          "AUTO", "SINGLE"},
};
// clang-format on

// A list's first and last items stand for a value; one step past either end stands for none.
TEST(PanelScale, OnlyTheListsItemsHaveAScaleAndAName) {
  for (const ListRow& row : kLists) {
    if (row.scale != nullptr) {
      EXPECT_EQ(row.scale(-1), 0) << row.list;
      EXPECT_EQ(row.scale(0), row.firstScale) << row.list;
      EXPECT_EQ(row.scale(row.items - 1), row.lastScale) << row.list;
      EXPECT_EQ(row.scale(row.items), 0) << row.list;
    }
    if (row.name != nullptr) {
      EXPECT_EQ(row.name(-1), "?") << row.list;
      EXPECT_EQ(row.name(0), row.firstName) << row.list;
      EXPECT_EQ(row.name(row.items - 1), row.lastName) << row.list;
      EXPECT_EQ(row.name(row.items), "?") << row.list;
    }
  }
}

TEST(PanelScale, GainRunsStraightFromX1ToX2Point5AndASliderWithoutSpanStaysAtX1) {
  EXPECT_DOUBLE_EQ(GainFactor({4, false, 0, 150}), 1.0);
  EXPECT_DOUBLE_EQ(GainFactor({4, false, 30, 150}), 1.3);
  EXPECT_DOUBLE_EQ(GainFactor({4, false, 150, 150}), 2.5);
  EXPECT_DOUBLE_EQ(GainFactor({4, false, 20, 40}), 1.75);  // the law follows the slider's span
  EXPECT_DOUBLE_EQ(GainFactor({4, false, 0, 0}), 1.0);
}

TEST(PanelScale, OneVoltScaleIsTheRangeOverTheGainAndALevelIsAThirtyFirstAndAQuarterOfIt) {
  struct Row {
    ChannelPanel channel;
    double voltsPerDivision;
  };
  const Row rows[] = {
      {{4, false, 0, 150}, 0.5},          // 500mV at X1
      {{4, false, 150, 150}, 0.2},        // at X2.5: the readout's "200mV"
      {{0, true, 75, 150}, 0.02 / 1.75},  // 20mV at X1.75
      {{7, false, 0, 150}, 5.0},          // 5V
      {{-1, false, 0, 150}, 0.0},         // no range
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(VoltsPerDivision(row.channel), row.voltsPerDivision);
    EXPECT_DOUBLE_EQ(VoltsPerLevel(row.channel) * 31.25, row.voltsPerDivision);
  }
}

TEST(PanelScale, PositionIsOffCentreAnywhereButTheSlidersMiddle) {
  EXPECT_FALSE(PositionOffCentre({4, false, 0, 150, 100, 200}));
  EXPECT_TRUE(PositionOffCentre({4, false, 0, 150, 101, 200}));
  EXPECT_TRUE(PositionOffCentre({4, false, 0, 150, 0, 200}));
  EXPECT_FALSE(PositionOffCentre({4, false, 0, 150, 20, 40}));
}

}  // namespace
