// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/SampleStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace scope;

namespace {

// A store whose every field holds a recognisable value, so that any stray write shows.
SampleStore MarkedStore() {
  SampleStore store{};
  for (int slot = 0; slot < kSlotsPerChannel; ++slot) {
    store.Ch1.Samples[slot] = 1000 + slot;
    store.Ch2.Samples[slot] = 2000 + slot;
  }
  // None of the stored cases below uses slot 7 or 8, so a LastIndex that wrongly moves or wrongly
  // stays differs from the expected one.
  store.Ch1.LastIndex = 7;
  store.Ch2.LastIndex = 8;
  store.Ch1.Visible = 1;
  store.Ch2.Visible = 1;
  return store;
}

// The slot loop asserts, so the first difference leaves this helper at once and the channel's
// LastIndex and Visible go unchecked. The caller still runs on to the other channel.
void ExpectSameChannel(const ChannelBuffer& actual, const ChannelBuffer& expected,
                       const char* name) {
  SCOPED_TRACE(name);
  for (int slot = 0; slot < kSlotsPerChannel; ++slot) {
    ASSERT_EQ(actual.Samples[slot], expected.Samples[slot]) << "slot " << slot;
  }
  EXPECT_EQ(actual.LastIndex, expected.LastIndex);
  EXPECT_EQ(actual.Visible, expected.Visible);
}

void ExpectSameStore(const SampleStore& actual, const SampleStore& expected) {
  ExpectSameChannel(actual.Ch1, expected.Ch1, "Ch1");
  ExpectSameChannel(actual.Ch2, expected.Ch2, "Ch2");
}

enum class Target { kNone, kCh1, kCh2 };

// `slot` counts for stored samples alone; with Target::kNone it is a filler.
struct StoreCase {
  const char* name;
  std::int32_t position;
  std::int32_t value;
  Target target;
  int slot;
};

class StoreSampleTest : public ::testing::TestWithParam<StoreCase> {};

// The expected store is built by hand from the same marked values and compared whole, so a write
// to the other channel, a neighbouring slot or Visible fails as surely as a wrong value.
TEST_P(StoreSampleTest, WritesOnlyTheSlotOfItsChannel) {
  const StoreCase& c = GetParam();
  SampleStore store = MarkedStore();
  SampleStore expected = MarkedStore();
  if (c.target != Target::kNone) {
    ChannelBuffer& channel = c.target == Target::kCh1 ? expected.Ch1 : expected.Ch2;
    channel.Samples[c.slot] = c.value;
    channel.LastIndex = c.slot;
  }

  store.StoreSample(c.position, c.value);

  ExpectSameStore(store, expected);
}

constexpr std::int32_t kMinPosition = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxPosition = std::numeric_limits<std::int32_t>::max();

// Even positions belong to Ch1 and odd ones to Ch2, at slot position / 2: 499 gives Ch2 slot 249.
// Position 500 would come to slot 250, which the arrays have but no sample may reach. Negative
// positions need a check of their own, since -1 / 2 is 0 in C++ and would land in slot 0.
INSTANTIATE_TEST_SUITE_P(
    Positions, StoreSampleTest,
    ::testing::Values(StoreCase{"FirstGoesToCh1Slot0", 0, 5, Target::kCh1, 0},
                      StoreCase{"SecondGoesToCh2Slot0", 1, -7, Target::kCh2, 0},
                      StoreCase{"ThirdGoesToCh1Slot1", 2, 126, Target::kCh1, 1},
                      StoreCase{"OddRoundsDown", 3, -128, Target::kCh2, 1},
                      StoreCase{"P498IsCh1Slot249", 498, 42, Target::kCh1, 249},
                      StoreCase{"P499IsCh2Slot249", 499, -42, Target::kCh2, 249},
                      StoreCase{"P500IsDropped", 500, 9, Target::kNone, 0},
                      StoreCase{"P501IsDropped", 501, 9, Target::kNone, 0},
                      StoreCase{"MinusOneIsDropped", -1, 9, Target::kNone, 0},
                      StoreCase{"MinusTwoIsDropped", -2, 9, Target::kNone, 0},
                      StoreCase{"LowestIsDropped", kMinPosition, 9, Target::kNone, 0},
                      StoreCase{"HighestIsDropped", kMaxPosition, 9, Target::kNone, 0}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(SampleStoreFrames, PartialFrameOverwritesFromTheStartAndKeepsTheOlderTail) {
  SampleStore store{};
  // An over-long first frame: everything from position 500 on is dropped.
  for (int p = 0; p < 600; ++p) store.StoreSample(p, p % 2 == 0 ? 10 : -10);
  // The last positions taken are 498 and 499, both slot 249; the 100 dropped after them must not
  // move LastIndex.
  EXPECT_EQ(store.Ch1.LastIndex, 249);
  EXPECT_EQ(store.Ch2.LastIndex, 249);

  // A hundred positions fill slots 0 to 49 of both channels, so LastIndex has to go back from 249
  // to 49.
  for (int p = 0; p < 100; ++p) store.StoreSample(p, p % 2 == 0 ? 20 : -20);

  EXPECT_EQ(store.Ch1.LastIndex, 49);
  EXPECT_EQ(store.Ch2.LastIndex, 49);
  for (int slot = 0; slot < 250; ++slot) {
    const bool renewed = slot < 50;
    ASSERT_EQ(store.Ch1.Samples[slot], renewed ? 20 : 10) << "slot " << slot;
    ASSERT_EQ(store.Ch2.Samples[slot], renewed ? -20 : -10) << "slot " << slot;
  }
  EXPECT_EQ(store.Ch1.Samples[250], 0) << "slot 250 is never written";
  EXPECT_EQ(store.Ch2.Samples[250], 0) << "slot 250 is never written";
}

TEST(SampleStoreFrames, AfterAFillLevelResetTheFirstSampleRestartsChannel1) {
  SampleStore store{};
  for (int p = 0; p < 500; ++p) store.StoreSample(p, 3);
  // Clearing the fill levels leaves the samples alone, so the 3s remain to show which slot the
  // next call overwrites.
  store.Ch2.LastIndex = 0;
  store.Ch1.LastIndex = 0;

  store.StoreSample(0, -50);

  EXPECT_EQ(store.Ch1.Samples[0], -50);
  EXPECT_EQ(store.Ch1.LastIndex, 0);
  EXPECT_EQ(store.Ch1.Samples[1], 3);
  EXPECT_EQ(store.Ch2.Samples[0], 3);
  EXPECT_EQ(store.Ch2.LastIndex, 0);
}

}  // namespace
