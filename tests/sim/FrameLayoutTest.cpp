// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/FrameLayout.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

using std::chrono::microseconds;

TEST(FrameLayout, InterleavesTheChannelsCh1FirstBetweenStartAndEnd) {
  EXPECT_EQ(SlotOf(0).What, FrameSlot::Kind::Start);
  const FrameSlot first = SlotOf(1);
  EXPECT_EQ(first.What, FrameSlot::Kind::Sample);
  EXPECT_EQ(first.Sample, 0);
  EXPECT_EQ(first.Channel, 0);
  EXPECT_EQ(SlotOf(2).Channel, 1);
  EXPECT_EQ(SlotOf(2).Sample, 0);
  EXPECT_EQ(SlotOf(3).Sample, 1);
  EXPECT_EQ(SlotOf(500).Sample, 249);
  EXPECT_EQ(SlotOf(500).Channel, 1);
  EXPECT_EQ(SlotOf(501).What, FrameSlot::Kind::End);
  EXPECT_EQ(kFrameBytes, 502);
}

TEST(FrameLayout, SweepsLongerThan100msGoOutAsTheyAreTaken) {
  // 10 ms/div: a 100 ms sweep goes out whole once taken.
  const FramePlan block = PlanFrame(microseconds{1000}, SampleInterval(4));
  EXPECT_FALSE(block.Streaming);
  EXPECT_EQ(SweepEnd(block), microseconds{1000 + 249 * 400});
  EXPECT_EQ(ReadyAt(block, 0), SweepEnd(block));
  EXPECT_EQ(ReadyAt(block, 501), SweepEnd(block));

  // 20 ms/div: each sample goes out when it is taken.
  const FramePlan stream = PlanFrame(microseconds{1000}, SampleInterval(5));
  EXPECT_TRUE(stream.Streaming);
  EXPECT_EQ(ReadyAt(stream, 0), microseconds{1000});
  EXPECT_EQ(ReadyAt(stream, 1), microseconds{1000});
  EXPECT_EQ(ReadyAt(stream, 2), microseconds{1000});
  EXPECT_EQ(ReadyAt(stream, 3), microseconds{1000 + 800});
  EXPECT_EQ(ReadyAt(stream, 500), microseconds{1000 + 249 * 800});
  EXPECT_EQ(ReadyAt(stream, 501), microseconds{1000 + 249 * 800});
}

}  // namespace
