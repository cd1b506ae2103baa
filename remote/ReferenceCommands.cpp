// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ReferenceCommands.h"

#include <string>

namespace remote::command {

// The header's suffix is the reference: Context::Channel 0 for REF1, 1 for REF2.

CommandResult ReferenceSave(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  if (!OnlyParameter(context)) return NoReply();
  const auto channel = ChannelParameter(context);
  if (!channel) return NoReply();
  const std::string why = analysis->SaveReference(context.Channel, *channel);
  if (!why.empty()) context.Errors.Push(error::kExecution, why);
  return NoReply();
}

CommandResult ReferenceSetDisplay(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  const auto on = OnOffSetting(context);
  if (!on) return NoReply();
  analysis::AnalysisOptions options = analysis->Options();
  options.ReferenceShown[context.Channel] = *on;
  analysis->SetOptions(options);
  return NoReply();
}

CommandResult ReferenceAskDisplay(Context& context) {
  RemoteAnalysis* analysis = AnalysisOf(context);
  if (!analysis) return NoReply();
  return Reply(analysis->Options().ReferenceShown[context.Channel] ? "1" : "0");
}

}  // namespace remote::command
