// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ControlFrameParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/PanelScale.h"
#include "serial/ControlFrame.h"
#include "wire/ControlFrameLayout.h"

using namespace serial;
using namespace sim;

namespace {

// A frame as the program builds it: CH1 1V DC, CH2 50mV AC, 1 ms, CH2 falling SINGLE with reset.
ControlFrame ProgramFrame() {
  scope::ScopePanel panel{};
  panel.Ch[0].RangeIndex = 5;
  panel.Ch[1].RangeIndex = 1;
  panel.Ch[1].Ac = true;
  panel.TimeBaseIndex = 1;
  panel.TrigSourceIndex = 1;
  panel.TrigSlopeIndex = 1;
  panel.TrigModeIndex = 2;
  panel.TrigLevelPosition = 125;
  panel.Ch[0].PositionMax = panel.Ch[1].PositionMax = 200;
  panel.Ch[0].Position = 200;  // bottom end: sends 0
  panel.Ch[1].Position = 100;
  panel.Ch[0].GainMax = panel.Ch[1].GainMax = 150;
  panel.Ch[0].GainCode = wire::SentCode(150, 150);  // slider at x1: sends 0
  panel.Ch[1].GainCode = wire::SentCode(150, 0);
  return EncodeControlFrame(panel, /*resetPending=*/true);
}

std::vector<ControlFrame> FeedAll(ControlFrameParser& parser,
                                  const std::vector<std::uint8_t>& bytes) {
  std::vector<ControlFrame> frames;
  for (std::uint8_t b : bytes) {
    if (parser.Feed(b)) frames.push_back(parser.Frame());
  }
  return frames;
}

std::vector<std::uint8_t> Bytes(const ControlFrame& frame) {
  return {frame.begin(), frame.end()};
}

TEST(ControlFrameParser, AcceptsTheProgramsFrameIncludingZeroBytesInside) {
  const ControlFrame frame = ProgramFrame();
  ASSERT_EQ(frame[6], 0x00);  // a 0x00 inside must not end the frame early
  ControlFrameParser parser;
  const auto frames = FeedAll(parser, Bytes(frame));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], frame);
  EXPECT_EQ(parser.IgnoredFrames(), 0u);
}

TEST(ControlFrameParser, SkipsGarbageBeforeBetweenAndAfterFrames) {
  const ControlFrame frame = ProgramFrame();
  std::vector<std::uint8_t> stream{0x00, 0x12, 0x80, 0xFE};
  stream.insert(stream.end(), frame.begin(), frame.end());
  stream.insert(stream.end(), {0x55, 0x00, 0x7F});
  stream.insert(stream.end(), frame.begin(), frame.end());
  stream.insert(stream.end(), {0x01, 0x02});
  ControlFrameParser parser;
  const auto frames = FeedAll(parser, stream);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], frame);
  EXPECT_EQ(frames[1], frame);
}

TEST(ControlFrameParser, AFrameSplitAcrossFeedsAtAnyPointIsAccepted) {
  const ControlFrame frame = ProgramFrame();
  for (std::size_t split = 0; split < frame.size(); ++split) {
    ControlFrameParser parser;
    const auto first = FeedAll(parser, {frame.begin(), frame.begin() + split});
    const auto second = FeedAll(parser, {frame.begin() + split, frame.end()});
    EXPECT_TRUE(first.empty()) << "split at " << split;
    ASSERT_EQ(second.size(), 1u) << "split at " << split;
    EXPECT_EQ(second[0], frame);
  }
}

struct Malformation {
  const char* What;
  std::size_t Index;
  std::uint8_t Value;
};

class ControlFrameParserMalformed : public ::testing::TestWithParam<Malformation> {};

TEST_P(ControlFrameParserMalformed, IsIgnoredAndTheNextGoodFrameIsTaken) {
  ControlFrame bad = ProgramFrame();
  bad[GetParam().Index] = GetParam().Value;
  std::vector<std::uint8_t> stream = Bytes(bad);
  const ControlFrame good = ProgramFrame();
  stream.insert(stream.end(), good.begin(), good.end());
  ControlFrameParser parser;
  const auto frames = FeedAll(parser, stream);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], good);
  EXPECT_EQ(parser.IgnoredFrames(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ControlFrameParserMalformed,
                         ::testing::Values(Malformation{"RangesWithoutBit7", 1, 0x05},
                                           Malformation{"CouplingWithoutBit7", 2, 0x03},
                                           Malformation{"TimeBaseWithoutBit7", 3, 0x01},
                                           Malformation{"TriggerWithoutBit7", 4, 0x6A},
                                           Malformation{"EndNotZero", 10, 0x01}),
                         [](const auto& info) { return std::string(info.param.What); });

TEST(ControlFrameParser, ResyncsOnAFrameStartInsideAFrameThatWasCutShort) {
  const ControlFrame good = ProgramFrame();
  std::vector<std::uint8_t> stream{0xFF, 0x85, 0x80};  // a frame that lost its tail
  stream.insert(stream.end(), good.begin(), good.end());
  ControlFrameParser parser;
  const auto frames = FeedAll(parser, stream);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], good);
}

TEST(ControlFrameParser, ALongRunOfFrameStartsYieldsNothingAndRecovers) {
  std::vector<std::uint8_t> stream(1000, 0xFF);
  const ControlFrame good = ProgramFrame();
  stream.insert(stream.end(), good.begin() + 1, good.end());  // the last 0xFF starts it
  ControlFrameParser parser;
  const auto frames = FeedAll(parser, stream);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], good);
}

}  // namespace
