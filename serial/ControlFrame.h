// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 11-byte control frame that carries the front panel's settings to the device.

#include "scope/PanelScale.h"
#include "wire/ControlFrameLayout.h"

namespace serial {

/// The encoder's result, named without its namespace on KARU's side.
using wire::ControlFrame;

/// The panel's settings as one control frame carries them: ranges, coupling, gain codes,
/// positions, time base and trigger; the magnifier, Hold and the rest of the screen's settings
/// stay on this side. The reset request goes out once, in the frame it is given to.
ControlFrame EncodeControlFrame(const scope::ScopePanel& panel, bool resetPending = false);

}  // namespace serial
