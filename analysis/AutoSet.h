// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Auto-set as a stepper: it is given the panel to start from, answers the first panel to set,
// and then takes each record taken under the panel it last answered, answering the next panel,
// or done, or no signal. It reads the scales of every record from the record itself, so a record
// still taken under an older panel only costs a step. Nothing here waits or knows a widget; the
// window's driver sets the panels through its controls and feeds the records.
//
// What it looks for, on each shown channel and the trigger channel:
//   range       the smallest whose peak-to-peak fits 6.5 divisions without touching an edge
//               (3 to 6.5 divisions wherever the 1-2-5 steps allow it);
//   time base   the fastest showing 2 to 5 periods of the trigger channel, searched from the
//               fastest one up, so that no step waits for a slow frame;
//   trigger     the channel with the larger signal, at its mid-point, in AUTO;
// with the positions at their centre and the gains at X1 from the first step on.

#include <cstdint>

#include "scope/AcquisitionRecord.h"
#include "scope/Measurements.h"
#include "scope/PanelScale.h"

namespace analysis {

/// Peak-to-peak a range is chosen for, in divisions.
constexpr double kAutoSetFewestDivisions = 3.0;
constexpr double kAutoSetMostDivisions = 6.5;
/// Periods of the trigger channel the time base is chosen to show.
constexpr double kAutoSetFewestPeriods = 2.0;
constexpr double kAutoSetMostPeriods = 5.0;
/// A channel whose samples span fewer levels than this at the finest range it fits is flat.
constexpr std::int32_t kFlatLevels = 5;
/// The slowest time base searched for a period: 50 mS, a frame of half a second.
constexpr int kSlowestSearchedTimeBase = 6;
/// Steps after which auto-set ends with what it has, however the signal moves.
constexpr int kMostAutoSetSteps = 20;
/// A step waits this long for its record beyond the sweep of its time base; none by then (the
/// device is silent) ends auto-set as no signal.
constexpr int kAutoSetRecordWaitMs = 1000;
/// The trigger level slider's ends ("+" at the top is the smallest position).
constexpr int kTriggerLevelTop = 5;
constexpr int kTriggerLevelBottom = 250;

enum class AutoSetOutcome {
  Step,      ///< set Panel, then hand over the next record taken under it
  Done,      ///< set Panel: auto-set has ended
  NoSignal,  ///< nothing but flat lines on the shown channels; the panel stays as it is
};

struct AutoSetAnswer {
  AutoSetOutcome Outcome;
  scope::ScopePanel Panel;  ///< the panel to set for Step and Done
};

class AutoSet {
 public:
  /// Begins from the panel as it is, with the channels the screen shows (at least one); answers
  /// the first panel to set: the shown channels at 5V, centred and at X1, the fastest time base,
  /// AUTO at the centre line, Hold and the magnifier off.
  scope::ScopePanel Start(const scope::ScopePanel& current, bool ch1Shown, bool ch2Shown);
  /// The record just taken, its frame started after the control frame carrying the last
  /// panel answered.
  AutoSetAnswer Next(const scope::AcquisitionRecord& record);
  /// No record came within RecordWaitMs() of the step's control frame: no signal.
  AutoSetAnswer NoRecord() const { return {AutoSetOutcome::NoSignal, target_}; }
  /// How long the step answered last may wait for its record, counted from its control frame.
  int RecordWaitMs() const;
  /// Records taken since Start.
  int Steps() const { return steps_; }

 private:
  /// The range search of one channel at the time base it runs at.
  struct RangeSearch {
    int Lowest = 0;  ///< ranges below this clipped at the current time base
    bool Settled = false;
    bool Flat = false;
  };

  /// The next range of a channel measured at `range`.
  int NextRange(int channel, const scope::ChannelMeasurement& m, int range);
  /// The next time base from the trigger channel measured at `timeBase`.
  int NextTimeBase(const scope::ChannelMeasurement& m, int timeBase);

  scope::ScopePanel target_{};
  bool shown_[2] = {true, true};
  RangeSearch search_[2];
  bool timeBaseSettled_ = false;
  bool timeBaseFromPeriod_ = false;  ///< the time base was chosen from a measured period
  int steps_ = 0;
};

}  // namespace analysis
