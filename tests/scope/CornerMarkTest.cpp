// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/CornerMark.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/BitmapFont.h"
#include "scope/ScreenRenderer.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr std::uint32_t kMarkColor = 0x0012EE34;

TEST(CornerMark, TheRemoteMarkSitsOnTheSecondRowAtTheLeftAndTouchesNothingElse) {
  for (const bool readouts : {false, true}) {
    SCOPED_TRACE(readouts ? "under the top strip" : "at the top edge");
    GuardedPicture guarded;
    RenderGrid(guarded.picture, kColors);
    const std::vector<std::uint32_t> before(guarded.picture.Bits(),
                                            guarded.picture.Bits() + kScreenWidth * kScreenHeight);
    RenderCornerMark(guarded.picture, "REM 12", kRemoteMarkRow, readouts, kMarkColor,
                     kColors.Screen);
    EXPECT_TRUE(guarded.GuardsIntact());

    const ScreenArea area = CornerMarkArea(6, kRemoteMarkRow, readouts);
    const int rowTop = (readouts ? TopStrip().Bottom : 0) + kCellHeight;
    EXPECT_EQ(area.Top, rowTop);
    const ScreenArea firstRow = CornerMarkArea(6, kRecordingMarkRow, readouts);
    int lit = 0;
    int lowestX = kScreenWidth;
    int highestX = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (guarded.picture.Bits()[y * kScreenWidth + x] == before[y * kScreenWidth + x]) continue;
        ASSERT_TRUE(area.Contains(x, y)) << x << "," << y;
        if (guarded.picture.ColorAt(x, y) != kMarkColor) continue;
        ++lit;
        lowestX = std::min(lowestX, x);
        highestX = std::max(highestX, x);
        // The glyphs stay clear of the first row's glyphs.
        ASSERT_GE(y, firstRow.Bottom - 1) << x << "," << y;
      }
    }
    EXPECT_GT(lit, 40);
    // Left-aligned: the first glyph starts a column in, after its outline.
    EXPECT_EQ(lowestX, area.Left + 1);
    EXPECT_LT(highestX, area.Right - 1);
  }
}

// The longest marks of both rows stay clear of the tallest measurement block, of the trigger
// mark at every level and of the bottom strip, with and without the readouts.
TEST(CornerMark, TheMarksLeaveTheMeasurementsAndTheTriggerMarkClear) {
  constexpr std::size_t kLongest = 21;  // "REC 100:00:00 1.00 GB"
  constexpr int kTallestBlock = 2 * kMeasurementLines + 1;
  for (const bool readouts : {false, true}) {
    const ScreenArea measurements = MeasurementArea(kTallestBlock, readouts);
    for (const int row : {kRecordingMarkRow, kRemoteMarkRow}) {
      const ScreenArea mark = CornerMarkArea(kLongest, row, readouts);
      EXPECT_LE(mark.Right, measurements.Left) << row;
      EXPECT_LT(mark.Right, TriggerMarkArea(0).Left) << row;
      EXPECT_GE(mark.Top, readouts ? TopStrip().Bottom : 0) << row;
    }
  }
}

}  // namespace
