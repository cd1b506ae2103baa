// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A request to end (SIGINT, SIGTERM, SIGHUP: Ctrl+C, kill, a logout or shutdown) ends the
// program whatever it is doing, a modal box or dialog included: the settings are saved as a close
// saves them, the port is released, and the process exits. Nobody may be there to answer a box,
// so a failed save is reported on standard error and in the exit status instead.

namespace app {

/// Catches the signals from now on. Call it first thing: a request that comes before any event
/// loop runs is kept, and acted on as soon as one runs (a message box's loop counts).
void CatchTerminationSignals();

/// Acts on the requests from the event loop; needs the application object. A backstop ends the
/// process when no loop gets to a request within a few seconds, or when the save then makes no
/// progress for half a minute (a slow disk gets its time, a stuck one does not hold the end up):
/// it says on standard error that the settings were not saved, removes the temporary name of
/// the file being written, and exits with 1.
void EndOnTerminationSignals();

/// What a request does once the loop has it: saves the settings of the window in Form1 (if
/// there is one) and releases its port. Returns the exit status: 0, or 1 when the save failed,
/// whose reason then went to standard error.
int SaveBeforeTheEnd();

}  // namespace app
