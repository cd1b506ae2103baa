// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/MathTrace.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

constexpr double kProductLevels = scope::kTopLevel;  ///< full scale times full scale

}  // namespace

double MathVoltsPerLevel(MathOperation operation, double ch1VoltsPerLevel,
                         double ch2VoltsPerLevel) {
  if (operation == MathOperation::Multiply) {
    return kProductLevels * ch1VoltsPerLevel * ch2VoltsPerLevel;
  }
  return ch1VoltsPerLevel > 0.0 ? ch1VoltsPerLevel : ch2VoltsPerLevel;
}

const char* MathName(MathOperation operation) {
  switch (operation) {
    case MathOperation::Add:
      return "CH1+CH2";
    case MathOperation::Multiply:
      return "CH1xCH2";
    case MathOperation::Subtract:
      break;
  }
  return "CH1-CH2";
}

void MathTrace::Compute(const scope::AcquisitionRecord& record, MathOperation operation) {
  operation_ = operation;
  const scope::MeasurementScale ch1 = scope::ScaleOf(record.Panel, 0);
  const scope::MeasurementScale ch2 = scope::ScaleOf(record.Panel, 1);
  const double perLevel = MathVoltsPerLevel(operation, ch1.VoltsPerLevel, ch2.VoltsPerLevel);
  const bool scaled = ch1.VoltsPerLevel > 0.0 && ch2.VoltsPerLevel > 0.0;
  count_ =
      scaled ? std::clamp(std::min(record.Count[0], record.Count[1]), 0, scope::kSamplesPerChannel)
             : 0;
  // A channel's position offset is in its levels: the math takes it along, and says so.
  scale_ = {scaled ? perLevel : 0.0, ch1.SecondsPerSample,
            ch1.FromCentreLine || ch2.FromCentreLine};
  for (int i = 0; i < count_; ++i) {
    const double v1 = record.Levels[0][i] * ch1.VoltsPerLevel;
    const double v2 = record.Levels[1][i] * ch2.VoltsPerLevel;
    double math = 0.0;
    switch (operation) {
      case MathOperation::Add:
        math = v1 + v2;
        break;
      case MathOperation::Subtract:
        math = v1 - v2;
        break;
      case MathOperation::Multiply:
        math = v1 * v2;
        break;
    }
    const double level = std::round(math / perLevel);
    levels_[i] = static_cast<std::int32_t>(
        std::clamp(level, double{scope::kBottomLevel}, double{scope::kTopLevel}));
  }
}

}  // namespace analysis
