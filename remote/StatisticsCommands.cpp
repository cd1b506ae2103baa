// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/StatisticsCommands.h"

#include <cmath>

namespace remote::command {

namespace {

std::string NumberOrNone(double value) {
  return std::isfinite(value) ? Number(value) : std::string(kNotANumber);
}

}  // namespace

CommandResult SetStatistics(Context& context) {
  const auto on = OnOffSetting(context);
  if (!on) return NoReply();
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.Statistics = *on;
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskStatistics(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->Options().Statistics ? "1" : "0");
}

CommandResult ResetStatistics(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  analysis->ResetStatistics();
  return NoReply();
}

std::optional<CommandResult> StatisticsReply(Context& context, int channel,
                                             analysis::ReadingKind kind, const Reading& current) {
  RemoteAnalysis* analysis = context.Analysis;
  if (analysis == nullptr || !analysis->Options().Statistics) return std::nullopt;
  const analysis::RunningStatistics s = analysis->Statistic(channel, kind);
  std::string reply = current.Valid ? Number(current.Value) : std::string(kNotANumber);
  for (const double value : {s.Mean, s.Min, s.Max, s.StandardDeviation()}) {
    reply.append(",").append(NumberOrNone(value));
  }
  reply.append(",").append(std::to_string(s.Count));
  return Reply(std::move(reply));
}

}  // namespace remote::command
