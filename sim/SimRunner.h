// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulator's main loop: read control frames from the line, send the sample stream at the
// line's pace, until asked to stop.

#include <csignal>
#include <cstdio>

#include "sim/LineEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/StreamSource.h"

namespace sim {

/// Runs until `stopRequested` becomes non-zero (0 returned) or a serial device fails (1, with a
/// message on standard error). On a pseudo-terminal, no program having the port open is no
/// failure: the stream then goes nowhere, as on a line with nothing attached. `log` may be null.
int RunSimulator(const OpenedLine& line, bool pseudoTerminal, const SimOptions& options,
                 std::FILE* log, const volatile std::sig_atomic_t& stopRequested);
/// The same loop sending what `source` produces (a recording played back).
int RunSimulator(const OpenedLine& line, bool pseudoTerminal, const SimOptions& options,
                 StreamSource& source, std::FILE* log,
                 const volatile std::sig_atomic_t& stopRequested);

}  // namespace sim
