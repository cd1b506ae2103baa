// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reference traces: :REFerence<n>:SAVE CH1|CH2 keeps a channel of the last whole frame as
// reference n (1 or 2) and writes its file; :REFerence<n>:DISPlay ON|OFF shows it dimmed under
// the live traces, as the menu's "Show Reference" does for both.

#include "remote/CommandContext.h"

namespace remote::command {

CommandResult ReferenceSave(Context& context);
CommandResult ReferenceSetDisplay(Context& context);
CommandResult ReferenceAskDisplay(Context& context);

}  // namespace remote::command
