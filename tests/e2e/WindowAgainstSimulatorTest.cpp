// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window against karu-sim in a child process, over the simulator's pseudo-terminal:
// the window's own 20 ms timer runs in the event loop on the real millisecond clock, the samples
// come from the simulated device at the pace of a 57600-baud line, and what reached the device is
// read back from the simulator's control log.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "scope/AcquisitionCycle.h"
#include "tests/e2e/ControlLogFile.h"
#include "tests/e2e/SimulatorWindowFixture.h"

using namespace app::instrument;
using namespace app;
using namespace scope;
using namespace serial;

namespace {

constexpr int kLastSlot = 249;  ///< the last slot a full frame writes on each channel
constexpr int kPixels = kScreenWidth * kScreenHeight;

/// Lowest and highest level of a channel's full frame.
struct Span {
  int Min;
  int Max;
  bool Within(int low, int high) const { return Min >= low && Max <= high; }
  /// Reaches out to `amplitude` levels either way, give or take `slack`.
  bool Reaches(int amplitude, int slack) const {
    return Max >= amplitude - slack && Max <= amplitude + slack && Min <= -amplitude + slack &&
           Min >= -amplitude - slack;
  }
};

std::ostream& operator<<(std::ostream& out, const Span& span) {
  return out << span.Min << ".." << span.Max;
}

Span SpanOf(const ChannelBuffer& channel) {
  const auto [min, max] = std::minmax_element(channel.Samples, channel.Samples + kLastSlot + 1);
  return {*min, *max};
}

bool SameStore(const SampleStore& a, const SampleStore& b) {
  return std::memcmp(&a, &b, sizeof(SampleStore)) == 0;
}

std::vector<std::uint32_t> CopyOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kPixels};
}

class WindowAgainstSimulator : public SimulatorWindowTest {
 protected:
  /// Starts karu-sim with `options` and builds the window on its port; from here on the window's
  /// timer runs whenever the test waits.
  void StartWithSimulator(std::vector<std::string> options = {}) {
    ASSERT_NO_FATAL_FAILURE(StartWindowOnSimulator(options));
    ASSERT_TRUE(shown.empty()) << "start-up reported: " << shown.front();
    ASSERT_EQ(form->CB_VMODE->Text(), "BOTH");
    // Runs after the window's own handler of the same tick.
    QObject::connect(form->Timer1, &QTimer::timeout, form.get(), [this] { AfterTick(); });
  }

  /// The control log once it holds at least `lines` lines, or as it stands after kPatience.
  std::vector<LoggedFrame> LogWithAtLeast(std::size_t lines) {
    std::vector<LoggedFrame> log;
    RunUntil([&] {
      log = ReadControlLog(LogPath());
      return log.size() >= lines;
    });
    return log;
  }

  std::size_t PixelsOf(std::uint32_t color) const {
    const ScreenPicture& picture = form->Image1->Picture();
    std::size_t count = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) count += picture.ColorAt(x, y) == color;
    }
    return count;
  }

  /// What the ticks did, looked at right after each tick.
  void AfterTick() {
    // Both countdowns are run down before the receive and send steps that reload them.
    if (form->Instrument.Countdowns().SendCountdownMs == kSendPeriodMs) ++framesSent;
    if (form->Instrument.Countdowns().TrigLampMs == kTrigLampReloadMs) ++frameStarts;
    const bool full = form->Instrument.Samples().Ch1.LastIndex == kLastSlot &&
                      form->Instrument.Samples().Ch2.LastIndex == kLastSlot;
    if (full && !wasFull) {
      ++completeFrames;
      lastFrame = form->Instrument.Samples();
    }
    wasFull = full;
    if (frozenStore && (!SameStore(*frozenStore, form->Instrument.Samples()) ||
                        CopyOf(form->Image1->Picture()) != frozenPicture)) {
      changedWhileFrozen = true;
    }
  }

  int framesSent = 0;   ///< control frames the window has written
  int frameStarts = 0;  ///< ticks that received a frame start
  int completeFrames = 0;
  bool wasFull = false;
  SampleStore lastFrame{};                   ///< the store as it was at the latest frame end
  std::unique_ptr<SampleStore> frozenStore;  ///< when set, every tick compares against it
  std::vector<std::uint32_t> frozenPicture;
  bool changedWhileFrozen = false;
};

// The device's defaults are a 1 V sine on CH1 and a 0.5 V square on CH2, and it powers up at
// 1 V a division; the panel's 500 mV a division (31.25 levels a division) shows them at 62 and 31
// levels either way once the window's control frames have reached it.
TEST_F(WindowAgainstSimulator, LiveFramesFillTheStoreAndBothTracesAreDrawn) {
  StartWithSimulator();

  const bool live = RunUntil([&] {
    return completeFrames > 0 && SpanOf(lastFrame.Ch1).Reaches(62, 7) &&
           SpanOf(lastFrame.Ch2).Reaches(31, 3);
  });
  EXPECT_TRUE(live) << completeFrames << " full frames; the last spans CH1 "
                    << SpanOf(lastFrame.Ch1) << " and CH2 " << SpanOf(lastFrame.Ch2);

  // Each trace runs across the whole screen.
  const bool drawn = RunUntil([&] {
    return PixelsOf(form->ColorCH1Pen) >= kScreenWidth / 2 &&
           PixelsOf(form->ColorCH2Pen) >= kScreenWidth / 2;
  });
  EXPECT_TRUE(drawn) << "CH1 pixels " << PixelsOf(form->ColorCH1Pen) << ", CH2 pixels "
                     << PixelsOf(form->ColorCH2Pen);
  EXPECT_TRUE(shown.empty());
}

TEST_F(WindowAgainstSimulator, RangeChangeShowsInTheFollowingFrames) {
  StartWithSimulator();
  ASSERT_TRUE(RunUntil([&] { return SpanOf(lastFrame.Ch1).Reaches(62, 7); }));

  form->CB_RNG1->SetItemIndex(7);  // 5 V a division: the 1 V sine spans 6 levels either way
  const bool smaller = RunUntil([&] {
    const Span ch1 = SpanOf(lastFrame.Ch1);
    return ch1.Within(-8, 8) && ch1.Max > ch1.Min;
  });
  EXPECT_TRUE(smaller) << "CH1 still spans " << SpanOf(lastFrame.Ch1);
  EXPECT_TRUE(SpanOf(lastFrame.Ch2).Reaches(31, 3)) << "CH2 spans " << SpanOf(lastFrame.Ch2);
}

struct KnobChange {
  const char* Name;
  std::function<void(TForm1&)> Act;
  std::function<bool(const ControlFrame&)> CarriedIn;  ///< the changed field, as the device sees it
};

// The frame the window sends next: its panel, with "Res." if it was pressed since the last one.
ControlFrame NextFrameOf(const TForm1& form) {
  return EncodeControlFrame(form.ReadPanel(), form.Instrument.ResetPending());
}

// The device accepts every control frame the window writes, so line n of its log is the window's
// frame n: the first frame written after a change must carry it.
TEST_F(WindowAgainstSimulator, EachKnobChangeReachesTheDeviceInTheNextControlFrame) {
  const KnobChange changes[] = {
      {"CH1 range 5V", [](TForm1& f) { f.CB_RNG1->SetItemIndex(7); },
       [](const ControlFrame& b) { return (b[1] & 0x07) == 7; }},
      {"time base 5 mS", [](TForm1& f) { f.CB_TMDIV->SetItemIndex(3); },
       [](const ControlFrame& b) { return b[3] == 0x83; }},
      {"trigger mode SINGLE", [](TForm1& f) { f.CB_TRG_MD->SetItemIndex(2); },
       [](const ControlFrame& b) { return (b[4] & 0x07) == 2; }},
      {"Res. pressed", [](TForm1& f) { f.PB_RESClick(nullptr); },
       [](const ControlFrame& b) { return (b[4] & 0x08) != 0; }},
  };
  StartWithSimulator();
  ASSERT_TRUE(RunUntil([&] { return framesSent >= 2; }));

  for (const KnobChange& change : changes) {
    SCOPED_TRACE(change.Name);
    const ControlFrame previous = NextFrameOf(*form);
    const auto sentBefore = static_cast<std::size_t>(framesSent);
    change.Act(*form);
    const ControlFrame expected = NextFrameOf(*form);
    ASSERT_TRUE(change.CarriedIn(expected));
    ASSERT_FALSE(change.CarriedIn(previous));

    const auto log = LogWithAtLeast(sentBefore + 2);
    ASSERT_GE(log.size(), sentBefore + 2)
        << "the device logged " << log.size() << " of " << framesSent << " control frames";
    EXPECT_EQ(log[sentBefore - 1].Bytes, previous) << log[sentBefore - 1].Line;
    EXPECT_EQ(log[sentBefore].Bytes, expected) << log[sentBefore].Line;
    // The panel stays as it is now; a reset request went out in one frame only.
    EXPECT_EQ(log[sentBefore + 1].Bytes, NextFrameOf(*form)) << log[sentBefore + 1].Line;
  }
  EXPECT_LE(ReadControlLog(LogPath()).size(), static_cast<std::size_t>(framesSent));
}

TEST_F(WindowAgainstSimulator, HoldFreezesStoreAndPictureWhileFramesKeepArriving) {
  StartWithSimulator({"--ch2", "noise"});  // no two frames alike
  ASSERT_TRUE(RunUntil([&] { return completeFrames >= 1; }));
  const SampleStore earlier = lastFrame;
  ASSERT_TRUE(RunUntil([&] { return !SameStore(lastFrame, earlier); }))
      << "the live frames never changed";

  form->CB_HOLD->SetChecked(true);
  ASSERT_TRUE(RunUntil([&] { return form->Instrument.Receive().HoldLatched == 1; }));
  // Once the frame that set the latch has ended, the picture shows the held samples.
  const int startsAtLatch = frameStarts;
  ASSERT_TRUE(RunUntil([&] { return frameStarts > startsAtLatch; }));
  frozenStore = std::make_unique<SampleStore>(form->Instrument.Samples());
  frozenPicture = CopyOf(form->Image1->Picture());

  const int startsAtFreeze = frameStarts;
  ASSERT_TRUE(RunUntil([&] { return frameStarts >= startsAtFreeze + 5; }))
      << "frames stopped arriving under Hold";
  EXPECT_FALSE(changedWhileFrozen);
  EXPECT_GT(form->Instrument.Countdowns().NoSignalMs,
            0);  // the held frames' bytes still count as a signal
  EXPECT_GE(PixelsOf(form->ColorCH1Pen), static_cast<std::size_t>(kScreenWidth / 2));

  // Unticked, the store follows the device again.
  frozenStore.reset();
  form->CB_HOLD->SetChecked(false);
  const SampleStore held = form->Instrument.Samples();
  EXPECT_TRUE(RunUntil([&] { return !SameStore(lastFrame, held); }));
}

}  // namespace
