// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The panel a recorded control frame stands for, as the screen's scales take it: ranges,
// coupling, gains, positions, time base and trigger. The magnifier and Hold never go to the
// device, so they read as off. An all-zero frame (none was sent yet) gives no scales.

#include "scope/PanelScale.h"
#include "wire/ControlFrameLayout.h"

namespace record {

scope::ScopePanel PanelOfControlFrame(const wire::ControlFrame& frame);

}  // namespace record
