// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The math trace: CH1 + CH2, CH1 - CH2 or CH1 x CH2 of a record, sample by sample, computed in
// volts so that channels on different ranges combine correctly, and held as levels of a scale of
// its own, within the screen's +-125 levels as a channel's samples are:
//   +, -   CH1's volts per level (CH2's when CH1 has no range)
//   x      125 times the product of both channels' volts per level, in V^2 a level: both
//          channels at the screen's top edge make the math's top edge
// It is measured like a channel (scope::MeasureChannel, scope::ValuesOf with Scale()).

#include <cstdint>

#include "analysis/AnalysisOptions.h"
#include "scope/AcquisitionRecord.h"
#include "scope/Measurements.h"

namespace analysis {

class MathTrace {
 public:
  /// The math of a record's channels, over the samples both hold. Empty when either channel
  /// has no samples or no range.
  void Compute(const scope::AcquisitionRecord& record, MathOperation operation);

  scope::ChannelSamples Samples() const { return {levels_, count_}; }
  /// Volts (V^2 for the product) per level and the record's seconds per sample; FromCentreLine
  /// when either channel's position is off its centre, so that its levels do not count from 0 V.
  scope::MeasurementScale Scale() const { return scale_; }
  MathOperation Operation() const { return operation_; }

 private:
  std::int32_t levels_[scope::kSamplesPerChannel] = {};
  int count_ = 0;
  scope::MeasurementScale scale_{0.0, 0.0, false};
  MathOperation operation_ = MathOperation::Subtract;
};

/// The math trace's volts (V^2) per level for channels of these volts per level.
double MathVoltsPerLevel(MathOperation operation, double ch1VoltsPerLevel, double ch2VoltsPerLevel);

/// "CH1+CH2", "CH1-CH2", "CH1xCH2".
const char* MathName(MathOperation operation);

}  // namespace analysis
