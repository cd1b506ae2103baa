// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the panel's lists and sliders stand for on the screen: volts and seconds per division, the
// levels of a division, the gain slider's factor and the trigger level's place, with their names.
// Indexes are the lists' selected items, -1 when nothing is selected. The values come from the
// tables that both ends of the line share (wire/).

#include <cstdint>
#include <string_view>

namespace scope {

constexpr int kMagnification = 5;  ///< "x5 Mag."

/// The panel's settings that tell what the screen shows, as plain values.
struct ChannelPanel {
  int RangeIndex;  ///< "20mV" .. "5V"
  bool Ac;
  int GainCode;  ///< as sent: 0 at "X1" .. GainMax at "X2.5"
  int GainMax;
  /// The position slider: at its centre, PositionMax / 2, 0 V lies on the screen's centre line.
  int Position = 0;
  int PositionMax = 0;

  bool operator==(const ChannelPanel&) const = default;
};

/// The panel's settings as one value: what the control frame carries, and what the screen's
/// arithmetic reads besides (the magnifier, Hold). The instrument keeps it; the window sets it
/// from its controls.
struct ScopePanel {
  ChannelPanel Ch[2];
  int TimeBaseIndex;
  bool Magnify;
  int MagnifyStart;     ///< the first slot the magnifier shows
  int TrigSourceIndex;  ///< "CH1", "CH2"
  int TrigSlopeIndex;   ///< "(+)Rise", "(-)Fall"
  int TrigModeIndex;    ///< "AUTO", "NORM", "SINGLE"
  int TrigLevelPosition;
  bool Hold;

  bool operator==(const ScopePanel&) const = default;
};

/// The panel as a frame is taken under it: the magnifier and Hold are the screen's, not the
/// frame's, and read as off.
ScopePanel FramePanelOf(ScopePanel panel);

/// Millivolts per division of a range item; 0 for none.
std::int32_t MillivoltsPerDivision(int rangeIndex);
/// Microseconds per division of a time-base item, before the magnifier; 0 for none.
std::int32_t MicrosecondsPerDivision(int timeBaseIndex);
/// Microseconds between two samples of a frame (every time base is a whole number of them); 0
/// for none.
std::int32_t MicrosecondsPerSample(int timeBaseIndex);
/// Screen level (+125 top, -125 bottom) of the trigger level slider's position: 125 at 0.
std::int32_t TriggerLevelOf(int sliderPosition);
/// The gain slider's factor, X1 at code 0 to X2.5 at the maximum, straight between the two marks.
double GainFactor(const ChannelPanel& channel);
/// The one volt scale of everything the screen says in volts (the V/div readout, the
/// measurements, the cursors, the CSV): the range's volts per division over the gain factor.
/// 0 for no range.
double VoltsPerDivision(const ChannelPanel& channel);
/// One level of the screen (a division is 31.25 levels) on that scale: the finest step a
/// reading can have.
double VoltsPerLevel(const ChannelPanel& channel);
/// Whether the position slider is off its centre, so that levels no longer count from 0 V.
bool PositionOffCentre(const ChannelPanel& channel);

/// The items' own names, or "?" for no selection.
std::string_view RangeName(int rangeIndex);     ///< "500mV"
std::string_view TriggerSourceName(int index);  ///< "CH1"
std::string_view TriggerSlopeName(int index);   ///< "Rise", "Fall"
std::string_view TriggerModeName(int index);    ///< "AUTO", "NORM", "SINGLE"

}  // namespace scope
