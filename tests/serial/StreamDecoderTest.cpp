// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/StreamDecoder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "scope/SampleStore.h"

using namespace scope;
using namespace serial;

namespace {

/// Stands in for the port: hands out the bytes that have "arrived", then -1.
class ByteBufferSource {
 public:
  void Arrive(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  int ReadByte() { return next_ < bytes_.size() ? bytes_[next_++] : -1; }
  std::size_t Consumed() const { return next_; }
  bool Drained() const { return next_ == bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

bool SameStore(const SampleStore& a, const SampleStore& b) {
  return std::memcmp(&a, &b, sizeof(SampleStore)) == 0;
}

/// The receive path of the main window, the port replaced by a buffer.
class StreamDecoderTest : public testing::Test {
 protected:
  PumpResult Pump(bool holdTicked = false) { return PumpStream(source, store, holdTicked, state); }

  ByteBufferSource source;
  SampleStore store{};
  ReceiveState state;
};

TEST_F(StreamDecoderTest, ShortFrameStoresEachByteAtItsChannelAndEndsOnce) {
  source.Arrive({0xFF, 0x80, 0x80, 0x00});

  const PumpResult seen = Pump();
  EXPECT_TRUE(seen.FrameEnded);
  EXPECT_EQ(store.Ch1.Samples[0], 0);
  EXPECT_EQ(store.Ch2.Samples[0], 0);
  EXPECT_EQ(store.Ch1.Samples[1], -128);  // the frame end is stored as one more sample
  EXPECT_EQ(store.Ch1.LastIndex, 1);
  EXPECT_EQ(store.Ch2.LastIndex, 0);
  EXPECT_EQ(state.RxIndex, 3);
  EXPECT_TRUE(seen.SawSample);
  EXPECT_TRUE(seen.SawFrameStart);

  const PumpResult again = Pump();
  EXPECT_FALSE(again.FrameEnded) << "one frame end is reported once";
  EXPECT_FALSE(again.SawSample);
  EXPECT_FALSE(again.SawFrameStart);
}

TEST_F(StreamDecoderTest, SampleBytesMapToLevels) {
  source.Arrive({0xFF, 0x01, 0xFE, 0x81, 0x7F});
  EXPECT_FALSE(Pump().FrameEnded);
  EXPECT_EQ(store.Ch1.Samples[0], -127);
  EXPECT_EQ(store.Ch2.Samples[0], 126);
  EXPECT_EQ(store.Ch1.Samples[1], 1);
  EXPECT_EQ(store.Ch2.Samples[1], -1);
}

TEST_F(StreamDecoderTest, LoneFrameStartRestartsIndexAndLampOnly) {
  state.RxIndex = 37;
  source.Arrive({0xFF});

  const PumpResult seen = Pump();
  EXPECT_FALSE(seen.FrameEnded);
  EXPECT_EQ(state.RxIndex, 0);
  EXPECT_TRUE(seen.SawFrameStart);
  EXPECT_FALSE(seen.SawSample);
  EXPECT_TRUE(SameStore(store, SampleStore{}));
}

TEST_F(StreamDecoderTest, SecondWaitingFrameWaitsForTheNextCall) {
  source.Arrive({0xFF, 0x90, 0x91, 0x92, 0x00, 0xFF, 0x10, 0x11, 0x00});

  EXPECT_TRUE(Pump().FrameEnded);
  EXPECT_EQ(source.Consumed(), 5u);
  EXPECT_EQ(store.Ch1.Samples[0], 0x10);
  EXPECT_EQ(store.Ch2.Samples[0], 0x11);

  EXPECT_TRUE(Pump().FrameEnded);
  EXPECT_TRUE(source.Drained());
  EXPECT_EQ(store.Ch1.Samples[0], 0x10 - 128);
  EXPECT_EQ(store.Ch2.Samples[0], 0x11 - 128);
  EXPECT_EQ(store.Ch1.Samples[1], -128);
  EXPECT_EQ(state.RxIndex, 3);
}

TEST_F(StreamDecoderTest, AtMost550BytesPerCall) {
  std::vector<std::uint8_t> samples(600);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0x01 + i % 0xFD;
  source.Arrive(samples);

  EXPECT_FALSE(Pump().FrameEnded);
  EXPECT_EQ(source.Consumed(), static_cast<std::size_t>(kMaxBytesPerPump));
  EXPECT_EQ(state.RxIndex, kMaxBytesPerPump);

  EXPECT_FALSE(Pump().FrameEnded) << "no frame end, no redraw";
  EXPECT_TRUE(source.Drained());
  EXPECT_EQ(state.RxIndex, 600);
  // Positions from 500 on are dropped by the store.
  EXPECT_EQ(store.Ch1.LastIndex, 249);
  EXPECT_EQ(store.Ch2.LastIndex, 249);
  EXPECT_EQ(store.Ch2.Samples[249], samples[499] - 128);
}

TEST_F(StreamDecoderTest, FrameStartsCountTowardsTheCap) {
  source.Arrive(std::vector<std::uint8_t>(kMaxBytesPerPump + 1, 0xFF));
  EXPECT_FALSE(Pump().FrameEnded);
  EXPECT_EQ(source.Consumed(), static_cast<std::size_t>(kMaxBytesPerPump));
}

TEST_F(StreamDecoderTest, SamplesWithoutFrameStartContinueFromTheIndexAtHand) {
  // Before the first frame start they are stored from 0.
  source.Arrive({0x90, 0x70});
  const PumpResult seen = Pump();
  EXPECT_FALSE(seen.FrameEnded);
  EXPECT_EQ(store.Ch1.Samples[0], 0x10);
  EXPECT_EQ(store.Ch2.Samples[0], -0x10);
  EXPECT_EQ(state.RxIndex, 2);
  EXPECT_TRUE(seen.SawSample);
  EXPECT_FALSE(seen.SawFrameStart);

  // A lost frame start: the next frame follows on from the previous frame's end.
  source.Arrive({0xFF, 0x81, 0x82, 0x00, 0x83, 0x84, 0x00});
  EXPECT_TRUE(Pump().FrameEnded);
  EXPECT_TRUE(Pump().FrameEnded);
  EXPECT_EQ(store.Ch2.Samples[1], 0x83 - 128);
  EXPECT_EQ(store.Ch1.Samples[2], 0x84 - 128);
  EXPECT_EQ(store.Ch2.Samples[2], -128);
  EXPECT_EQ(state.RxIndex, 6);
}

TEST_F(StreamDecoderTest, HoldLatchedAtFrameStartStoresNothingButKeepsTheCountdowns) {
  source.Arrive({0xFF, 0x90, 0x91, 0x00});
  ASSERT_TRUE(Pump().FrameEnded);
  const SampleStore held = store;

  source.Arrive({0xFF, 0x10, 0x11, 0x12, 0x00});
  const PumpResult seen = Pump(/*holdTicked=*/true);
  EXPECT_TRUE(seen.FrameEnded) << "the held picture is still redrawn at a frame end";
  EXPECT_TRUE(SameStore(store, held));
  EXPECT_EQ(state.RxIndex, 0);
  EXPECT_EQ(state.HoldLatched, 1);
  EXPECT_TRUE(seen.SawSample);
  EXPECT_TRUE(seen.SawFrameStart);
}

TEST_F(StreamDecoderTest, FrameInProgressWhenHoldIsTickedIsStoredToItsEnd) {
  source.Arrive({0xFF, 0x90, 0x91});
  EXPECT_FALSE(Pump().FrameEnded);
  source.Arrive({0x92, 0x93, 0x00});
  EXPECT_TRUE(Pump(/*holdTicked=*/true).FrameEnded);
  EXPECT_EQ(store.Ch1.Samples[1], 0x92 - 128);
  EXPECT_EQ(store.Ch2.Samples[1], 0x93 - 128);
  EXPECT_EQ(store.Ch1.Samples[2], -128);
  EXPECT_EQ(state.HoldLatched, 0);
}

TEST_F(StreamDecoderTest, HoldUntickedMidFrameResumesAtTheNextFrameStart) {
  source.Arrive({0xFF, 0x90, 0x91});
  EXPECT_FALSE(Pump(/*holdTicked=*/true).FrameEnded);
  EXPECT_TRUE(SameStore(store, SampleStore{}));

  source.Arrive({0x92});
  EXPECT_FALSE(Pump(/*holdTicked=*/true).FrameEnded)
      << "the latch outlasts the call while Hold is ticked";

  // The rest of this frame would land from index 0 with the channels swapped: it is not stored.
  source.Arrive({0x93, 0x94, 0x00});
  EXPECT_TRUE(Pump(/*holdTicked=*/false).FrameEnded);
  EXPECT_TRUE(SameStore(store, SampleStore{}));

  source.Arrive({0xFF, 0x20, 0xA0, 0x00});
  EXPECT_TRUE(Pump(/*holdTicked=*/false).FrameEnded);
  EXPECT_EQ(state.HoldLatched, 0);
  EXPECT_EQ(store.Ch1.Samples[0], 0x20 - 128);
  EXPECT_EQ(store.Ch2.Samples[0], 0xA0 - 128);
  EXPECT_EQ(store.Ch1.Samples[1], -128);
}

/// Frames of 4 samples a channel; frame k carries 0x10 + k on CH1 and 0x80 + k on CH2, so that a
/// stored picture tells which frame, and which channel, each slot came from.
struct HoldToggleRow {
  const char* what;
  std::uint32_t seed;  ///< of the byte positions where Hold flips
};

class HoldToggleTest : public StreamDecoderTest,
                       public testing::WithParamInterface<HoldToggleRow> {};

TEST_P(HoldToggleTest, HoldFlippedAtAnyByteNeverLeavesAPartFrameOrSwappedChannels) {
  constexpr int kFrames = 40;
  constexpr int kSamplesPerChannel = 4;
  std::uint32_t random = GetParam().seed;
  bool hold = false;
  int framesStored = 0;
  for (int k = 0; k < kFrames; ++k) {
    std::vector<std::uint8_t> frame{0xFF};
    for (int n = 0; n < kSamplesPerChannel; ++n) {
      frame.push_back(static_cast<std::uint8_t>(0x10 + k));
      frame.push_back(static_cast<std::uint8_t>(0x80 + k));
    }
    frame.push_back(0x00);
    for (const std::uint8_t byte : frame) {
      random = random * 1664525u + 1013904223u;
      if ((random >> 28) < 5) hold = !hold;  // flips at about one byte in three
      source.Arrive({byte});
      if (!Pump(hold).FrameEnded) continue;
      if (store.Ch1.LastIndex == 0) continue;  // nothing stored yet
      ASSERT_EQ(store.Ch1.LastIndex, kSamplesPerChannel) << "frame " << k;
      ASSERT_EQ(store.Ch2.LastIndex, kSamplesPerChannel - 1) << "frame " << k;
      const std::int32_t shown = store.Ch1.Samples[0] + 128 - 0x10;
      for (int slot = 0; slot < kSamplesPerChannel; ++slot) {
        ASSERT_EQ(store.Ch1.Samples[slot], 0x10 + shown - 128) << "frame " << k << " slot " << slot;
        ASSERT_EQ(store.Ch2.Samples[slot], 0x80 + shown - 128) << "frame " << k << " slot " << slot;
      }
      if (shown == k) ++framesStored;
    }
  }
  EXPECT_GT(framesStored, 0) << "the schedule never let a frame through";
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, HoldToggleTest,
    testing::Values(HoldToggleRow{"Seed1", 1}, HoldToggleRow{"Seed2", 2},
                    HoldToggleRow{"Seed3", 12345}, HoldToggleRow{"Seed4", 0xC0FFEE},
                    HoldToggleRow{"Seed5", 777}, HoldToggleRow{"Seed6", 31337}),
    [](const testing::TestParamInfo<HoldToggleRow>& info) { return info.param.what; });

TEST_F(StreamDecoderTest, RunningIndexStopsAtItsTopInsteadOfOverflowing) {
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  state.RxIndex = kTop - 1;
  source.Arrive({0x90, 0x91, 0x92});
  const PumpResult seen = Pump();
  EXPECT_FALSE(seen.FrameEnded);
  EXPECT_EQ(state.RxIndex, kTop);
  EXPECT_TRUE(SameStore(store, SampleStore{}));
  EXPECT_TRUE(seen.SawSample);
}

// What the screen would show at each frame end, and where the decoder stands at the end.
struct Outcome {
  std::vector<SampleStore> atFrameEnds;
  SampleStore store;
  std::int32_t rxIndex;

  bool operator==(const Outcome& other) const {
    if (atFrameEnds.size() != other.atFrameEnds.size() || rxIndex != other.rxIndex) return false;
    for (std::size_t i = 0; i < atFrameEnds.size(); ++i)
      if (!SameStore(atFrameEnds[i], other.atFrameEnds[i])) return false;
    return SameStore(store, other.store);
  }
};

/// Feeds the stream in pieces that end at the given places, pumping after each piece until
/// everything that has arrived is read, as the timer would.
Outcome Decode(const std::vector<std::uint8_t>& stream, const std::vector<std::size_t>& cuts) {
  ByteBufferSource source;
  Outcome out{{}, SampleStore{}, 0};
  ReceiveState state;
  std::size_t from = 0;
  auto feedUpTo = [&](std::size_t to) {
    source.Arrive(std::vector<std::uint8_t>(stream.begin() + from, stream.begin() + to));
    from = to;
    for (std::size_t calls = 0; !source.Drained() && calls <= stream.size(); ++calls)
      if (PumpStream(source, out.store, false, state).FrameEnded)
        out.atFrameEnds.push_back(out.store);
  };
  for (std::size_t cut : cuts) feedUpTo(cut);
  feedUpTo(stream.size());
  out.rxIndex = state.RxIndex;
  return out;
}

std::vector<std::uint8_t> MixedStream() {
  std::vector<std::uint8_t> s = {0x85, 0x86};  // before the first frame start
  auto frame = [&s](int samples, std::uint8_t first, bool withStart, bool withEnd) {
    if (withStart) s.push_back(0xFF);
    for (int i = 0; i < samples; ++i) s.push_back(static_cast<std::uint8_t>(first + i % 200));
    if (withEnd) s.push_back(0x00);
  };
  frame(500, 0x10, true, true);  // a full frame
  frame(7, 0x40, true, true);    // a short one
  frame(9, 0x50, false, true);   // its start lost: follows on from the previous end
  frame(530, 0x20, true, true);  // longer than the store, spans the 550 cap with its start
  frame(12, 0x60, true, false);  // its end lost
  frame(3, 0x70, true, true);
  s.push_back(0xFF);  // a lone start at the end
  return s;
}

TEST(StreamDecoderSplit, StreamSplitAnywhereDecodesAsInOneGo) {
  const std::vector<std::uint8_t> stream = MixedStream();
  const Outcome whole = Decode(stream, {});
  ASSERT_EQ(whole.atFrameEnds.size(), 5u);

  for (std::size_t cut = 1; cut < stream.size(); ++cut)
    ASSERT_TRUE(Decode(stream, {cut}) == whole) << "split at byte " << cut;
}

TEST(StreamDecoderSplit, StreamArrivingByteByByteDecodesAsInOneGo) {
  const std::vector<std::uint8_t> stream = MixedStream();
  std::vector<std::size_t> everyByte;
  for (std::size_t cut = 1; cut < stream.size(); ++cut) everyByte.push_back(cut);
  EXPECT_TRUE(Decode(stream, everyByte) == Decode(stream, {}));
}

}  // namespace
