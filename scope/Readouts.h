// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the scale and state readouts along the screen's top and bottom edges, from the
// panel's numbers and the state of the trigger and the line. Plain values in, fixed texts out.

#include <cstdint>
#include <string_view>

#include "scope/FixedText.h"
#include "scope/PanelScale.h"

namespace scope {

enum class TriggerState {
  Triggered,   ///< frames are coming in
  Waiting,     ///< none comes: no trigger yet, or nothing sends
  SingleDone,  ///< SINGLE has taken its frame
  Held,        ///< "Hold" is ticked
};

/// Hold wins; then frames coming in; then a SINGLE that has taken its frame; else waiting.
TriggerState TriggerStateOf(bool hold, int trigModeIndex, bool receiving, bool singleTaken);

enum class LineState { Receiving, NoSignal, NotOpen, HungUp };

/// Why a port did not open, in a user's terms.
enum class OpenCause {
  Unknown,
  NotFound,
  Permission,
  Busy,
  NotSerial,
  BadSpeed,
  TerminalInUse,
  SystemConsole,
  PseudoTerminalNotRetried,  ///< a pty's own name, which the quiet reconnection gave up on
};

struct LineStatus {
  std::string_view PortName;  ///< as the system names it: "ttyUSB0", "pts/3"
  std::uint32_t Speed;        ///< bits per second
  LineState State;
  OpenCause Cause;        ///< for NotOpen
  std::int64_t SilentMs;  ///< for NoSignal: how long nothing has come
};

struct ReadoutTexts {
  FixedText Ch1;      ///< "CH1 500mV AC": volts per division in force (gain included)
  FixedText Ch2;      ///< "CH2 1V"
  FixedText Trigger;  ///< "CH1 Rise AUTO Trig'd"
  FixedText Time;     ///< "200us/div": time per division in force (x5 Mag. included)
  FixedText Line;     ///< "pts/3 57600 receiving", "ttyUSB0 57600 no signal 12s"

  bool operator==(const ReadoutTexts& other) const;
};

void MakeReadouts(const ScopePanel& panel, TriggerState trigger, const LineStatus& line,
                  ReadoutTexts& texts);

}  // namespace scope
