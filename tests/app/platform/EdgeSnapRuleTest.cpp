// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/platform/EdgeSnapRule.h"
#include "tests/support/FormFixture.h"

using namespace app::platform;
using namespace app;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kW = 550;  // a window of about KARU's size with its frame
constexpr int kH = 340;

struct SnapCase {
  const char* name;
  WindowRect window;
  SnappedPosition expected;
};

class EdgeSnapRule : public ::testing::TestWithParam<SnapCase> {};

TEST_P(EdgeSnapRule, MovesFlushOnlyWithinTwentyPixels) {
  const SnapCase& c = GetParam();
  const SnappedPosition got = SnapToEdges(c.window, kScreenW, kScreenH);
  EXPECT_EQ(got.Left, c.expected.Left);
  EXPECT_EQ(got.Top, c.expected.Top);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeSnapRule,
    ::testing::Values(
        SnapCase{"MiddleStays", {200, 200, kW, kH}, {200, 200}},
        SnapCase{"Left19Snaps", {19, 200, kW, kH}, {0, 200}},
        SnapCase{"Left20Stays", {20, 200, kW, kH}, {20, 200}},
        SnapCase{"LeftNegativeSnaps", {-300, 200, kW, kH}, {0, 200}},
        SnapCase{"RightGap19Snaps", {kScreenW - kW - 19, 200, kW, kH}, {kScreenW - kW, 200}},
        SnapCase{"RightGap20Stays", {kScreenW - kW - 20, 200, kW, kH}, {kScreenW - kW - 20, 200}},
        SnapCase{"PastRightEdgeSnaps", {2000, 200, kW, kH}, {kScreenW - kW, 200}},
        SnapCase{"Top19Snaps", {200, 19, kW, kH}, {200, 0}},
        SnapCase{"Top20Stays", {200, 20, kW, kH}, {200, 20}},
        SnapCase{"TopNegativeSnaps", {200, -5, kW, kH}, {200, 0}},
        SnapCase{"BottomGap19Snaps", {200, kScreenH - kH - 19, kW, kH}, {200, kScreenH - kH}},
        SnapCase{"BottomGap20Stays", {200, kScreenH - kH - 20, kW, kH}, {200, kScreenH - kH - 20}},
        SnapCase{"PastBottomSnaps", {200, 900, kW, kH}, {200, kScreenH - kH}},
        SnapCase{"CornerSnapsBoth", {5, kScreenH - kH - 3, kW, kH}, {0, kScreenH - kH}},
        // Wider than the screen less 40: both tests apply and the right one, second, decides.
        SnapCase{"WiderThanScreenRightDecides", {10, 200, 1000, kH}, {kScreenW - 1000, 200}},
        SnapCase{"TallerThanScreenBottomDecides", {200, 10, kW, 750}, {200, kScreenH - 750}}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

using SnapOnWindow = FormTest;

TEST_F(SnapOnWindow, NothingMovesUnlessReadyAndTicked) {
  screen = QSize(kScreenW, kScreenH);
  WriteSettings("[Position]\nLeft=5\nTop=7\nSnap=1\n");
  TForm1& window = MakeForm();
  // Start-up ticked Snap while not Ready: the window stayed where the file put it.
  EXPECT_EQ(window.x(), 5);
  EXPECT_EQ(window.y(), 7);

  window.Ready = false;
  window.SnapToScreenEdges();
  EXPECT_EQ(window.pos(), QPoint(5, 7));

  window.Ready = true;
  window.CB_SNAP->SetChecked(false);  // unticking never moves
  EXPECT_EQ(window.pos(), QPoint(5, 7));
  window.WMExitSizeMove();
  EXPECT_EQ(window.pos(), QPoint(5, 7));

  window.CB_SNAP->SetChecked(true);  // ticking applies the rule at once
  EXPECT_EQ(window.pos(), QPoint(0, 0));
}

}  // namespace
