// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/ReadingStatistics.h"

using analysis::RunningStatistics;

namespace {

TEST(RunningStatisticsTest, MatchesTheTwoPassFiguresOverAKnownSequence) {
  // Large values with a small spread, where a sum of squares would lose the digits.
  const double values[] = {1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16};
  RunningStatistics s;
  for (const double v : values) s.Add(v);
  EXPECT_EQ(s.Count, 4u);
  EXPECT_DOUBLE_EQ(s.Mean, 1e9 + 10);
  EXPECT_DOUBLE_EQ(s.Min, 1e9 + 4);
  EXPECT_DOUBLE_EQ(s.Max, 1e9 + 16);
  EXPECT_DOUBLE_EQ(s.Current, 1e9 + 16);
  EXPECT_NEAR(s.StandardDeviation(), std::sqrt(90.0 / 3), 1e-6);  // sample deviation
}

TEST(RunningStatisticsTest, ASpreadOfRoundingAloneIsNoDeviation) {
  // A steady 250 Hz whose periods came out a few ulps apart.
  RunningStatistics s;
  for (const double v : {250.0, std::nextafter(250.0, 251.0), 250.0, std::nextafter(250.0, 0.0)}) {
    s.Add(v);
  }
  EXPECT_EQ(s.StandardDeviation(), 0.0);
  s.Add(250.001);  // a real spread, a few millionths, still shows
  EXPECT_GT(s.StandardDeviation(), 0.0);
}

TEST(RunningStatisticsTest, InvalidValuesCountForNothingButAreTheCurrentValue) {
  RunningStatistics s;
  EXPECT_TRUE(std::isnan(s.StandardDeviation()));
  s.Add(2.0);
  EXPECT_EQ(s.StandardDeviation(), 0.0);
  for (const double invalid :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    s.Add(invalid);
    EXPECT_TRUE(std::isnan(s.Current));
  }
  s.Add(4.0);
  EXPECT_EQ(s.Count, 2u);
  EXPECT_DOUBLE_EQ(s.Mean, 3.0);
  EXPECT_DOUBLE_EQ(s.Max, 4.0);
}

}  // namespace
