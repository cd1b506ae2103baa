// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/PanelScale.h"

#include <array>

#include "wire/GainLaw.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"
#include "wire/TriggerModes.h"

namespace scope {

namespace {

constexpr std::string_view kNone = "?";

template <class T, std::size_t N>
bool Within(const std::array<T, N>&, int index) {
  return index >= 0 && index < static_cast<int>(N);
}

}  // namespace

ScopePanel FramePanelOf(ScopePanel panel) {
  panel.Magnify = false;
  panel.MagnifyStart = 0;
  panel.Hold = false;
  return panel;
}

std::int32_t MillivoltsPerDivision(int rangeIndex) {
  return Within(wire::kRanges, rangeIndex) ? wire::kRanges[rangeIndex].MillivoltsPerDivision : 0;
}

std::int32_t MicrosecondsPerDivision(int timeBaseIndex) {
  return Within(wire::kTimeBases, timeBaseIndex)
             ? wire::kTimeBases[timeBaseIndex].MicrosecondsPerDivision
             : 0;
}

std::int32_t MicrosecondsPerSample(int timeBaseIndex) {
  return Within(wire::kTimeBases, timeBaseIndex)
             ? wire::MicrosecondsPerSample(wire::kTimeBases[timeBaseIndex])
             : 0;
}

std::int32_t TriggerLevelOf(int sliderPosition) {
  return wire::TriggerScreenLevel(sliderPosition);
}

double GainFactor(const ChannelPanel& channel) {
  return wire::GainFactor(channel.GainCode, channel.GainMax);
}

double VoltsPerDivision(const ChannelPanel& channel) {
  constexpr double kVoltsPerMillivolt = 1e-3;
  return MillivoltsPerDivision(channel.RangeIndex) * kVoltsPerMillivolt / GainFactor(channel);
}

double VoltsPerLevel(const ChannelPanel& channel) {
  return VoltsPerDivision(channel) / wire::kLevelsPerDivision;
}

bool PositionOffCentre(const ChannelPanel& channel) {
  return 2 * channel.Position != channel.PositionMax;
}

std::string_view RangeName(int rangeIndex) {
  return Within(wire::kRanges, rangeIndex) ? wire::kRanges[rangeIndex].Text : kNone;
}

std::string_view TriggerSourceName(int index) {
  return Within(wire::kTriggerSources, index) ? wire::kTriggerSources[index] : kNone;
}

std::string_view TriggerSlopeName(int index) {
  return Within(wire::kTriggerSlopes, index) ? wire::SlopeName(wire::kTriggerSlopes[index]) : kNone;
}

std::string_view TriggerModeName(int index) {
  return Within(wire::kTriggerModes, index) ? wire::kTriggerModes[index] : kNone;
}

}  // namespace scope
