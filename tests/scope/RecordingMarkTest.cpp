// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/RecordingMark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/BitmapFont.h"
#include "scope/CornerMark.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

struct MarkCase {
  const char* Name;
  std::int64_t Seconds;
  std::uint64_t Bytes;
  const char* Text;
};

class RecordingMarkText : public ::testing::TestWithParam<MarkCase> {};

TEST_P(RecordingMarkText, TellsTheLengthAndTheSizeNeverMoreThanKept) {
  FixedText text("stale");
  MakeRecordingMark(text, GetParam().Seconds, GetParam().Bytes);
  EXPECT_EQ(text.View(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, RecordingMarkText,
    ::testing::Values(MarkCase{"Start", 0, 32, "REC 00:00:00 0.0 MB"},
                      MarkCase{"AnHourAndABit", 5025, 12'399'999, "REC 01:23:45 12.3 MB"},
                      MarkCase{"JustUnderAGigabyte", 86399, 999'999'999, "REC 23:59:59 999.9 MB"},
                      MarkCase{"Gigabytes", 90000, 21'562'135'458, "REC 25:00:00 21.56 GB"},
                      MarkCase{"ManyHours", 360000, 1'005'000'000, "REC 100:00:00 1.00 GB"},
                      MarkCase{"ClockBeforeStart", -3, 0, "REC 00:00:00 0.0 MB"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RecordingMark, SitsInTheFirstCornerRowUnderTheReadouts) {
  for (const bool readouts : {false, true}) {
    const ScreenArea area = RecordingMarkArea(20, readouts);
    EXPECT_EQ(area.Left, 0);
    EXPECT_EQ(area.Top, readouts ? TopStrip().Bottom : 0);
    // The outline's column on the left; the last cell's blank column takes it on the right.
    EXPECT_EQ(area.Right - area.Left, TextWidth(20) + 1);
    // The remote mark's row starts where this row's glyphs end.
    EXPECT_EQ(CornerMarkArea(6, kRemoteMarkRow, readouts).Top, area.Top + kCellHeight);
  }
}

TEST(RecordingMark, DrawsRedTextOnlyInsideItsAreaOverAnyPicture) {
  for (const bool readouts : {false, true}) {
    GuardedPicture guarded;
    ScreenPicture& picture = guarded.picture;
    picture.SetBrushColor(0x00FFFFFF);
    picture.FillRect(0, 0, kScreenWidth, kScreenHeight);
    std::vector<std::uint32_t> before(picture.Bits(),
                                      picture.Bits() + kScreenWidth * kScreenHeight);
    FixedText text;
    MakeRecordingMark(text, 5025, 12'345'678);
    constexpr std::uint32_t kScreen = 0x00400000;
    RenderRecordingMark(picture, text, readouts, kScreen);
    EXPECT_TRUE(guarded.GuardsIntact());

    const ScreenArea area = RecordingMarkArea(text.Size(), readouts);
    int red = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool changed = picture.Bits()[y * kScreenWidth + x] != before[y * kScreenWidth + x];
        if (!area.Contains(x, y)) {
          ASSERT_FALSE(changed) << x << "," << y;
        }
        if (picture.ColorAt(x, y) == kRecordingMarkColor) ++red;
      }
    }
    EXPECT_GT(red, 50);
  }
}

}  // namespace
