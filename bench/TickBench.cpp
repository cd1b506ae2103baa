// SPDX-License-Identifier: GPL-3.0-or-later
// One whole 20 ms tick of the real main window with a full frame waiting at its port: the
// countdowns, the lamp, receiving and storing 500 samples, the control frame every fifth tick and
// the redraw at the frame end. The port is a pseudo-terminal whose other side plays the device.
// The tick must not allocate in the steady state. When the window is shown, Qt repaints what the
// tick presented between two ticks; its allocations are reported apart, as allocs_between_ticks.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "app/KARUmain.h"
#include "app/platform/PlatformHooks.h"
#include "bench/AllocationCounter.h"
#include "scope/AcquisitionCycle.h"
#include "serial/StreamDecoder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TestApplication.h"

using namespace app::platform;
using namespace app;
using namespace scope;
using namespace serial;

namespace {

constexpr std::uint32_t kTickMs = 20;
constexpr std::size_t kFrameBytes = 1 + kPositionsPerFrame + 1;  ///< 0xFF, 500 samples, 0x00
constexpr int kWarmUpTicks = 10;  ///< first draws, first control frames: not the steady state

/// One frame of a sine on CH1 and a triangle on CH2, as the device sends it; the sine starts
/// `shift` slots later, so that frames with different shifts are different pictures.
std::array<std::uint8_t, kFrameBytes> MakeFrame(int shift) {
  std::array<std::uint8_t, kFrameBytes> frame{};
  frame.front() = kFrameStart;
  for (int slot = 0; slot < kPositionsPerFrame / 2; ++slot) {
    const double sine = 100.0 * std::sin((slot + shift) * 2.0 * std::numbers::pi / 25.0);
    const int triangle = std::abs(slot % 50 - 25) * 4 - 50;
    frame[1 + 2 * slot] = static_cast<std::uint8_t>(128 + static_cast<int>(sine));
    frame[2 + 2 * slot] = static_cast<std::uint8_t>(128 + triangle);
  }
  frame.back() = kFrameEnd;
  return frame;
}

/// The desktop hooks made silent, and the settings file in a private folder.
class QuietDesktop {
 public:
  explicit QuietDesktop(const std::string& portName) {
    folder_ = std::filesystem::temp_directory_path() / ("karu-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "karu.ini")
        << "[CommPort]\nPortNo=" << portName << "\nBaud=57600\n[Panel_Setting]\nV-Mode=2\n";
    PlatformHooks& hooks = Platform();
    hooks.Beep = [] {};
    hooks.ShowMessage = [](const QString&) {};
    hooks.ShowError = [](const QString&) {};
    hooks.AskOkCancel = [](const QString&, const QString&) { return false; };
    hooks.ExecutablePath = [this] { return (folder_ / "karu").string(); };
  }
  ~QuietDesktop() {
    ResetPlatformHooks();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

// state.range(0): 0 = the window hidden, 1 = shown, with its repaints handled between ticks.
void BM_TimerTickWithFullFrame(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  TestApplication();
  PseudoTerminal device;  // the device's side; the window opens the other by its name
  if (!device.Ready()) return state.SkipWithError("no pseudo-terminal");
  QuietDesktop desktop(device.PortName());
  FakeClock clock;
  clock.now = 1'000'000;

  TForm1 form;
  form.Timer1->stop();  // only the ticks below run
  form.Instrument.SetClock(clock);
  if (form.Instrument.Port().Opened != 1)
    return state.SkipWithError("the window did not open its port");
  if (shown) form.show();
  // Two pictures in turn, so that every tick has something new to show.
  const std::array frames{MakeFrame(0), MakeFrame(5)};
  std::size_t next = 0;

  // One tick with a full frame waiting; false when the frame did not arrive or was not taken whole.
  std::uint64_t allocations = 0;
  std::uint64_t betweenTicks = 0;
  auto tick = [&](bool timed) {
    if (timed) state.PauseTiming();
    device.Drain();
    if (shown) {
      const std::uint64_t before = HeapAllocationCount();
      QCoreApplication::processEvents();
      betweenTicks += HeapAllocationCount() - before;
    }
    const auto& frame = frames[next];
    next = 1 - next;
    const bool arrived =
        device.Send(frame) && AwaitWaitingAtPort(form.Instrument.Port().Handle, kFrameBytes);
    clock.now += kTickMs;
    if (timed) state.ResumeTiming();
    const std::uint64_t before = HeapAllocationCount();
    form.Timer1Timer(nullptr);
    allocations += HeapAllocationCount() - before;
    // 500 samples and the frame end stored from index 0.
    return arrived &&
           form.Instrument.Receive().RxIndex == static_cast<std::int32_t>(kFrameBytes - 1);
  };

  for (int i = 0; i < kWarmUpTicks; ++i) {
    if (!tick(false)) return state.SkipWithError("warm-up tick did not take a whole frame");
  }
  allocations = 0;
  betweenTicks = 0;
  for (auto _ : state) {
    if (!tick(true)) {
      state.SkipWithError("a tick did not take the whole frame");
      break;
    }
  }
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  if (shown) {
    state.counters["allocs_between_ticks"] =
        benchmark::Counter(static_cast<double>(betweenTicks), benchmark::Counter::kAvgIterations);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_TimerTickWithFullFrame)
    ->ArgName("shown")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
