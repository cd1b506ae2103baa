// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Statistics of the readings by the remote control: `:MEASure:STATistics ON|OFF` and its query,
// `:MEASure:STATistics:RESet`; while they are on, a reading's query (`MEAS:VPP? CH1`) answers
// current,mean,min,max,stddev,count.

#include <optional>

#include "analysis/ReadingStatistics.h"
#include "remote/CommandContext.h"

namespace remote::command {

CommandResult SetStatistics(Context& context);
CommandResult AskStatistics(Context& context);
CommandResult ResetStatistics(Context& context);

/// The reply to a reading's query while statistics are on: the current value, then the mean,
/// least, most, standard deviation (9.91E+37 for none) and the count of records with a value.
/// Nothing while they are off or there are no analysis functions.
std::optional<CommandResult> StatisticsReply(Context& context, int channel,
                                             analysis::ReadingKind kind, const Reading& current);

}  // namespace remote::command
