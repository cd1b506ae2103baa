// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trigger's lists: modes, sources and slopes, each indexed by the code it goes out as. The
// texts are the panel's items.

#include <array>
#include <string_view>

namespace wire {

constexpr int kTriggerModeAuto = 0;
constexpr int kTriggerModeNormal = 1;
constexpr int kTriggerModeSingle = 2;  ///< takes one frame, then waits for the reset request
constexpr std::array<std::string_view, 3> kTriggerModes{"AUTO", "NORM", "SINGLE"};

/// Code 1 sets kTriggerSourceBit.
constexpr std::array<std::string_view, 2> kTriggerSources{"CH1", "CH2"};

/// Code 1 sets kTriggerSlopeBit. The sign in brackets is the panel's; the name follows it.
constexpr std::array<std::string_view, 2> kTriggerSlopes{"(+)Rise", "(-)Fall"};

/// A slope's name without its sign: "Rise", "Fall".
constexpr std::string_view SlopeName(std::string_view text) {
  return text.substr(text.find(')') + 1);
}

}  // namespace wire
