// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum against a plain DFT, known tones in dBV, what it makes of no samples, and the
// signs of an alias.

#include "analysis/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using analysis::AliasSigns;
using analysis::AliasSignsOf;
using analysis::kSpectrumBins;
using analysis::kSpectrumFloorDbv;
using analysis::kSpectrumPoints;
using analysis::Spectrum;
using analysis::SpectrumPeak;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSecondsPerSample = 40e-6;  // "1 mS": 100 Hz a bin
constexpr double kVoltsPerLevel = 0.01;

/// The dBV of every bin by the definition: a Hann window over `count` samples, a DFT of 250
/// points, the rms of each bin's tone over the window's sum.
std::vector<double> NaiveDbv(const std::vector<std::int32_t>& levels, int count) {
  std::vector<double> dbv(kSpectrumBins);
  double windowSum = 0.0;
  for (int n = 0; n < count; ++n) windowSum += 0.5 * (1 - std::cos(2 * kPi * n / count));
  for (int k = 0; k < kSpectrumBins; ++k) {
    std::complex<double> sum = 0.0;
    for (int n = 0; n < count; ++n) {
      const double w = 0.5 * (1 - std::cos(2 * kPi * n / count));
      sum += w * levels[n] * kVoltsPerLevel * std::polar(1.0, -2 * kPi * k * n / kSpectrumPoints);
    }
    const bool mirrored = k != 0 && k != kSpectrumBins - 1;
    const double rms = std::abs(sum) / windowSum * (mirrored ? std::sqrt(2.0) : 1.0);
    dbv[k] = 20 * std::log10(rms);
  }
  return dbv;
}

std::vector<std::int32_t> Tone(double peakLevels, double bin, double offsetLevels = 0.0) {
  std::vector<std::int32_t> levels(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) {
    levels[n] = static_cast<std::int32_t>(std::lround(
        offsetLevels + peakLevels * std::sin(2 * kPi * bin * n / kSpectrumPoints + 0.3)));
  }
  return levels;
}

TEST(Spectrum, AgreesWithAPlainDftBinForBin) {
  // A mix of tones, a 0 Hz part and a step: every bin has something in it.
  std::vector<std::int32_t> levels(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) {
    levels[n] = static_cast<std::int32_t>(std::lround(
        20 + 60 * std::sin(2 * kPi * 7.3 * n / kSpectrumPoints) +
        25 * std::cos(2 * kPi * 41 * n / kSpectrumPoints) + (n > 180 ? 9 : 0) + (n * 37 % 11)));
  }
  struct Case {
    const char* what;
    int count;
  } const cases[] = {{"a whole frame", kSpectrumPoints}, {"a frame cut short", 173}};
  Spectrum spectrum;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(spectrum.Compute({levels.data(), c.count}, kVoltsPerLevel, kSecondsPerSample));
    const std::vector<double> expected = NaiveDbv(levels, c.count);
    for (int k = 0; k < kSpectrumBins; ++k) {
      EXPECT_NEAR(spectrum.Dbv()[k], expected[k], 1e-6) << "bin " << k;
    }
    EXPECT_DOUBLE_EQ(spectrum.BinHz(), 100.0);
    EXPECT_DOUBLE_EQ(spectrum.NyquistHz(), 12500.0);
  }
}

TEST(Spectrum, ReadsKnownTonesInTheirBinInDbv) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> levels;
    int bin;
    double dbv;
  };
  std::vector<std::int32_t> nyquist(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) nyquist[n] = n % 2 == 0 ? 100 : -100;
  const Case cases[] = {
      {"1 V peak at 1 kHz reads -3 dBV", Tone(100, 10), 10, -3.01},
      {"0.5 V peak at 3.7 kHz reads -9 dBV", Tone(50, 37), 37, -9.03},
      {"1 V peak at the Nyquist frequency reads 0 dBV", nyquist, kSpectrumBins - 1, 0.0},
      {"0.5 V at 0 Hz reads -6 dBV", std::vector<std::int32_t>(kSpectrumPoints, 50), 0, -6.02},
  };
  Spectrum spectrum;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(
        spectrum.Compute({c.levels.data(), kSpectrumPoints}, kVoltsPerLevel, kSecondsPerSample));
    EXPECT_NEAR(spectrum.Dbv()[c.bin], c.dbv, 0.05);
    if (c.bin != 0) {
      const SpectrumPeak peak = spectrum.Peak();
      EXPECT_EQ(peak.Bin, c.bin);
      EXPECT_NEAR(peak.LevelDbv, c.dbv, 0.05);
      EXPECT_NEAR(peak.FrequencyHz, c.bin * 100.0, 1.0);
    }
  }
}

TEST(Spectrum, PeakFindsAToneBetweenBinsAboveAnOffset) {
  const std::vector<std::int32_t> levels = Tone(100, 20.3, 200);
  Spectrum spectrum;
  ASSERT_TRUE(
      spectrum.Compute({levels.data(), kSpectrumPoints}, kVoltsPerLevel, kSecondsPerSample));
  const SpectrumPeak peak = spectrum.Peak();
  EXPECT_EQ(peak.Bin, 20);  // not the 2 V offset at 0 Hz, nor its spread into bin 1
  EXPECT_NEAR(peak.FrequencyHz, 2030.0, 10.0);
  // Between bins the Hann window's scallop takes at most 1.5 dB.
  EXPECT_LT(peak.LevelDbv, -3.01);
  EXPECT_GT(peak.LevelDbv, -3.01 - 1.5);
}

TEST(Spectrum, GivesNoSpectrumWithoutSamplesOrScales) {
  const std::vector<std::int32_t> levels = Tone(100, 10);
  struct Case {
    const char* what;
    scope::ChannelSamples samples;
    double voltsPerLevel;
    double secondsPerSample;
  } const cases[] = {
      {"no samples", {nullptr, 0}, kVoltsPerLevel, kSecondsPerSample},
      {"one sample", {levels.data(), 1}, kVoltsPerLevel, kSecondsPerSample},
      {"a negative count", {levels.data(), -5}, kVoltsPerLevel, kSecondsPerSample},
      {"no range", {levels.data(), kSpectrumPoints}, 0.0, kSecondsPerSample},
      {"no time base", {levels.data(), kSpectrumPoints}, kVoltsPerLevel, 0.0},
  };
  Spectrum spectrum;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A good spectrum first: a bad one after it must leave nothing of it behind.
    ASSERT_TRUE(
        spectrum.Compute({levels.data(), kSpectrumPoints}, kVoltsPerLevel, kSecondsPerSample));
    EXPECT_FALSE(spectrum.Compute(c.samples, c.voltsPerLevel, c.secondsPerSample));
    EXPECT_FALSE(spectrum.Valid());
    for (int k = 0; k < kSpectrumBins; ++k) EXPECT_EQ(spectrum.Dbv()[k], kSpectrumFloorDbv);
    EXPECT_EQ(spectrum.Peak().Bin, 0);
  }
}

TEST(Spectrum, ACountOfMoreThanAFrameReadsTheFrame) {
  std::vector<std::int32_t> levels = Tone(100, 10);
  levels.resize(400, 125);  // past the frame: never read
  Spectrum spectrum;
  ASSERT_TRUE(spectrum.Compute({levels.data(), 400}, kVoltsPerLevel, kSecondsPerSample));
  EXPECT_NEAR(spectrum.Dbv()[10], -3.01, 0.05);
}

scope::AcquisitionRecord RecordOf(const std::vector<std::int32_t>& levels, int trigLevelPosition,
                                  int slope) {
  scope::AcquisitionRecord record{};
  for (int n = 0; n < kSpectrumPoints; ++n) record.Levels[0][n] = levels[n];
  record.Count[0] = kSpectrumPoints;
  record.Panel.Ch[0] = {5, false, 0, 150, 100, 200};
  record.Panel.Ch[1] = record.Panel.Ch[0];
  record.Panel.TimeBaseIndex = 1;  // 40 us a sample
  record.Panel.TrigSourceIndex = 0;
  record.Panel.TrigSlopeIndex = slope;
  record.Panel.TrigLevelPosition = trigLevelPosition;
  record.Sequence = 1;
  return record;
}

TEST(AliasSigns, EachSignOnItsOwn) {
  std::vector<std::int32_t> rising(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) {
    rising[n] = static_cast<std::int32_t>(std::lround(60 * std::sin(2 * kPi * 10 * n / 250.0)));
  }
  std::vector<std::int32_t> falling(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) falling[n] = -rising[n];
  constexpr int kCentre = 125;  // the trigger level slider at level 0
  struct Case {
    const char* what;
    const std::vector<std::int32_t>* levels;
    int trigLevelPosition;
    int slope;
    int peakBin;
    double periodSamples;
    bool nearNyquist, countDisagrees, againstTrigger;
  } const cases[] = {
      {"a clean tone, counted alike, rising through a rising trigger", &rising, kCentre, 0, 10,
       25.0, false, false, false},
      {"no count (fewer than two periods) disagrees with nothing", &rising, kCentre, 0, 10, 0.0,
       false, false, false},
      {"the count within a bin and a half agrees", &rising, kCentre, 0, 10, 250.0 / 11.4, false,
       false, false},
      {"the count at twice the peak's frequency", &rising, kCentre, 0, 10, 12.5, false, true,
       false},
      {"a peak in the top tenth below Nyquist", &rising, kCentre, 0, 113, 0.0, true, false, false},
      {"a peak just below that tenth", &rising, kCentre, 0, 112, 0.0, false, false, false},
      {"falling away from a rising trigger", &falling, kCentre, 0, 10, 25.0, false, false, true},
      {"falling from a falling trigger", &falling, kCentre, 1, 10, 25.0, false, false, false},
      {"rising away from a falling trigger", &rising, kCentre, 1, 10, 25.0, false, false, true},
      {"a trigger level far from the first sample says nothing", &falling, kCentre - 60, 0, 10,
       25.0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const scope::AcquisitionRecord record = RecordOf(*c.levels, c.trigLevelPosition, c.slope);
    scope::ChannelMeasurement measurement{};
    measurement.Count = kSpectrumPoints;
    measurement.PeriodSamples = c.periodSamples;
    const SpectrumPeak peak{c.peakBin, c.peakBin * 100.0, -10.0};
    const AliasSigns signs = AliasSignsOf(peak, measurement, record, 0);
    EXPECT_EQ(signs.NearNyquist, c.nearNyquist);
    EXPECT_EQ(signs.CountDisagrees, c.countDisagrees);
    EXPECT_EQ(signs.AgainstTrigger, c.againstTrigger);
    EXPECT_EQ(signs.Any(), c.nearNyquist || c.countDisagrees || c.againstTrigger);
  }
}

TEST(AliasSigns, NoneWithoutAPeakOrForAnotherChannelThanTheTriggers) {
  std::vector<std::int32_t> falling(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) {
    falling[n] = static_cast<std::int32_t>(std::lround(-60 * std::sin(2 * kPi * 10 * n / 250.0)));
  }
  scope::AcquisitionRecord record = RecordOf(falling, 125, 0);
  const scope::ChannelMeasurement measurement{};
  EXPECT_FALSE(AliasSignsOf(SpectrumPeak{}, measurement, record, 0).Any());
  EXPECT_FALSE(AliasSignsOf({10, 1000.0, -10.0}, measurement, record, 5).Any());
  record.Panel.TrigSourceIndex = 1;
  EXPECT_FALSE(AliasSignsOf({10, 1000.0, -10.0}, measurement, record, 0).Any());
}

}  // namespace
