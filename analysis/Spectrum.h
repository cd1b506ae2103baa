// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The magnitude spectrum of one channel of a record: a Hann window over its samples, a real FFT
// of the frame's 250 points (planned once, reused), and each bin from 0 Hz to the Nyquist
// frequency of the record's time base in dBV, the window's gain corrected so that a sine of 1 V
// peak reads -3 dBV in its bin. Nothing is allocated after construction.

#include <cstdint>

#include "scope/AcquisitionRecord.h"
#include "scope/Measurements.h"

namespace analysis {

constexpr int kSpectrumPoints = scope::kSamplesPerChannel;  ///< 250 = 2 * 5^3
constexpr int kSpectrumBins = kSpectrumPoints / 2 + 1;      ///< 0 Hz .. Nyquist, 126
/// What a bin holding nothing reads, instead of minus infinity.
constexpr double kSpectrumFloorDbv = -200.0;

/// The strongest bin from bin 2 on: bin 1 holds what the window spreads of the 0 Hz part (3 dB
/// below it), so that a tone of a single period a frame is not told from an offset.
struct SpectrumPeak {
  int Bin = 0;               ///< 2..kSpectrumBins - 1; 0 when there is no spectrum
  double FrequencyHz = 0.0;  ///< between bins, from the parabola through the peak and its sides
  double LevelDbv = kSpectrumFloorDbv;  ///< the bin's own level
};

class Spectrum {
 public:
  Spectrum();
  ~Spectrum();
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  /// The spectrum of `channel`'s levels on the volt scale `voltsPerLevel`, sampled every
  /// `secondsPerSample`. A channel of fewer than 250 samples is windowed over what it holds and
  /// padded with zeros. False, and no spectrum, for fewer than two samples or no scale.
  bool Compute(scope::ChannelSamples channel, double voltsPerLevel, double secondsPerSample);
  /// The spectrum of channel 0 or 1 of a record, on the scales it was taken under.
  bool Compute(const scope::AcquisitionRecord& record, int channel);

  bool Valid() const { return valid_; }
  /// The bins' levels, kSpectrumBins of them; all kSpectrumFloorDbv while not Valid().
  const double* Dbv() const { return dbv_; }
  /// Hertz between two bins: the sample rate over 250.
  double BinHz() const { return binHz_; }
  double NyquistHz() const { return binHz_ * (kSpectrumBins - 1); }
  SpectrumPeak Peak() const;

 private:
  void PrepareWindow(int count);

  double* in_;  ///< kSpectrumPoints, FFTW's aligned memory
  void* out_;   ///< kSpectrumBins complex values
  void* plan_;  ///< the real-to-complex plan, made once
  double window_[kSpectrumPoints];
  int windowCount_ = 0;  ///< the samples the window is laid over
  double windowSum_ = 0.0;
  double dbv_[kSpectrumBins];
  double binHz_ = 0.0;
  bool valid_ = false;
};

/// Why a spectrum's peak may be an alias of a faster signal.
struct AliasSigns {
  bool NearNyquist = false;     ///< the peak lies in the top tenth below the Nyquist frequency
  bool CountDisagrees = false;  ///< the time-domain frequency count tells another frequency
  /// The trace leaves the trigger point (its first sample, where the sweep starts at the
  /// crossing) against the trigger's slope: between two samples the signal crossed the level the
  /// way the trigger asked, yet the samples run the other way.
  bool AgainstTrigger = false;
  bool Any() const { return NearNyquist || CountDisagrees || AgainstTrigger; }
};

/// The signs of an alias of `channel`'s spectrum peak in `record`, with the channel's
/// time-domain measurement.
AliasSigns AliasSignsOf(const SpectrumPeak& peak, const scope::ChannelMeasurement& measurement,
                        const scope::AcquisitionRecord& record, int channel);

}  // namespace analysis
