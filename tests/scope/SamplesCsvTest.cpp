// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/SamplesCsv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace scope;

namespace {

// CH1 500mV DC, CH2 1V AC, 1 mS, trigger CH1 Rise AUTO at the centre, gains at X1.
ScopePanel DefaultPanel() {
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150};
  panel.Ch[1] = {5, true, 0, 150};
  panel.TimeBaseIndex = 1;
  // The level is 125 minus the slider's position: 125 gives level 0, 5 gives 120 and 250 gives
  // -125.
  panel.TrigLevelPosition = 125;
  return panel;
}

// std::getline strips the newline and yields no extra line after a final one, so a missing newline
// at the end has to be checked on the text itself.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Comments(const std::string& text) {
  std::vector<std::string> comments;
  for (const std::string& line : Lines(text)) {
    if (line.starts_with('#')) comments.push_back(line);
  }
  return comments;
}

/// The data row of a slot: comments and header come first.
std::string Row(const std::string& text, int slot) {
  const std::vector<std::string> lines = Lines(text);
  // The 1 skips the header. A slot past the last row makes at() throw, which fails the test
  // instead of reading outside the vector.
  return lines.at(Comments(text).size() + 1 + static_cast<std::size_t>(slot));
}

TEST(SamplesCsv, CommentsGiveTheScalesAndTheTriggerThenAHeaderAndARowPerPosition) {
  SampleStore store{};
  const std::string csv = SamplesCsv(store, DefaultPanel());
  EXPECT_EQ(Comments(csv), (std::vector<std::string>{
                               "# KARU samples: one frame of both channels",
                               "# Time/div: 1ms",
                               "# CH1: 500mV/div, DC",
                               "# CH2: 1V/div, AC",
                               "# Trigger: CH1, Rise, AUTO, level 0 (0.000 div, 0.000000 V)",
                               "# level: as received; div: divisions from the screen's centre "
                               "(31.25 levels each); V: volts on the screen's scale (the range "
                               "over the gain, as the V/div readout)",
                           }));
  const std::vector<std::string> lines = Lines(csv);
  // Six comment lines, one header and 250 rows make 257 lines, even though the store is empty.
  ASSERT_EQ(lines.size(), Comments(csv).size() + 1 + 250);
  EXPECT_EQ(lines[Comments(csv).size()],
            "index,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V");
  // An empty store: every channel cell is empty, the time runs on at 40 us per position.
  EXPECT_EQ(Row(csv, 0), "0,0.000000,,,,,,");
  // A division holds 25 positions, so 1 ms per division makes 40 us a step, and 249 * 40 us = 9.96
  // ms.
  EXPECT_EQ(Row(csv, 249), "249,0.009960,,,,,,");
  EXPECT_TRUE(csv.ends_with("\n"));
}

TEST(SamplesCsv, LevelsAreExactInDivisionsAndVoltsAndEmptyPastEachChannelsLength) {
  SampleStore store{};
  const std::int32_t ch1[] = {0, 1, -1, 127, -128};
  for (int i = 0; i < 5; ++i) store.Ch1.Samples[i] = ch1[i];
  // LastIndex serves as a length here: 5 fills rows 0 to 4 and leaves row 5 empty. The channels
  // end separately, so CH2 is already blank from row 1.
  store.Ch1.LastIndex = 5;
  store.Ch2.Samples[0] = 31;
  store.Ch2.Samples[1] = 99;  // beyond LastIndex: not drawn, not exported
  store.Ch2.LastIndex = 1;
  ScopePanel panel = DefaultPanel();
  panel.Ch[0].RangeIndex = 7;  // 5V
  panel.Ch[1].RangeIndex = 0;  // 20mV
  const std::string csv = SamplesCsv(store, panel);

  EXPECT_EQ(Row(csv, 0), "0,0.000000,0,0.000,0.000000,31,0.992,0.019840");
  EXPECT_EQ(Row(csv, 1), "1,0.000040,1,0.032,0.160000,,,");
  EXPECT_EQ(Row(csv, 2), "2,0.000080,-1,-0.032,-0.160000,,,");
  // 127 / 31.25 = 4.064 divisions, times 5 V = 20.32 V. Levels beyond four divisions from the
  // centre are not clamped.
  EXPECT_EQ(Row(csv, 3), "3,0.000120,127,4.064,20.320000,,,");
  EXPECT_EQ(Row(csv, 4), "4,0.000160,-128,-4.096,-20.480000,,,");
  EXPECT_EQ(Row(csv, 5), "5,0.000200,,,,,,");
}

TEST(SamplesCsv, VoltsFollowTheGainAsTheReadoutDoes) {
  // 500mV at X2.5 reads 200mV a division: 6.4 mV a level.
  SampleStore store{};
  const std::int32_t ch1[] = {1, -125, 31};
  for (int i = 0; i < 3; ++i) store.Ch1.Samples[i] = ch1[i];
  store.Ch1.LastIndex = 3;
  ScopePanel panel = DefaultPanel();
  // Codes 75 and 150 mean X1.75 and X2.5, that is 1 + code / 100. The gain changes the volts but
  // not the divisions: level -125 stays at -4 divisions, now 4 * 200 mV = 0.8 V below zero.
  panel.Ch[0].GainCode = 150;
  // X1.75 halfway: 1V / 1.75 = 571.43 mV a division, 18.285714 mV a level.
  panel.Ch[1].GainCode = 75;
  store.Ch2.Samples[0] = 1;
  store.Ch2.LastIndex = 1;
  const std::string csv = SamplesCsv(store, panel);
  EXPECT_EQ(Row(csv, 0), "0,0.000000,1,0.032,0.006400,1,0.032,0.018286");
  EXPECT_EQ(Row(csv, 1), "1,0.000040,-125,-4.000,-0.800000,,,");
  EXPECT_EQ(Row(csv, 2), "2,0.000080,31,0.992,0.198400,,,");
  EXPECT_EQ(Comments(csv).at(2), "# CH1: 200mV/div (500mV range, gain X2.5), DC");
  EXPECT_EQ(Comments(csv).at(3), "# CH2: 571mV/div (1V range, gain X1.75), AC");
}

// Captureless lambdas convert to the plain function pointer `change`. `line` counts the comment
// lines from 0: 1 is the time base, 2 CH1, 3 CH2 and 4 the trigger.
struct CommentCase {
  const char* what;
  void (*change)(ScopePanel&);
  std::size_t line;
  const char* comment;
};

TEST(SamplesCsv, CommentsFollowThePanel) {
  const CommentCase cases[] = {
      {"x5 Mag. divides the time per division", [](ScopePanel& p) { p.Magnify = true; }, 1,
       "# Time/div: 200us (x5 Mag. of 1ms)"},
      {"slowest time base", [](ScopePanel& p) { p.TimeBaseIndex = 10; }, 1, "# Time/div: 1s"},
      {"no time base selected", [](ScopePanel& p) { p.TimeBaseIndex = -1; }, 1, "# Time/div: ?"},
      {"no range selected", [](ScopePanel& p) { p.Ch[0].RangeIndex = -1; }, 2, "# CH1: ?/div, DC"},
      {"trigger on CH2, falling, single, at the top of the slider",
       [](ScopePanel& p) {
         p.TrigSourceIndex = 1;
         p.TrigSlopeIndex = 1;
         p.TrigModeIndex = 2;
         // Level 120 / 31.25 = 3.84 divisions. The volts use the range of the trigger's source,
         // here CH2 at 1 V, hence 3.84 V.
         p.TrigLevelPosition = 5;
       },
       4, "# Trigger: CH2, Fall, SINGLE, level 120 (3.840 div, 3.840000 V)"},
      {"trigger level below the centre, in the source's range",
       [](ScopePanel& p) { p.TrigLevelPosition = 250; }, 4,
       "# Trigger: CH1, Rise, AUTO, level -125 (-4.000 div, -2.000000 V)"},
  };
  for (const CommentCase& c : cases) {
    ScopePanel panel = DefaultPanel();
    c.change(panel);
    SampleStore store{};
    EXPECT_EQ(Comments(SamplesCsv(store, panel)).at(c.line), c.comment) << c.what;
  }
}

// Level and divisions need no range, so 10 still gives 10 / 31.25 = 0.320. Volts and time lack
// their scale and stay empty, but keep their commas so that the columns do not shift.
TEST(SamplesCsv, ScalesThatNoItemGivesLeaveTheirCellsEmpty) {
  SampleStore store{};
  store.Ch1.Samples[0] = 10;
  store.Ch1.LastIndex = 1;
  ScopePanel panel = DefaultPanel();
  panel.TimeBaseIndex = -1;
  panel.Ch[0].RangeIndex = -1;
  EXPECT_EQ(Row(SamplesCsv(store, panel), 0), "0,,10,0.320,,,,");
}

}  // namespace
