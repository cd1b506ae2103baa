// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every option of the screen's analysis functions, all off by default: a user who never ticks
// one sees the screen, the readings and the settings file as without them.

namespace analysis {

enum class MathOperation { Add, Subtract, Multiply };

struct AnalysisOptions {
  bool Averaging = false;
  int AverageCount = 16;  ///< 2..64 by the remote control; the menu offers 4, 16, 64
  bool Statistics = false;
  bool MoreMeasurements = false;  ///< Vrms, Vamp, duty, +/- width, rise, fall on the screen
  int FftChannel = -1;            ///< -1: no spectrum, 0: CH1, 1: CH2
  bool Xy = false;
  bool MathShown = false;
  MathOperation Math = MathOperation::Subtract;
  bool ReferenceShown[2] = {false, false};
  bool operator==(const AnalysisOptions&) const = default;
};

/// The fewest and most records averaging takes.
constexpr int kFewestAveraged = 2;
constexpr int kMostAveraged = 64;

}  // namespace analysis
