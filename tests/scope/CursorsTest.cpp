// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Cursors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"
#include "tests/scope/CursorPlaces.h"

using namespace scope;

namespace {

// CH1 and CH2 500mV DC at X1, positions centred; 2 mS (80 us a sample); trigger CH1.
ScopePanel DefaultPanel() {
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150, 75, 150};
  panel.Ch[1] = {4, false, 0, 150, 75, 150};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  return panel;
}

/// Equal within a millionth of the expected value; NaN expects NaN.
::testing::AssertionResult Near(double shown, double expected) {
  if (std::isnan(expected) ? std::isnan(shown)
                           : std::fabs(shown - expected) <= 1e-6 * std::fabs(expected) + 1e-12) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << shown << " != " << expected;
}

TEST(Cursors, StartTwoDivisionsInFromEachSide) {
  const CursorPositions cursors;
  EXPECT_EQ(cursors.At(CursorId::T1), 62);   // 2 div: position 50
  EXPECT_EQ(cursors.At(CursorId::T2), 250);  // 8 div: position 200
  EXPECT_EQ(cursors.At(CursorId::V1), 62);   // level 63, the nearest to +2 div
  EXPECT_EQ(cursors.At(CursorId::V2), 188);  // level -63
}

TEST(Cursors, ColumnsMapToTheTracesTimePositionsAndBack) {
  const struct {
    int column, position;
  } rows[] = {{0, 0},     {1, 1},     {31, 25}, {62, 50},  {125, 100},
              {156, 125}, {311, 249}, {-5, 0},  {400, 249}};
  for (const auto& row : rows) {
    EXPECT_EQ(TimePositionOfColumn(row.column), row.position) << "column " << row.column;
  }
  // A trace's point drawn at SampleToX(p) reads p: every position on screen survives the trip.
  for (int position = 0; position < 250; ++position) {
    EXPECT_EQ(ColumnOfTimePosition(position), SampleToX(position));
    EXPECT_EQ(TimePositionOfColumn(ColumnOfTimePosition(position)), position) << position;
  }
  EXPECT_EQ(ColumnOfTimePosition(250), kScreenWidth - 1) << "the last position is off screen";
}

TEST(Cursors, StayOnTheScreen) {
  const CursorPositions cursors = CursorsAt(-1, 5000, -30, 251);
  EXPECT_EQ(cursors.At(CursorId::T1), 0);
  EXPECT_EQ(cursors.At(CursorId::T2), kScreenWidth - 1);
  EXPECT_EQ(cursors.At(CursorId::V1), 0);
  EXPECT_EQ(cursors.At(CursorId::V2), kScreenHeight - 1);

  CursorPositions moved = cursors;
  moved.MoveByPixels(CursorId::T2, INT_MAX);
  moved.MoveByPixels(CursorId::V1, INT_MIN);
  EXPECT_EQ(moved, cursors);
  moved.MoveByPixels(CursorId::T1, 7);
  moved.MoveByPixels(CursorId::V2, -7);
  EXPECT_EQ(moved.At(CursorId::T1), 7);
  EXPECT_EQ(moved.At(CursorId::V2), kScreenHeight - 8);
}

TEST(Cursors, DivisionStepsGoToTheNextDivisionMark) {
  const struct {
    const char* what;
    CursorId id;
    int from, divisions, to;
  } rows[] = {
      {"from a mark, one division of time", CursorId::T1, 62, 1, 94},
      {"from between marks, to the next", CursorId::T1, 70, 1, 94},
      {"left from between marks", CursorId::T2, 70, -1, 62},
      {"left from a mark", CursorId::T2, 94, -1, 62},
      {"two at once", CursorId::T1, 0, 2, 62},
      {"past the right edge", CursorId::T1, 281, 1, kScreenWidth - 1},
      {"past the left edge", CursorId::T1, 0, -1, 0},
      {"all the way", CursorId::T2, 0, INT_MAX, kScreenWidth - 1},
      {"all the way back", CursorId::T2, kScreenWidth - 1, INT_MIN, 0},
      {"zero steps", CursorId::T1, 100, 0, 100},
      {"up from the centre: level 31", CursorId::V1, 125, -1, 94},
      {"up from between: level 25 to 31", CursorId::V1, 100, -1, 94},
      {"down from between: level 25 to 0", CursorId::V2, 100, 1, 125},
      {"up two: level 63", CursorId::V2, 125, -2, 62},
      {"down three: level -94", CursorId::V2, 125, 3, 219},
      {"above the top", CursorId::V1, 0, -1, 0},
      {"below the bottom", CursorId::V1, 250, 1, 250},
      {"all the way up", CursorId::V1, 250, INT_MIN, 0},
  };
  for (const auto& row : rows) {
    CursorPositions cursors;
    cursors.Set(row.id, row.from);
    cursors.MoveByDivisions(row.id, row.divisions);
    EXPECT_EQ(cursors.At(row.id), row.to) << row.what;
  }
}

TEST(Cursors, APointerGrabsTheNearestCursorWithinThreePixels) {
  const CursorPositions cursors = CursorsAt(100, 200, 50, 150);
  const struct {
    const char* what;
    int x, y;
    bool grabs;
    CursorId id;
  } rows[] = {
      {"on T1", 100, 10, true, CursorId::T1},
      {"three right of T1", 103, 10, true, CursorId::T1},
      {"four right of T1", 104, 10, false, CursorId::T1},
      {"three left of T2", 197, 100, true, CursorId::T2},
      {"two above V1", 20, 48, true, CursorId::V1},
      {"three below V2", 20, 153, true, CursorId::V2},
      {"nearer V1 than T1", 103, 51, true, CursorId::V1},
      {"as near T2 as V2: T2 first", 201, 151, true, CursorId::T2},
      {"in the open", 150, 100, false, CursorId::T1},
      {"far off the screen", -1000, 100000, false, CursorId::T1},
  };
  for (const auto& row : rows) {
    CursorId grabbed = CursorId::V2;
    EXPECT_EQ(cursors.Nearest(row.x, row.y, grabbed), row.grabs) << row.what;
    if (row.grabs) {
      EXPECT_EQ(grabbed, row.id) << row.what;
    }
  }
}

struct ReadingRow {
  const char* what;
  std::function<void(ScopePanel&)> change;
  int channel;
  CursorPositions cursors;
  double t1, t2, dt, inverseDt, v1, v2, dv;
  bool offCentre;
  const char *times, *timeDelta, *volts, *voltDelta;
};

TEST(Cursors, ReadTimeAndVoltsOnTheScalesInForce) {
  const CursorPositions standard = CursorsAt(62, 250, 62, 188);  // 2 and 8 div; levels +-63
  const double kLevel = 0.5 / 31.25;                             // 500mV range, X1
  const ReadingRow rows[] = {
      {"500mV, 2 mS", [](ScopePanel&) {}, 0, standard, 4e-3, 16e-3, 12e-3, 1 / 12e-3, 63 * kLevel,
       -63 * kLevel, -126 * kLevel, false, "t1 4.00ms  t2 16.0ms", "dt 12.0ms  1/dt 83.3Hz",
       "CH1 V1 1.01V  V2 -1.01V", "dV -2.02V"},
      {"gain at X2.5: 200mV a division", [](ScopePanel& p) { p.Ch[0].GainCode = 150; }, 0, standard,
       4e-3, 16e-3, 12e-3, 1 / 12e-3, 63 * 0.2 / 31.25, -63 * 0.2 / 31.25, -126 * 0.2 / 31.25,
       false, "t1 4.00ms  t2 16.0ms", "dt 12.0ms  1/dt 83.3Hz", "CH1 V1 403mV  V2 -403mV",
       "dV -806mV"},
      {"position off centre: the same volts, marked", [](ScopePanel& p) { p.Ch[0].Position = 30; },
       0, standard, 4e-3, 16e-3, 12e-3, 1 / 12e-3, 63 * kLevel, -63 * kLevel, -126 * kLevel, true,
       "t1 4.00ms  t2 16.0ms", "dt 12.0ms  1/dt 83.3Hz", "CH1 V1* 1.01V  V2* -1.01V", "dV -2.02V"},
      {"CH2 on its own scale, CH1 off centre",
       [](ScopePanel& p) {
         p.Ch[0].Position = 30;
         p.Ch[1].RangeIndex = 1;  // 50mV
       },
       1, standard, 4e-3, 16e-3, 12e-3, 1 / 12e-3, 63 * 0.05 / 31.25, -63 * 0.05 / 31.25,
       -126 * 0.05 / 31.25, false, "t1 4.00ms  t2 16.0ms", "dt 12.0ms  1/dt 83.3Hz",
       "CH2 V1 101mV  V2 -101mV", "dV -202mV"},
      {"x5 Mag. from slot 100: a fifth of the time, from that slot",
       [](ScopePanel& p) {
         p.Magnify = true;
         p.MagnifyStart = 100;
       },
       0, standard, 110 * 80e-6, 140 * 80e-6, 2.4e-3, 1 / 2.4e-3, 63 * kLevel, -63 * kLevel,
       -126 * kLevel, false, "t1 8.80ms  t2 11.2ms", "dt 2.40ms  1/dt 417Hz",
       "CH1 V1 1.01V  V2 -1.01V", "dV -2.02V"},
      {"500 uS, T2 left of T1, V cursors on the edges", [](ScopePanel& p) { p.TimeBaseIndex = 0; },
       0, CursorsAt(311, 0, 0, 250), 249 * 20e-6, 0, -249 * 20e-6, 1 / (249 * 20e-6), 125 * kLevel,
       -125 * kLevel, -250 * kLevel, false, "t1 4.98ms  t2 0.00s", "dt -4.98ms  1/dt 201Hz",
       "CH1 V1 2.00V  V2 -2.00V", "dV -4.00V"},
      {"both time cursors on one column: no 1/dt", [](ScopePanel&) {}, 0,
       CursorsAt(100, 100, 125, 125), 80 * 80e-6, 80 * 80e-6, 0, NAN, 0, 0, 0, false,
       "t1 6.40ms  t2 6.40ms", "dt 0.00s  1/dt --", "CH1 V1 0.00V  V2 0.00V", "dV 0.00V"},
      {"nothing selected: no time base, no range",
       [](ScopePanel& p) {
         p.TimeBaseIndex = -1;
         p.Ch[0].RangeIndex = -1;
       },
       0, standard, NAN, NAN, NAN, NAN, NAN, NAN, NAN, false, "t1 --  t2 --", "dt --  1/dt --",
       "CH1 V1 --  V2 --", "dV --"},
  };
  for (const ReadingRow& row : rows) {
    SCOPED_TRACE(row.what);
    ScopePanel panel = DefaultPanel();
    row.change(panel);
    const CursorReadings readings = ReadCursors(row.cursors, panel, row.channel);
    EXPECT_TRUE(Near(readings.T1, row.t1));
    EXPECT_TRUE(Near(readings.T2, row.t2));
    EXPECT_TRUE(Near(readings.Dt, row.dt));
    EXPECT_TRUE(Near(readings.InverseDt, row.inverseDt));
    EXPECT_TRUE(Near(readings.V1, row.v1));
    EXPECT_TRUE(Near(readings.V2, row.v2));
    EXPECT_TRUE(Near(readings.Dv, row.dv));
    EXPECT_EQ(readings.FromOffCentre, row.offCentre);

    CursorTexts texts;
    MakeCursorTexts(readings, row.channel, texts);
    EXPECT_EQ(texts.Times.View(), row.times);
    EXPECT_EQ(texts.TimeDelta.View(), row.timeDelta);
    EXPECT_EQ(texts.Volts.View(), row.volts);
    EXPECT_EQ(texts.VoltDelta.View(), row.voltDelta);
    for (int line = 0; line < CursorTexts::kLines; ++line) {
      EXPECT_LE(texts.Line(line).Size(), static_cast<std::size_t>(CursorTexts::kColumns));
    }
  }
}

TEST(Cursors, TheLongestReadoutFitsItsColumns) {
  ScopePanel panel = DefaultPanel();
  panel.Ch[1] = {0, false, 150, 150, 0, 150};  // 20mV at X2.5, off centre
  panel.TimeBaseIndex = 0;
  const CursorReadings readings = ReadCursors(CursorsAt(311, 1, 0, 250), panel, 1);
  CursorTexts texts;
  MakeCursorTexts(readings, 1, texts);
  EXPECT_EQ(texts.Volts.View(), "CH2 V1* 32.0mV  V2* -32.0mV");
  EXPECT_EQ(texts.TimeDelta.View(), "dt -4.96ms  1/dt 202Hz");
  for (int line = 0; line < CursorTexts::kLines; ++line) {
    EXPECT_LE(texts.Line(line).Size(), static_cast<std::size_t>(CursorTexts::kColumns));
  }
}

TEST(Cursors, TheTriggerSlidersPositionOfARowUndoesTriggerLevelOf) {
  constexpr int kMinimum = 5;
  constexpr int kMaximum = 250;
  for (int position = kMinimum; position <= kMaximum; ++position) {
    EXPECT_EQ(TriggerPositionOfRow(RowOfLevel(TriggerLevelOf(position)), kMinimum, kMaximum),
              position);
  }
  const struct {
    int row, position;
  } rows[] = {{125, 125}, {0, kMinimum}, {3, kMinimum}, {-40, kMinimum}, {250, 250}, {900, 250}};
  for (const auto& row : rows) {
    EXPECT_EQ(TriggerPositionOfRow(row.row, kMinimum, kMaximum), row.position) << row.row;
  }
}

TEST(Cursors, TriggerLevelTextIsInTheSourceChannelsVolts) {
  const struct {
    const char* what;
    std::function<void(ScopePanel&)> change;
    const char* text;
  } rows[] = {
      {"centre line", [](ScopePanel&) {}, "Trig 0.00V"},
      {"level 25 at 500mV", [](ScopePanel& p) { p.TrigLevelPosition = 100; }, "Trig 400mV"},
      {"level -125 on CH2 at 50mV X2.5",
       [](ScopePanel& p) {
         p.TrigLevelPosition = 250;
         p.TrigSourceIndex = 1;
         p.Ch[1] = {1, false, 150, 150, 75, 150};
       },
       "Trig -80.0mV"},
      {"source off centre",
       [](ScopePanel& p) {
         p.TrigLevelPosition = 5;
         p.Ch[0].Position = 0;
       },
       "Trig* 1.92V"},
      {"no range", [](ScopePanel& p) { p.Ch[0].RangeIndex = -1; }, "Trig --"},
  };
  for (const auto& row : rows) {
    ScopePanel panel = DefaultPanel();
    row.change(panel);
    FixedText text;
    MakeTriggerLevelText(panel, text);
    EXPECT_EQ(text.View(), row.text) << row.what;
  }
}

}  // namespace
