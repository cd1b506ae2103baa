// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Statistics of every reading of both channels over the records since they were (re)started:
// the current value, mean, least, most, standard deviation and the count of records that had a
// value, by Welford's running method. A record without a value (no period, no range) counts for
// none of them. Fixed members: nothing is allocated per record.

#include <cstdint>
#include <limits>

#include "scope/AcquisitionRecord.h"
#include "scope/PanelScale.h"

namespace analysis {

/// Every reading the screen and the remote control tell.
enum class ReadingKind {
  Vpp,
  Max,
  Min,
  Mean,
  Frequency,
  Period,
  Rms,
  Amplitude,
  PositiveWidth,
  NegativeWidth,
  Duty,
  RiseTime,
  FallTime,
};
constexpr int kReadingKinds = static_cast<int>(ReadingKind::FallTime) + 1;

/// A channel's readings in volts, seconds, hertz and percent; NaN where there is none.
struct ReadingValues {
  double Value[kReadingKinds];
  double operator[](ReadingKind kind) const { return Value[static_cast<int>(kind)]; }
};

/// One channel (0 or 1) of a record, on the panel's scales and over the part its magnifier shows,
/// as the screen's measurements take it.
ReadingValues MeasureReadings(const scope::AcquisitionRecord& record,
                              const scope::ScopePanel& panel, int channel);

/// One reading's statistics.
struct RunningStatistics {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  /// A deviation below this share of the mean is rounding, and reads as 0.
  static constexpr double kRoundingShare = 1e-9;
  double Current = kNone;   ///< the last record's value; NaN when it had none
  std::uint64_t Count = 0;  ///< records with a value
  double Mean = kNone, Min = kNone, Max = kNone;
  double SquaredDeviations = 0;  ///< Welford's sum of squared deviations from the mean

  /// Takes a record's value; NaN or infinite counts as none.
  void Add(double value);
  /// The sample standard deviation; 0 for a single value, NaN for none.
  double StandardDeviation() const;
};

class ReadingStatistics {
 public:
  void Restart();
  /// Takes one record's readings of both channels.
  void Add(const ReadingValues& ch1, const ReadingValues& ch2);
  const RunningStatistics& Of(int channel, ReadingKind kind) const {
    return readings_[channel == 1 ? 1 : 0][static_cast<int>(kind)];
  }
  /// Records taken since the restart, with a value or not.
  std::uint64_t Records() const { return records_; }

 private:
  RunningStatistics readings_[2][kReadingKinds];
  std::uint64_t records_ = 0;
};

}  // namespace analysis
