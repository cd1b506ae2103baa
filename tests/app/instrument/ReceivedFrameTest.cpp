// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instrument/ReceivedFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using app::instrument::ReceivedFrame;

namespace {

struct StreamCase {
  const char* Name;
  std::vector<int> Bytes;  ///< the line's bytes up to and including a frame end
  std::vector<std::uint8_t> Kept;
  bool Started;
};

class ReceivedFrameTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReceivedFrameTest, KeepsTheSamplesOfTheFrameThatEndedAsTheyCame) {
  ReceivedFrame frame;
  for (const int byte : {0xFF, 9, 9, 9, 0x00}) frame.Take(byte);  // an earlier frame
  for (const int byte : GetParam().Bytes) frame.Take(byte);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.Bytes(), frame.Bytes() + frame.Count()),
            GetParam().Kept);
  EXPECT_EQ(frame.Started(), GetParam().Started);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReceivedFrameTest,
    ::testing::Values(StreamCase{"Whole", {0xFF, 1, 2, 254, 0x00}, {1, 2, 254}, true},
                      StreamCase{"Empty", {0xFF, 0x00}, {}, true},
                      // Bytes with no start before them: the frame is what came since the end.
                      StreamCase{"NoStart", {5, 6, 0x00}, {5, 6}, false},
                      // A start in the middle begins the frame again.
                      StreamCase{"Restarted", {0xFF, 1, 2, 0xFF, 3, 0x00}, {3}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReceivedFrame, KeepsNoMoreThanTheFramesPositions) {
  ReceivedFrame frame;
  frame.Take(0xFF);
  for (int i = 0; i < 600; ++i) frame.Take(1 + i % 254);
  frame.Take(0x00);
  ASSERT_EQ(frame.Count(), static_cast<std::size_t>(scope::kPositionsPerFrame));
  EXPECT_EQ(frame.Bytes()[499], 1 + 499 % 254);
}

TEST(ReceivedFrame, AReopenedLineStartsNoFrameUntilItsStartComes) {
  ReceivedFrame frame;
  for (const int byte : {0xFF, 1, 2}) frame.Take(byte);
  frame.Reset();
  for (const int byte : {3, 0x00}) frame.Take(byte);
  EXPECT_FALSE(frame.Started());
  EXPECT_EQ(frame.Count(), 1u);
}

}  // namespace
