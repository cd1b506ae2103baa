// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// :AUToscale: an auto-set of the panel from the signal, run by the window. While it runs, no frame
// counts as taken under the commands before it, so *OPC?, *WAI and WAIT:FRAM? after it answer
// once it has ended and a frame has been taken under the panel it left; one that found no signal
// puts an execution error "no signal" into the queue of the client that asked for it.

#include <cstdint>

#include "remote/CommandContext.h"
#include "remote/ErrorQueue.h"
#include "remote/RemoteAnalysis.h"

namespace remote {

/// The text of the error an auto-set without a signal leaves.
constexpr std::string_view kAutoSetNoSignal = "no signal";

namespace command {

CommandResult AutoSetStart(Context& context);

/// Before each command: an auto-set this client started that has since ended without a signal
/// leaves its error in the queue, once.
void ReportAutoSet(ClientState& state, const RemoteAnalysis* analysis, ErrorQueue& errors);

}  // namespace command

}  // namespace remote
