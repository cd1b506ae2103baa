// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/AutoSetCommands.h"

#include <string>

namespace remote::command {

// Without the analysis functions, or with no auto-set to run, it is not available on this device:
// -200 naming the command as it was typed.
CommandResult AutoSetStart(Context& context) {
  const std::uint64_t run = context.Analysis ? context.Analysis->StartAutoSet() : 0;
  if (run == 0) {
    std::string header;
    for (const Mnemonic& word : context.Command.Header) {
      if (!header.empty()) header += ':';
      header += word.Name;
    }
    context.Errors.Push(error::kExecution, header + " not available");
    return NoReply();
  }
  context.State.AutoSetAwaited = run;
  return NoReply();
}

void ReportAutoSet(ClientState& state, const RemoteAnalysis* analysis, ErrorQueue& errors) {
  if (state.AutoSetAwaited == 0 || !analysis) return;
  const AutoSetProgress progress = analysis->AutoSet();
  if (progress.Ended < state.AutoSetAwaited) return;
  if (progress.Ended == state.AutoSetAwaited && progress.NoSignal) {
    errors.Push(error::kExecution, std::string(kAutoSetNoSignal));
  }
  state.AutoSetAwaited = 0;
}

}  // namespace remote::command
