// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace settings;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

struct PlacementCase {
  const char* Name;
  int StoredLeft;
  int StoredTop;
  int Left;
  int Top;
  bool Centre;
};

class WindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacementTest, PlacesOrCentresAgainstA1024By768Screen) {
  const PlacementCase& row = GetParam();
  const WindowPlacement placement =
      PlaceWindow(row.StoredLeft, row.StoredTop, kScreenWidth, kScreenHeight);
  EXPECT_EQ(placement.Left, row.Left);
  EXPECT_EQ(placement.Top, row.Top);
  EXPECT_EQ(placement.Centre, row.Centre);
}

INSTANTIATE_TEST_SUITE_P(
    Screen1024x768, WindowPlacementTest,
    ::testing::Values(PlacementCase{"Origin", 0, 0, 0, 0, false},
                      PlacementCase{"LeftAtLastPlace", 959, 0, 959, 0, false},
                      PlacementCase{"LeftOnePastCentres", 960, 0, 960, 0, true},
                      PlacementCase{"TopAtLastPlace", 0, 703, 0, 703, false},
                      PlacementCase{"TopOnePastCentres", 0, 704, 0, 704, true},
                      PlacementCase{"NegativeLeftRaisedNotCentred", -30, 40, 0, 40, false},
                      PlacementCase{"FarRightWithNegativeTopCentres", 2000, -10, 2000, 0, true}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.Name; });

struct CentreCase {
  const char* Name;
  int ScreenSize;
  int WindowSize;
  int Expected;
};

class CentredCoordinateTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentredCoordinateTest, HalvesTheSpareRoomAndNeverGoesNegative) {
  const CentreCase& row = GetParam();
  EXPECT_EQ(CentredCoordinate(row.ScreenSize, row.WindowSize), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentredCoordinateTest,
                         ::testing::Values(CentreCase{"EvenRoom", 1024, 600, 212},
                                           CentreCase{"OddRoomDropsHalf", 768, 501, 133},
                                           CentreCase{"ExactFit", 768, 768, 0},
                                           CentreCase{"WindowLargerRaisedToZero", 600, 700, 0}),
                         [](const ::testing::TestParamInfo<CentreCase>& info) {
                           return info.param.Name;
                         });

}  // namespace
