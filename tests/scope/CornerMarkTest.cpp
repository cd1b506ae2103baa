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

TEST(CornerMark, TheRemoteMarkSitsOnTheSecondRowLeftOfTheTriggerMarkAndTouchesNothingElse) {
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
        // The glyphs stay clear of the first row's glyphs and of the trigger mark's columns.
        ASSERT_GE(y, firstRow.Bottom - 1) << x << "," << y;
        ASSERT_LT(x, TriggerMarkArea(0).Left - 1) << x << "," << y;
      }
    }
    EXPECT_GT(lit, 40);
    // Right-aligned: the last glyph ends two columns before the mark's columns.
    EXPECT_GE(highestX, TriggerMarkArea(0).Left - 4);
    EXPECT_GE(lowestX, area.Left);
  }
}

}  // namespace
