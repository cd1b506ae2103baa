// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisLines.h"

#include "scope/EngineeringText.h"
#include "scope/Measurements.h"

namespace analysis {

namespace {

constexpr std::size_t kValueWidth = 7;  ///< as the measurement lines' values

void AppendValue(scope::FixedText& line, const scope::FixedText& value, std::size_t width) {
  for (std::size_t n = value.Size(); n < width; ++n) line.Append(' ');
  line.Append(value.View());
}

static_assert(scope::kPulseMeasurementLines + kStatisticsLines <=
                  scope::MeasurementBlock::kMostExtraLines,
              "the block holds every line the analysis functions add");

/// "Vpp   2.06V sd 12.3mV": label, mean, standard deviation. Three digits each, finer than a
/// level where many records make them so.
void StatisticsLine(scope::FixedText& line, std::string_view label, const RunningStatistics& s,
                    std::string_view unit) {
  scope::FixedText mean;
  scope::FixedText deviation;
  scope::AppendEngineering(mean, s.Mean, unit, scope::Zeros::Keep);
  scope::AppendEngineering(deviation, s.StandardDeviation(), unit, scope::Zeros::Keep);
  line.Clear();
  line.Append(label);
  line.Append(' ');
  AppendValue(line, mean, kValueWidth);
  line.Append(" sd ");
  AppendValue(line, deviation, kValueWidth + 1);  // to the block's right edge
  line.PadTo(scope::kMeasurementColumns);
}

}  // namespace

void StatisticsLines(const ReadingStatistics& statistics, int channel,
                     scope::FixedText (&lines)[kStatisticsLines]) {
  StatisticsLine(lines[0], "Vpp", statistics.Of(channel, ReadingKind::Vpp), "V");
  StatisticsLine(lines[1], "Frq", statistics.Of(channel, ReadingKind::Frequency), "Hz");
}

void AnalysisTag(const AnalysisChain& chain, scope::FixedText& tag) {
  tag.Clear();
  const AnalysisOptions& options = chain.Options();
  if (options.Averaging) {
    tag.Append("avg ");
    if (chain.AveragesTaken() < chain.AverageCount()) {
      scope::AppendInteger(tag, chain.AveragesTaken());
      tag.Append('/');
    }
    scope::AppendInteger(tag, chain.AverageCount());
  }
  if (options.Statistics) {
    if (tag.Size() > 0) tag.Append(' ');
    tag.Append("stat ");
    scope::AppendInteger(tag, static_cast<long long>(chain.Statistics().Records()));
  }
}

void AddAnalysisLines(scope::MeasurementBlock& block, const AnalysisChain& chain,
                      const scope::ScopePanel& panel) {
  const AnalysisOptions& options = chain.Options();
  AnalysisTag(chain, block.Tag);
  block.ExtraLines = 0;
  if (!options.MoreMeasurements && !options.Statistics) return;
  const scope::SlotSpan span =
      panel.Magnify ? scope::MagnifiedSpan(panel.MagnifyStart) : scope::SlotSpan{};
  const scope::AcquisitionRecord& record = chain.Reading();
  for (int i = 0; i < block.Channels && i < 2; ++i) {
    const int number = block.ChannelNumbers[i];
    if (number != 1 && number != 2) continue;
    const int ch = number - 1;
    const scope::MeasurementScale scale = scope::ScaleOf(panel, ch);
    scope::FixedText* lines = block.Extra[i];
    int count = 0;
    if (options.MoreMeasurements) {
      const scope::ChannelSamples samples = record.Channel(ch);
      scope::FixedText pulses[scope::kPulseMeasurementLines];
      scope::PulseMeasurementLines(scope::MeasurePulses(samples, span),
                                   scope::MeasureChannel(samples, span), scale, pulses);
      for (const scope::FixedText& line : pulses) lines[count++] = line;
    }
    if (options.Statistics) {
      scope::FixedText statistics[kStatisticsLines];
      StatisticsLines(chain.Statistics(), ch, statistics);
      for (const scope::FixedText& line : statistics) lines[count++] = line;
    }
    block.ExtraLines = count;
  }
}

}  // namespace analysis
