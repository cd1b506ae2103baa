// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Volts and seconds as a bench script gives them, turned into the panel's own items and slider
// places, and back: the nearest the panel has, or nothing when the value lies beyond its reach.
// Plain arithmetic over wire/'s tables; no panel is touched here.

#include <optional>

namespace remote {

/// A range and a gain code that together show a V/div.
struct VerticalScale {
  int RangeIndex;
  int GainCode;  ///< 0 at X1 .. gainMax at X2.5, as the control frame sends it
};

/// Volts a division on the screen: the range over the gain factor; 0 for no range.
double VoltsPerDivisionOf(int rangeIndex, int gainCode, int gainMax);
/// The least and the most V/div the panel can show (20 mV at X2.5, 5 V at X1).
double LeastVoltsPerDivision();
double MostVoltsPerDivision();
/// The smallest range at or above the V/div asked, then the gain code whose V/div is nearest;
/// nothing outside LeastVoltsPerDivision .. MostVoltsPerDivision (or for a gainMax of 0 or less).
std::optional<VerticalScale> NearestVerticalScale(double voltsPerDivision, int gainMax);

/// The time base nearest by ratio (1.4 ms is nearer 1 ms than 2 ms); nothing below the fastest
/// or above the slowest one.
std::optional<int> NearestTimeBase(double secondsPerDivision);

/// Levels between the screen's centre line and the place the value stands at: value / step,
/// rounded to the nearest whole level, halfway away from zero.
long NearestLevels(double value, double step);

/// The trace's offset in levels at a position slider's place: the device adds the sent code
/// (maximum - place) less its centre (maximum / 2).
int OffsetLevelsOfPosition(int place, int maximum);
/// The position place whose offset is nearest the volts asked, at voltsPerLevel; nothing when
/// that place lies outside minimum..maximum or no volt scale is known.
std::optional<int> PositionForOffset(double volts, double voltsPerLevel, int minimum, int maximum);

/// The screen level of the trigger level slider's place (+125 at place 0).
int TriggerLevelOfPlace(int place);
/// The trigger level place nearest the volts asked, at the trigger channel's voltsPerLevel;
/// nothing when it lies outside minimum..maximum or no volt scale is known.
std::optional<int> TriggerPlaceForVolts(double volts, double voltsPerLevel, int minimum,
                                        int maximum);

}  // namespace remote
