// SPDX-License-Identifier: GPL-3.0-or-later
// The receive path and the control frame encoder on their hot paths: how fast, and with no heap
// allocation in the steady state.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "bench/AllocationCounter.h"
#include "scope/PanelScale.h"
#include "scope/SampleStore.h"
#include "serial/ControlFrame.h"
#include "serial/StreamDecoder.h"
#include "wire/ControlFrameLayout.h"

using namespace scope;
using namespace serial;

namespace {

constexpr double kLineBytesPerSecond = 5760.0;  ///< 57600 baud, 10 bits per character
constexpr std::size_t kFrameBytes = 1 + kPositionsPerFrame + 1;

/// A device that never stops: full frames (0xFF, 500 samples, 0x00) over and over.
class RepeatingFrameSource {
 public:
  RepeatingFrameSource() {
    frame_[0] = kFrameStart;
    for (std::size_t i = 1; i <= kPositionsPerFrame; ++i)
      frame_[i] = static_cast<std::uint8_t>(0x01 + i % 0xFD);  // never 0x00 or 0xFF
    frame_[kFrameBytes - 1] = kFrameEnd;
  }
  int ReadByte() {
    const int byte = frame_[next_];
    if (++next_ == kFrameBytes) next_ = 0;
    ++bytesRead_;
    return byte;
  }
  std::int64_t BytesRead() const { return bytesRead_; }

 private:
  std::array<std::uint8_t, kFrameBytes> frame_{};
  std::size_t next_ = 0;
  std::int64_t bytesRead_ = 0;
};

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}

// One call per iteration reads exactly one frame, up to its end.
void BM_PumpStreamFullFrames(benchmark::State& state) {
  RepeatingFrameSource source;
  SampleStore store{};
  ReceiveState receive;
  const std::uint64_t allocationsBefore = HeapAllocationCount();
  for (auto _ : state) {
    const PumpResult seen = PumpStream(source, store, false, receive);
    benchmark::DoNotOptimize(seen);
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, allocationsBefore);
  state.SetBytesProcessed(source.BytesRead());
  // Seconds of a busy 57600-baud line decoded per second: the margin over the real stream.
  state.counters["line_seconds"] = benchmark::Counter(
      static_cast<double>(source.BytesRead()) / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PumpStreamFullFrames);

void BM_EncodeControlFrame(benchmark::State& state) {
  // The start-up panel: 500mV on both, both traces at "Home", the gains at x1.
  const ChannelPanel home{.RangeIndex = 4,
                          .Ac = false,
                          .GainCode = wire::SentCode(150, 150),
                          .GainMax = 150,
                          .Position = 100,
                          .PositionMax = 200};
  ScopePanel panel{.Ch = {home, home},
                   .TimeBaseIndex = 2,
                   .Magnify = false,
                   .MagnifyStart = 0,
                   .TrigSourceIndex = 0,
                   .TrigSlopeIndex = 1,
                   .TrigModeIndex = 0,
                   .TrigLevelPosition = 125,
                   .Hold = false};
  panel.Ch[1].Ac = true;
  bool resetPending = false;
  const std::uint64_t allocationsBefore = HeapAllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(panel);
    ControlFrame frame = EncodeControlFrame(panel, resetPending);
    benchmark::DoNotOptimize(frame);
    resetPending = !resetPending;
  }
  ReportAllocations(state, allocationsBefore);
}
BENCHMARK(BM_EncodeControlFrame);

}  // namespace
