// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordedPanel.h"

#include "wire/GainLaw.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"
#include "wire/TriggerModes.h"

namespace record {

namespace {

/// The position sliders' span: the code is this minus the slider's position.
constexpr int kPositionMax = 200;

/// A code past the end of its list is what a list with nothing selected sends.
template <class List>
int IndexOf(unsigned code, const List& list) {
  return code < list.size() ? static_cast<int>(code) : -1;
}

}  // namespace

scope::ScopePanel PanelOfControlFrame(const wire::ControlFrame& frame) {
  scope::ScopePanel panel{};
  if (frame[wire::kStartByte] != wire::kStartCode) {
    // No control frame had been sent yet: no scale is known.
    panel.Ch[0].RangeIndex = panel.Ch[1].RangeIndex = -1;
    panel.TimeBaseIndex = panel.TrigModeIndex = -1;
    return panel;
  }
  for (int ch = 0; ch < 2; ++ch) {
    const unsigned range = frame[wire::kRangeByte] >> wire::kRangeShift[ch] & wire::kRangeMask;
    panel.Ch[ch].RangeIndex = IndexOf(range, wire::kRanges);
    panel.Ch[ch].Ac = (frame[wire::kCouplingByte] & wire::kAcBit[ch]) != 0;
    panel.Ch[ch].GainCode = frame[wire::kGainByte[ch]];
    panel.Ch[ch].GainMax = wire::kGainCodeMax;
    panel.Ch[ch].PositionMax = kPositionMax;
    panel.Ch[ch].Position = kPositionMax - frame[wire::kPositionByte[ch]];
  }
  panel.TimeBaseIndex = IndexOf(frame[wire::kTimeBaseByte] & wire::kTimeBaseMask, wire::kTimeBases);
  const std::uint8_t trigger = frame[wire::kTriggerByte];
  panel.TrigSourceIndex = (trigger & wire::kTriggerSourceBit) != 0 ? 1 : 0;
  panel.TrigSlopeIndex = (trigger & wire::kTriggerSlopeBit) != 0 ? 1 : 0;
  panel.TrigModeIndex = IndexOf(trigger & wire::kTriggerModeMask, wire::kTriggerModes);
  panel.TrigLevelPosition = frame[wire::kTriggerLevelByte];
  return panel;
}

}  // namespace record
