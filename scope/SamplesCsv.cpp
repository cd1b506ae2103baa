// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/SamplesCsv.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "scope/EngineeringText.h"

namespace scope {

namespace {

constexpr int kRows = kSlotsPerChannel - 1;  ///< slot 250 is never written
constexpr int kDivisionDecimals = 3;         ///< a level is exactly 0.032 division
constexpr int kVoltDecimals = 6;             ///< microvolts: exact at X1 (levels x 32 x mV/div)
constexpr double kMicrovoltsPerVolt = 1e6;
constexpr int kMilliDivisionsPerLevel = 32;  ///< 31.25 levels a division
constexpr int kSecondDecimals = 6;           ///< sample times are whole microseconds

std::int64_t MilliDivisions(std::int64_t level) {
  return level * kMilliDivisionsPerLevel;
}

/// Volts on the screen's scale, to the microvolt.
std::int64_t Microvolts(std::int64_t level, const ChannelPanel& channel) {
  return std::llround(static_cast<double>(level) * VoltsPerLevel(channel) * kMicrovoltsPerVolt);
}

void AppendText(std::string& out, const FixedText& text) {
  out.append(text.View());
}

void AppendTimePerDivision(std::string& out, const ScopePanel& panel) {
  const std::int32_t micros = MicrosecondsPerDivision(panel.TimeBaseIndex);
  out += "# Time/div: ";
  if (micros == 0) {
    out += "?\n";
    return;
  }
  FixedText text;
  AppendEngineering(text, micros * 1e-6 / (panel.Magnify ? kMagnification : 1), "s", Zeros::Trim);
  if (panel.Magnify) {
    text.Append(" (x5 Mag. of ");
    AppendEngineering(text, micros * 1e-6, "s", Zeros::Trim);
    text.Append(')');
  }
  AppendText(out, text);
  out += '\n';
}

void AppendChannelComment(std::string& out, int number, const ChannelPanel& channel) {
  out += "# CH" + std::to_string(number) + ": ";
  if (channel.GainCode == 0 || MillivoltsPerDivision(channel.RangeIndex) == 0) {
    out += RangeName(channel.RangeIndex);
    out += "/div, ";
  } else {
    FixedText scale;
    AppendEngineering(scale, VoltsPerDivision(channel), "V", Zeros::Keep);
    AppendText(out, scale);
    out += "/div (";
    out += RangeName(channel.RangeIndex);
    out += " range, gain X";
    FixedText gain;
    AppendEngineering(gain, GainFactor(channel), "", Zeros::Trim);
    AppendText(out, gain);
    out += "), ";
  }
  out += channel.Ac ? "AC" : "DC";
  out += '\n';
}

void AppendTriggerComment(std::string& out, const ScopePanel& panel) {
  const std::int32_t level = TriggerLevelOf(panel.TrigLevelPosition);
  out += "# Trigger: ";
  out += TriggerSourceName(panel.TrigSourceIndex);
  out += ", ";
  out += TriggerSlopeName(panel.TrigSlopeIndex);
  out += ", ";
  out += TriggerModeName(panel.TrigModeIndex);
  out += ", level " + std::to_string(level) + " (";
  AppendFixed(out, MilliDivisions(level), kDivisionDecimals);
  out += " div";
  const int source = panel.TrigSourceIndex == 1 ? 1 : panel.TrigSourceIndex == 0 ? 0 : -1;
  if (source >= 0 && MillivoltsPerDivision(panel.Ch[source].RangeIndex) != 0) {
    out += ", ";
    AppendFixed(out, Microvolts(level, panel.Ch[source]), kVoltDecimals);
    out += " V";
  }
  out += ")\n";
}

void AppendChannelCells(std::string& out, ChannelSamples channel, int slot,
                        const ChannelPanel& panel) {
  if (slot >= channel.Count) {
    out += ",,,";
    return;
  }
  AppendSampleCells(out, channel.Levels[slot], panel);
}

}  // namespace

void AppendFixed(std::string& out, std::int64_t numerator, int decimals) {
  if (numerator < 0) out += '-';
  const std::uint64_t magnitude = numerator < 0 ? 0 - static_cast<std::uint64_t>(numerator)
                                                : static_cast<std::uint64_t>(numerator);
  std::uint64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  out += std::to_string(magnitude / unit);
  if (decimals == 0) return;
  std::string fraction = std::to_string(magnitude % unit);
  out += '.';
  out.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
  out += fraction;
}

void AppendSampleCells(std::string& out, std::int32_t level, const ChannelPanel& channel) {
  out += ',';
  out += std::to_string(level);
  out += ',';
  AppendFixed(out, MilliDivisions(level), kDivisionDecimals);
  out += ',';
  if (MillivoltsPerDivision(channel.RangeIndex) != 0) {
    AppendFixed(out, Microvolts(level, channel), kVoltDecimals);
  }
}

void AppendSettingsComments(std::string& out, const ScopePanel& panel) {
  AppendTimePerDivision(out, panel);
  AppendChannelComment(out, 1, panel.Ch[0]);
  AppendChannelComment(out, 2, panel.Ch[1]);
  AppendTriggerComment(out, panel);
  out +=
      "# level: as received; div: divisions from the screen's centre (31.25 levels each); "
      "V: volts on the screen's scale (the range over the gain, as the V/div readout)\n";
}

namespace {

std::string CsvOfChannels(ChannelSamples ch1, ChannelSamples ch2, const ScopePanel& panel) {
  std::string out;
  out += "# KARU samples: one frame of both channels\n";
  AppendSettingsComments(out, panel);
  out += "index,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V\n";

  const std::int32_t microsPerSample = MicrosecondsPerSample(panel.TimeBaseIndex);
  for (int slot = 0; slot < kRows; ++slot) {
    out += std::to_string(slot);
    out += ',';
    if (microsPerSample != 0) {
      AppendFixed(out, std::int64_t{slot} * microsPerSample, kSecondDecimals);
    }
    AppendChannelCells(out, ch1, slot, panel.Ch[0]);
    AppendChannelCells(out, ch2, slot, panel.Ch[1]);
    out += '\n';
  }
  return out;
}

}  // namespace

std::string SamplesCsv(const SampleStore& store, const ScopePanel& panel) {
  return CsvOfChannels(DrawnSamples(store.Ch1), DrawnSamples(store.Ch2), panel);
}

std::string SamplesCsv(const AcquisitionRecord& record, const ScopePanel& panel) {
  return CsvOfChannels(record.Channel(0), record.Channel(1), panel);
}

}  // namespace scope
