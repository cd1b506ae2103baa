// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Averaging by the remote control: `:ACQuire:TYPE NORMal|AVERage` turns it off or on,
// `:ACQuire:AVERages N` (2..64) sets how many records the mean covers, on or not.

#include "remote/CommandContext.h"

namespace remote::command {

CommandResult SetAcquireType(Context& context);
CommandResult AskAcquireType(Context& context);
CommandResult SetAverages(Context& context);
CommandResult AskAverages(Context& context);

}  // namespace remote::command
