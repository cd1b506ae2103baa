// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/AcquireCommands.h"

#include <cmath>

namespace remote::command {

namespace {

constexpr int kNormal = 0;
constexpr int kAverage = 1;

}  // namespace

CommandResult SetAcquireType(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto type = ChooseWord(*p, {{"NORM", "NORMAL", kNormal}, {"AVER", "AVERAGE", kAverage}});
  if (!type) return Fault(context, error::kIllegalValue);
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.Averaging = *type == kAverage;
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskAcquireType(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->Options().Averaging ? "AVER" : "NORM");
}

CommandResult SetAverages(Context& context) {
  const Parameter* p = OnlyParameter(context);
  if (!p) return NoReply();
  const auto count = NumberIn(context, *p, "");
  if (!count) return NoReply();
  if (*count != std::floor(*count) || *count < analysis::kFewestAveraged ||
      *count > analysis::kMostAveraged) {
    return Fault(context, error::kDataOutOfRange);
  }
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.AverageCount = static_cast<int>(*count);
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult AskAverages(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(std::to_string(analysis->Options().AverageCount));
}

}  // namespace remote::command
