// SPDX-License-Identifier: GPL-3.0-or-later
// Known signals from the simulated device, through the stream decoder and the sample store, read
// by the screen's measurements: what a bench user sees for a signal whose answer is known.

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "scope/Measurements.h"
#include "scope/PanelScale.h"
#include "scope/SampleStore.h"
#include "serial/StreamDecoder.h"
#include "sim/SimDevice.h"

using namespace sim;
using scope::ChannelPanel;
using scope::FixedText;
using scope::kMeasurementLines;
using scope::MeasurementLines;
using scope::MeasurementScale;
using scope::SampleStore;

namespace {

using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

constexpr int kGainMax = 150;
constexpr int kPositionMax = 200;

struct ByteSource {
  std::span<const std::uint8_t> bytes;
  std::size_t next = 0;
  int ReadByte() { return next < bytes.size() ? bytes[next++] : -1; }
};

/// The measurement lines of CH1 for every frame the device sends within `span`, as the screen
/// shows them with the panel set as the device is.
std::vector<Lines> MeasuredFrames(const SignalShape& signal, const DeviceSettings& settings,
                                  SimTime span) {
  SimDevice device(signal, {WaveShape::Dc, 0, 0, 0});
  device.Apply(settings, SimTime{0});
  const ChannelSettings& ch1 = settings.Channel[0];
  // The panel sends the position slider's maximum minus its place: the slider is at 200 - code.
  const ChannelPanel panel{
      ch1.RangeCode, ch1.AcCoupled, ch1.GainCode, kGainMax, kPositionMax - ch1.Position,
      kPositionMax};
  const double secondsPerSample = scope::MicrosecondsPerSample(settings.TimeBaseCode) * 1e-6;
  const MeasurementScale scale{scope::VoltsPerLevel(panel), secondsPerSample,
                               scope::PositionOffCentre(panel)};

  SampleStore store{};
  serial::ReceiveState receive;
  std::vector<Lines> frames;
  std::array<std::uint8_t, 4096> buffer{};
  for (SimTime now{0}; now < span; now += milliseconds{1}) {
    const std::size_t n = device.Produce(now, buffer);
    ByteSource source{std::span(buffer.data(), n)};
    while (source.next < n) {
      if (!serial::PumpStream(source, store, false, receive).FrameEnded) continue;
      FixedText lines[kMeasurementLines];
      MeasurementLines(scope::MeasureChannel(store.Ch1), scale, lines);
      frames.push_back({std::string(lines[0].View()), std::string(lines[1].View()),
                        std::string(lines[2].View())});
    }
  }
  return frames;
}

DeviceSettings Panel(int rangeCode, int timeBaseCode, int gainCode = 0, int position = 100) {
  DeviceSettings s = kPowerOnSettings;
  s.Channel[0] = {rangeCode, false, position, gainCode};
  s.TimeBaseCode = timeBaseCode;
  return s;
}

/// A reading's number in volts or seconds or hertz: "-250mV" is -0.25, "1.00kHz" 1000.
double ValueOf(const std::string& line, std::size_t at) {
  const std::string text = line.substr(at, 7);
  std::size_t used = 0;
  const double number = std::stod(text, &used);
  switch (text[used]) {
    case 'u':
      return number * 1e-6;
    case 'm':
      return number * 1e-3;
    case 'k':
      return number * 1e3;
    default:
      return number;
  }
}

// Where a line holds its two marks and values: "Vpp>  813mV Frq~  500Hz".
constexpr std::size_t kLeftMark = 3, kLeftValue = 4, kRightMark = 15, kRightValue = 16;

/// Known answers: volts on the screen's scale, and the frequency.
struct Answer {
  double vpp, max, min, mean, frequency;
};

struct KnownSignal {
  const char* what;
  SignalShape signal;
  DeviceSettings settings;
  Answer answer;
  std::string marks;  ///< of Vpp, Frq, Max, Per, Min, Avg
};

TEST(KnownSignalsMeasured, EachReadsItsKnownValuesOrItsFlagTheSameInEveryFrame) {
  constexpr double kOffset = 47 * 0.0064;  // 47 levels of 6.4 mV
  const KnownSignal cases[] = {
      // 0.25 V peak at 500mV X2.5 (the readout's 200 mV a division).
      {"sine 0.25 V at 500mV, gain X2.5",
       {WaveShape::Sine, 1000, 0.25, 0},
       Panel(4, 1, 150),
       {0.5, 0.25, -0.25, 0, 1000},
       "      "},
      // The position moves the trace up 47 levels: Vpp and the timing stay, the extremes and
      // the mean count from the centre line and say so.
      {"the same, position up 1.5 divisions",
       {WaveShape::Sine, 1000, 0.25, 0},
       Panel(4, 1, 150, 147),
       {0.5, 0.25 + kOffset, -0.25 + kOffset, kOffset, 1000},
       "  * **"},
      // 0.8 V peak is eight divisions at 100mV: clipped at both edges, flagged, not measured.
      {"triangle 0.8 V at 100mV (clipped)",
       {WaveShape::Triangle, 500, 0.8, 0},
       Panel(2, 1),
       {0, 0, 0, 0, 500},
       "> > <?"},
      {"zero-mean triangle 1 V at 500mV",
       {WaveShape::Triangle, 300, 1.0, 0},
       Panel(4, 2),
       {2.0, 1.0, -1.0, 0, 300},
       "      "},
      // 2.5 kS/s: a 2 kHz sine shows as a 500 Hz one of five samples a period, taken from the
      // trigger at 0 V on: at 0, 72, 144, 216 and 288 degrees, so its peaks read sin 72 = 0.951.
      {"sine 2 kHz at 10 ms/div (aliased)",
       {WaveShape::Sine, 2000, 1.0, 0},
       Panel(4, 4),
       {1.902, 0.951, -0.951, 0, 500},
       " ~ ~  "},
      {"square 1 kHz 1 V at 1V",
       {WaveShape::Square, 1000, 1.0, 0},
       Panel(5, 1),
       {2.0, 1.0, -1.0, 0, 1000},
       "      "},
      // 20 samples a period of a ramp from -2 V to 2 V: the samples step by 0.2 V from -2 V to
      // 1.8 V, and their mean is -0.1 V.
      {"sawtooth 250 Hz 2 V at 1V",
       {WaveShape::Sawtooth, 250, 2.0, 0},
       Panel(5, 3),
       {3.8, 1.8, -2.0, -0.1, 250},
       "      "},
  };
  for (const KnownSignal& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Lines> frames = MeasuredFrames(c.signal, c.settings, milliseconds{3000});
    ASSERT_GE(frames.size(), 3u);
    for (std::size_t f = 1; f < frames.size(); ++f) {
      ASSERT_EQ(frames[f], frames[0]) << "frame " << f << " differs from the first";
    }
    const Lines& lines = frames[0];
    const std::string marks{lines[0][kLeftMark],  lines[0][kRightMark], lines[1][kLeftMark],
                            lines[1][kRightMark], lines[2][kLeftMark],  lines[2][kRightMark]};
    EXPECT_EQ(marks, c.marks) << lines[0] << " | " << lines[1] << " | " << lines[2];
    // A level and a rounding to the last digit shown: a sample can sit a level off the peak.
    const ChannelSettings& ch1 = c.settings.Channel[0];
    const double level = scope::VoltsPerLevel(
        {ch1.RangeCode, false, ch1.GainCode, kGainMax, kPositionMax - ch1.Position, kPositionMax});
    const double tolerance = 1.5 * level;
    EXPECT_NEAR(ValueOf(lines[0], kRightValue), c.answer.frequency, c.answer.frequency * 0.01)
        << lines[0];
    EXPECT_NEAR(1 / ValueOf(lines[1], kRightValue), c.answer.frequency, c.answer.frequency * 0.01)
        << lines[1];
    if (c.marks[0] == '>') {
      EXPECT_LT(ValueOf(lines[0], kLeftValue), 2 * 0.8);  // a lower bound of the true 1.6 V
      continue;
    }
    EXPECT_NEAR(ValueOf(lines[0], kLeftValue), c.answer.vpp, 2 * tolerance) << lines[0];
    EXPECT_NEAR(ValueOf(lines[1], kLeftValue), c.answer.max, tolerance) << lines[1];
    EXPECT_NEAR(ValueOf(lines[2], kLeftValue), c.answer.min, tolerance) << lines[2];
    EXPECT_NEAR(ValueOf(lines[2], kRightValue), c.answer.mean, tolerance) << lines[2];
  }
}

}  // namespace
