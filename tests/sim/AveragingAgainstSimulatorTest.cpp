// SPDX-License-Identifier: GPL-3.0-or-later
// Averaging a noisy sine from the simulated device, through the stream decoder: the frame-to-frame
// spread of Vpp shrinks roughly as one over the square root of the records averaged.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "analysis/AnalysisChain.h"
#include "scope/Measurements.h"
#include "scope/PanelScale.h"
#include "scope/SampleStore.h"
#include "serial/StreamDecoder.h"
#include "sim/SimDevice.h"

using namespace sim;

namespace {

using std::chrono::milliseconds;

constexpr int kGainMax = 150;
constexpr int kPositionMax = 200;
constexpr int kRange500mV = 4;
constexpr int kTimeBase1ms = 1;

struct ByteSource {
  std::span<const std::uint8_t> bytes;
  std::size_t next = 0;
  int ReadByte() { return next < bytes.size() ? bytes[next++] : -1; }
};

/// Vpp of CH1's reading for every frame the device sends within `span`, once the mean holds all
/// the records it covers (count 1: no averaging).
std::vector<double> VppOfEveryFrame(int count, SimTime span) {
  // The noisy sine on CH1; the trigger on CH2's clean copy of it, so that noise on the trigger's
  // slope never starts a frame at another phase.
  const SignalShape noisySine{WaveShape::Sine, 1000, 1.0, 0, 0.2};
  SimDevice device(noisySine, {WaveShape::Sine, 1000, 1.0, 0});
  DeviceSettings settings = kPowerOnSettings;
  settings.Channel[0] = {kRange500mV, false, 100, 0};
  settings.Channel[1] = {kRange500mV, false, 100, 0};
  settings.TriggerSource = 1;
  settings.TimeBaseCode = kTimeBase1ms;
  device.Apply(settings, SimTime{0});

  scope::AcquisitionRecord record{};
  record.Panel.Ch[0] = {kRange500mV, false, 0, kGainMax, kPositionMax - 100, kPositionMax};
  record.Panel.TimeBaseIndex = kTimeBase1ms;
  analysis::AnalysisChain chain;
  analysis::AnalysisOptions options;
  options.Averaging = count > 1;
  options.AverageCount = std::max(count, analysis::kFewestAveraged);
  chain.SetOptions(options);

  scope::SampleStore store{};
  serial::ReceiveState receive;
  std::vector<double> vpp;
  std::array<std::uint8_t, 4096> buffer{};
  std::array<std::uint8_t, scope::kPositionsPerFrame> frame{};
  for (SimTime now{0}; now < span; now += milliseconds{1}) {
    const std::size_t n = device.Produce(now, buffer);
    ByteSource source{std::span(buffer.data(), n)};
    while (source.next < n) {
      if (!serial::PumpStream(source, store, false, receive).FrameEnded) continue;
      // The frame as the instrument keeps it: both channels' samples interleaved.
      const scope::ChannelSamples ch1 = scope::DrawnSamples(store.Ch1);
      const scope::ChannelSamples ch2 = scope::DrawnSamples(store.Ch2);
      const int samples = std::min(ch1.Count, ch2.Count);
      if (samples < scope::kSamplesPerChannel - 1) continue;  // a whole frame
      for (int i = 0; i < samples; ++i) {
        frame[2 * i] = static_cast<std::uint8_t>(ch1.Levels[i] + 128);
        frame[2 * i + 1] = static_cast<std::uint8_t>(ch2.Levels[i] + 128);
      }
      scope::FillRecordSamples(record, frame.data(), 2 * static_cast<std::size_t>(samples));
      ++record.Sequence;
      chain.Take(record);
      if (count > 1 && chain.AveragesTaken() < count) continue;
      const scope::AcquisitionRecord& reading = chain.Reading();
      const scope::MeasuredValues values = scope::ValuesOf(
          scope::MeasureChannel(reading.Channel(0)), scope::ScaleOf(reading.Panel, 0));
      vpp.push_back(values.Vpp);
    }
  }
  return vpp;
}

double StandardDeviation(const std::vector<double>& values) {
  double mean = 0;
  for (const double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double squares = 0;
  for (const double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

TEST(AveragingAgainstSimulatorTest, TheSpreadOfVppShrinksAsOneOverTheRootOfTheCount) {
  const SimTime span = std::chrono::seconds{40};
  const std::vector<double> single = VppOfEveryFrame(1, span);
  ASSERT_GE(single.size(), 200u);
  const double spread1 = StandardDeviation(single);
  ASSERT_GT(spread1, 0.0);
  for (const int count : {4, 16}) {
    const std::vector<double> averaged = VppOfEveryFrame(count, span);
    ASSERT_GE(averaged.size(), 100u) << count;
    const double ratio = StandardDeviation(averaged) / spread1;
    const double expected = 1.0 / std::sqrt(count);
    EXPECT_GT(ratio, 0.7 * expected) << "averaging " << count;
    EXPECT_LT(ratio, 1.4 * expected) << "averaging " << count;
  }
}

}  // namespace
