// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum of karu-sim's signals, taken through the stream decoder as the instrument takes
// them: each peak in the bin of the frequency set, and an alias that says so.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "analysis/Spectrum.h"
#include "scope/Measurements.h"
#include "scope/SampleStore.h"
#include "serial/StreamDecoder.h"
#include "sim/SimDevice.h"

using analysis::AliasSignsOf;
using analysis::Spectrum;
using analysis::SpectrumPeak;
using sim::SignalShape;
using sim::WaveShape;

namespace {

constexpr int kGainMax = 150;
constexpr int kPositionMax = 200;

/// The panel that sends these settings (the position slider sends its maximum minus its place).
scope::ScopePanel PanelOf(const sim::DeviceSettings& settings) {
  scope::ScopePanel panel{};
  for (int ch = 0; ch < 2; ++ch) {
    const sim::ChannelSettings& c = settings.Channel[ch];
    panel.Ch[ch] = {c.RangeCode, c.AcCoupled, c.GainCode, kGainMax, kPositionMax - c.Position,
                    kPositionMax};
  }
  panel.TimeBaseIndex = settings.TimeBaseCode;
  panel.TrigSourceIndex = settings.TriggerSource;
  panel.TrigSlopeIndex = settings.TriggerFalling ? 1 : 0;
  panel.TrigModeIndex = settings.TriggerModeCode;
  panel.TrigLevelPosition = settings.TriggerLevelCode;
  return panel;
}

/// Settings with both channels on these ranges (codes of wire::kRanges) at this time base code.
sim::DeviceSettings SettingsOf(int ch1Range, int ch2Range, int timeBase) {
  sim::DeviceSettings s = sim::kPowerOnSettings;
  s.Channel[0].RangeCode = ch1Range;
  s.Channel[1].RangeCode = ch2Range;
  s.TimeBaseCode = timeBase;
  return s;
}

/// The first `frames` whole records the device sends (fewer if `span` runs out first).
std::vector<scope::AcquisitionRecord> SimulatedRecords(
    const sim::SignalShape& ch1, const sim::SignalShape& ch2, const sim::DeviceSettings& settings,
    std::size_t frames, sim::SimTime span = std::chrono::seconds{5}) {
  struct ByteSource {
    std::span<const std::uint8_t> bytes;
    std::size_t next = 0;
    int ReadByte() { return next < bytes.size() ? bytes[next++] : -1; }
  };
  sim::SimDevice device(ch1, ch2);
  device.Apply(settings, sim::SimTime{0});
  scope::SampleStore store{};
  serial::ReceiveState receive;
  std::vector<scope::AcquisitionRecord> records;
  std::array<std::uint8_t, 4096> buffer{};
  bool started = false;  // the first frame end may close a frame whose start came before
  for (sim::SimTime now{0}; now < span && records.size() < frames;
       now += std::chrono::milliseconds{1}) {
    const std::size_t n = device.Produce(now, buffer);
    ByteSource source{std::span(buffer.data(), n)};
    while (source.next < n && records.size() < frames) {
      const serial::PumpResult seen = serial::PumpStream(source, store, false, receive);
      started = started || seen.SawFrameStart;
      if (!seen.FrameEnded || !started) continue;
      scope::AcquisitionRecord record{};
      const scope::ChannelBuffer* channels[2] = {&store.Ch1, &store.Ch2};
      for (int ch = 0; ch < 2; ++ch) {
        record.Count[ch] = channels[ch]->LastIndex + 1;
        for (int i = 0; i < record.Count[ch]; ++i) record.Levels[ch][i] = channels[ch]->Samples[i];
      }
      record.Panel = PanelOf(settings);
      record.Sequence = records.size() + 1;
      records.push_back(record);
    }
  }
  return records;
}

constexpr int k500us = 0, k1ms = 1, k5ms = 3;  // time base codes
constexpr int k500mV = 4, k1V = 5;             // range codes
constexpr SignalShape kFlat{WaveShape::Dc, 0, 0, 0};

struct Peaks {
  SpectrumPeak peak;
  bool aliased;
};

/// The peak of `channel`'s spectrum in each of the first frames.
std::vector<Peaks> PeaksOf(const SignalShape& ch1, const SignalShape& ch2, int channel, int range,
                           int timeBase) {
  sim::DeviceSettings settings = SettingsOf(range, range, timeBase);
  settings.TriggerSource = channel;
  std::vector<Peaks> peaks;
  Spectrum spectrum;
  for (const scope::AcquisitionRecord& record : SimulatedRecords(ch1, ch2, settings, 4)) {
    EXPECT_TRUE(spectrum.Compute(record, channel));
    const SpectrumPeak peak = spectrum.Peak();
    const scope::ChannelMeasurement measurement = scope::MeasureChannel(record.Channel(channel));
    peaks.push_back({peak, AliasSignsOf(peak, measurement, record, channel).Any()});
  }
  return peaks;
}

TEST(SimulatedSpectrum, EachPeakLandsInTheBinOfTheSetFrequency) {
  struct Case {
    const char* what;
    SignalShape signal;
    int channel;
    int range;
    int timeBase;
    int bin;
    double dbv;  ///< NaN: not a sine, not checked
  } const cases[] = {
      // "1 mS": 40 us a sample, 100 Hz a bin. 1 V peak on "1V" reads -3 dBV.
      {"sine 1 kHz 1 V on CH1", {WaveShape::Sine, 1000, 1.0, 0}, 0, k1V, k1ms, 10, -3.0},
      {"sine 1 kHz 0.5 V on CH2", {WaveShape::Sine, 1000, 0.5, 0}, 1, k500mV, k1ms, 10, -9.0},
      // "500 uS": 200 Hz a bin.
      {"sine 7.4 kHz", {WaveShape::Sine, 7400, 1.0, 0}, 0, k1V, k500us, 37, -3.0},
      {"square 5 kHz", {WaveShape::Square, 5000, 1.0, 0}, 0, k1V, k500us, 25, NAN},
      // "5 mS": 200 us a sample, 20 Hz a bin.
      {"triangle 240 Hz with an offset",
       {WaveShape::Triangle, 240, 1.0, 0.5},
       0,
       k1V,
       k5ms,
       12,
       NAN},
      {"sawtooth 500 Hz", {WaveShape::Sawtooth, 500, 1.0, 0}, 0, k1V, k5ms, 25, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SignalShape& ch1 = c.channel == 0 ? c.signal : kFlat;
    const SignalShape& ch2 = c.channel == 1 ? c.signal : kFlat;
    const std::vector<Peaks> peaks = PeaksOf(ch1, ch2, c.channel, c.range, c.timeBase);
    ASSERT_GE(peaks.size(), 3u);
    for (const Peaks& p : peaks) {
      EXPECT_EQ(p.peak.Bin, c.bin);
      EXPECT_FALSE(p.aliased);
      // A level is 1/31.25 of a division: the samples' rounding moves a sine's bin but little.
      if (!std::isnan(c.dbv)) {
        EXPECT_NEAR(p.peak.LevelDbv, c.dbv, 0.3);
      }
    }
  }
}

TEST(SimulatedSpectrum, AnAliasedSineSaysSo) {
  struct Case {
    const char* what;
    double hz;
    bool aliased;
  } const cases[] = {
      // 50 kS/s: 49 kHz folds onto 1 kHz, a clean sine the count agrees with, but the trigger
      // fired on a rising edge of the real signal while the samples leave it falling.
      {"49 kHz folded onto 1 kHz", 49000, true},
      {"24 kHz just below Nyquist", 24000, true},
      {"1 kHz itself", 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Peaks> peaks =
        PeaksOf({WaveShape::Sine, c.hz, 1.0, 0}, kFlat, 0, k1V, k500us);
    ASSERT_GE(peaks.size(), 3u);
    for (const Peaks& p : peaks) EXPECT_EQ(p.aliased, c.aliased) << "peak bin " << p.peak.Bin;
  }
}

}  // namespace
