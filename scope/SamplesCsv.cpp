#include "scope/SamplesCsv.h"

#include <cstdint>
#include <string_view>

#include "scope/EngineeringText.h"

namespace scope {

namespace {

constexpr int kRows = kSlotsPerChannel - 1;  ///< slot 250 is never written
constexpr int kDivisionDecimals = 3;         ///< a level is exactly 0.032 division
constexpr int kVoltDecimals = 6;             ///< levels x 32 x mV/div, in microvolts
constexpr int kSecondDecimals = 6;           ///< sample times are whole microseconds

/// numerator / 10^decimals written out exactly.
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

std::int64_t MilliDivisions(std::int64_t level) {
  return level * kMilliDivisionsPerLevel;
}

std::int64_t Microvolts(std::int64_t level, std::int32_t millivoltsPerDivision) {
  return MilliDivisions(level) * millivoltsPerDivision;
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
  out += RangeName(channel.RangeIndex);
  out += "/div, ";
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
  const std::int32_t millivolts =
      source < 0 ? 0 : MillivoltsPerDivision(panel.Ch[source].RangeIndex);
  if (millivolts != 0) {
    out += ", ";
    AppendFixed(out, Microvolts(level, millivolts), kVoltDecimals);
    out += " V";
  }
  out += ")\n";
}

void AppendChannelCells(std::string& out, const ChannelBuffer& channel, int slot,
                        std::int32_t millivolts) {
  if (slot >= channel.LastIndex) {
    out += ",,,";
    return;
  }
  const std::int64_t level = channel.Samples[slot];
  out += ',';
  out += std::to_string(level);
  out += ',';
  AppendFixed(out, MilliDivisions(level), kDivisionDecimals);
  out += ',';
  if (millivolts != 0) AppendFixed(out, Microvolts(level, millivolts), kVoltDecimals);
}

}  // namespace

std::string SamplesCsv(const SampleStore& store, const ScopePanel& panel) {
  std::string out;
  out += "# KARU samples: one frame of both channels\n";
  AppendTimePerDivision(out, panel);
  AppendChannelComment(out, 1, panel.Ch[0]);
  AppendChannelComment(out, 2, panel.Ch[1]);
  AppendTriggerComment(out, panel);
  out +=
      "# level: as received; div: divisions from the screen's centre (31.25 levels each); "
      "V: volts at the range with the gain at X1\n";
  out += "index,time_s,ch1_level,ch1_div,ch1_V,ch2_level,ch2_div,ch2_V\n";

  const std::int32_t microsPerSample = MicrosecondsPerSample(panel.TimeBaseIndex);
  const std::int32_t millivolts1 = MillivoltsPerDivision(panel.Ch[0].RangeIndex);
  const std::int32_t millivolts2 = MillivoltsPerDivision(panel.Ch[1].RangeIndex);
  for (int slot = 0; slot < kRows; ++slot) {
    out += std::to_string(slot);
    out += ',';
    if (microsPerSample != 0) {
      AppendFixed(out, std::int64_t{slot} * microsPerSample, kSecondDecimals);
    }
    AppendChannelCells(out, store.Ch1, slot, millivolts1);
    AppendChannelCells(out, store.Ch2, slot, millivolts2);
    out += '\n';
  }
  return out;
}

}  // namespace scope
