// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scope/PanelScale.h"

namespace analysis {

namespace {

constexpr int kNyquistBin = kSpectrumBins - 1;
constexpr int kFirstPeakBin = 2;  ///< above the 0 Hz part and its spread into bin 1
/// The top tenth of the bins below Nyquist, where a peak may have folded over.
constexpr int kNearNyquistBins = kNyquistBin / 10;
/// The count and the peak disagree when they lie this many bins apart, or a tenth of the peak's
/// frequency when that is more.
constexpr double kDisagreeingBins = 1.5;
constexpr double kDisagreeingFraction = 0.1;
/// The trigger point: the first sample within this many levels of the trigger level...
constexpr std::int32_t kTriggerPointLevels = 12;
/// ...and the samples three on from it this many levels the wrong way.
constexpr int kSamplesAfterTrigger = 3;
constexpr std::int32_t kAgainstSlopeLevels = 3;
constexpr int kRisingSlope = 0;  ///< "(+)Rise"

fftw_complex* Bins(void* out) {
  return static_cast<fftw_complex*>(out);
}

}  // namespace

Spectrum::Spectrum()
    : in_(fftw_alloc_real(kSpectrumPoints)),
      out_(fftw_alloc_complex(kSpectrumBins)),
      // 250 = 2 * 5^3 has a plan of FFTW's own small factors: exact, no padding to a power of 2.
      plan_(fftw_plan_dft_r2c_1d(kSpectrumPoints, in_, Bins(out_), FFTW_ESTIMATE)) {
  std::fill(std::begin(dbv_), std::end(dbv_), kSpectrumFloorDbv);
}

Spectrum::~Spectrum() {
  fftw_destroy_plan(static_cast<fftw_plan>(plan_));
  fftw_free(out_);
  fftw_free(in_);
}

void Spectrum::PrepareWindow(int count) {
  if (count == windowCount_) return;
  // The periodic Hann window: its sidelobes fall fast, and its gain is the sum of its points.
  windowSum_ = 0.0;
  for (int i = 0; i < count; ++i) {
    window_[i] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / count));
    windowSum_ += window_[i];
  }
  windowCount_ = count;
}

bool Spectrum::Compute(scope::ChannelSamples channel, double voltsPerLevel,
                       double secondsPerSample) {
  const int count = std::min(channel.Count, kSpectrumPoints);
  valid_ = channel.Levels != nullptr && count >= 2 && voltsPerLevel > 0.0 && secondsPerSample > 0.0;
  if (!valid_) {
    std::fill(std::begin(dbv_), std::end(dbv_), kSpectrumFloorDbv);
    binHz_ = 0.0;
    return false;
  }
  PrepareWindow(count);
  for (int i = 0; i < count; ++i) in_[i] = window_[i] * channel.Levels[i] * voltsPerLevel;
  std::fill(in_ + count, in_ + kSpectrumPoints, 0.0);
  fftw_execute(static_cast<fftw_plan>(plan_));

  // A sine of peak A puts A / 2 times the window's sum into its bin (and as much into the
  // mirrored one); 0 Hz and Nyquist have no mirror. dBV is of the rms: A / sqrt 2.
  const fftw_complex* bins = Bins(out_);
  for (int k = 0; k < kSpectrumBins; ++k) {
    const double magnitude = std::hypot(bins[k][0], bins[k][1]);
    const bool unmirrored = k == 0 || k == kNyquistBin;
    const double rms =
        unmirrored ? magnitude / windowSum_ : 2.0 * magnitude / windowSum_ / std::numbers::sqrt2;
    dbv_[k] = rms > 0.0 ? std::max(20.0 * std::log10(rms), kSpectrumFloorDbv) : kSpectrumFloorDbv;
  }
  binHz_ = 1.0 / (secondsPerSample * kSpectrumPoints);
  return true;
}

bool Spectrum::Compute(const scope::AcquisitionRecord& record, int channel) {
  const scope::MeasurementScale scale = scope::ScaleOf(record.Panel, channel);
  return Compute(record.Channel(channel), scale.VoltsPerLevel, scale.SecondsPerSample);
}

SpectrumPeak Spectrum::Peak() const {
  if (!valid_) return {};
  const int bin =
      static_cast<int>(std::max_element(dbv_ + kFirstPeakBin, dbv_ + kSpectrumBins) - dbv_);
  double offset = 0.0;
  if (bin < kNyquistBin) {
    // A parabola through the peak's decibels and its neighbours' finds the tone between bins.
    const double before = dbv_[bin - 1];
    const double at = dbv_[bin];
    const double after = dbv_[bin + 1];
    const double curve = before - 2.0 * at + after;
    if (curve < 0.0) offset = std::clamp(0.5 * (before - after) / curve, -0.5, 0.5);
  }
  return {bin, (bin + offset) * binHz_, dbv_[bin]};
}

AliasSigns AliasSignsOf(const SpectrumPeak& peak, const scope::ChannelMeasurement& measurement,
                        const scope::AcquisitionRecord& record, int channel) {
  AliasSigns signs;
  if (peak.Bin == 0 || channel < 0 || channel > 1) return signs;
  signs.NearNyquist = peak.Bin >= kNyquistBin - kNearNyquistBins;

  const double secondsPerSample = scope::SecondsPerSampleOf(record.Panel);
  if (measurement.PeriodSamples > 0.0 && secondsPerSample > 0.0) {
    const double countedBins = kSpectrumPoints / measurement.PeriodSamples;
    const double peakBins = peak.FrequencyHz * secondsPerSample * kSpectrumPoints;
    const double apart = std::abs(countedBins - peakBins);
    signs.CountDisagrees = apart > std::max(kDisagreeingBins, kDisagreeingFraction * peakBins);
  }

  const scope::ChannelSamples samples = record.Channel(channel);
  if (record.Panel.TrigSourceIndex == channel && samples.Count > kSamplesAfterTrigger) {
    const std::int32_t level = scope::TriggerLevelOf(record.Panel.TrigLevelPosition);
    const std::int32_t start = samples.Levels[0];
    const std::int32_t rise = samples.Levels[kSamplesAfterTrigger] - start;
    const bool atLevel = std::abs(start - level) <= kTriggerPointLevels;
    const bool rising = record.Panel.TrigSlopeIndex == kRisingSlope;
    signs.AgainstTrigger =
        atLevel && (rising ? rise <= -kAgainstSlopeLevels : rise >= kAgainstSlopeLevels);
  }
  return signs;
}

}  // namespace analysis
