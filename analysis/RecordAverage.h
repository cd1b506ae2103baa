// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running mean of the last N records taken under one panel: each sample the mean of the N
// (or, until N are in, of those in so far) at its place, rounded to a level. A record taken under
// another panel, or of another length, starts the mean afresh. Fixed arrays: nothing is
// allocated per record.

#include <cstdint>

#include "analysis/AnalysisOptions.h"
#include "scope/AcquisitionRecord.h"
#include "scope/SampleStore.h"

namespace analysis {

class RecordAverage {
 public:
  /// How many records the mean covers, kept within kFewestAveraged..kMostAveraged; a new count
  /// starts afresh.
  void SetCount(int count);
  int Count() const { return count_; }
  /// Forgets every record taken.
  void Restart();
  /// Takes a record into the mean, dropping the oldest once Count() are in.
  void Add(const scope::AcquisitionRecord& record);
  /// Records in the mean now: 0 after a restart, at most Count().
  int Taken() const { return taken_; }
  /// The mean as a record: the levels and bytes averaged, the rest the newest record's. Empty
  /// while Taken() is 0.
  const scope::AcquisitionRecord& Averaged() const { return averaged_; }
  /// The mean as the screen draws a frame: a store of its samples, each channel's last slot
  /// the last written, as after a frame's end.
  scope::SampleStore& Traces() { return traces_; }

 private:
  /// Whether a record may join those in: the same panel and the same number of samples.
  bool Matches(const scope::AcquisitionRecord& record) const;

  int count_ = AnalysisOptions{}.AverageCount;
  int taken_ = 0;
  int oldest_ = 0;  ///< the ring's slot of the oldest record in, which the next one replaces
  std::int32_t ring_[kMostAveraged][2][scope::kSamplesPerChannel]{};
  std::int64_t sums_[2][scope::kSamplesPerChannel]{};
  scope::AcquisitionRecord averaged_{};
  scope::SampleStore traces_{};
};

}  // namespace analysis
