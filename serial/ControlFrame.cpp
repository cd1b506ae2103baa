// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ControlFrame.h"

namespace serial {

// The bytes are laid out as wire/ControlFrameLayout.h shows.
ControlFrame EncodeControlFrame(const scope::ScopePanel& panel, bool resetPending) {
  using wire::FieldCode;
  using wire::kMarkBit;
  using wire::SentCode;
  ControlFrame frame{};
  frame[wire::kStartByte] = wire::kStartCode;
  frame[wire::kRangeByte] =
      kMarkBit | (FieldCode(panel.Ch[0].RangeIndex, wire::kRangeMask) << wire::kRangeShift[0]) |
      (FieldCode(panel.Ch[1].RangeIndex, wire::kRangeMask) << wire::kRangeShift[1]);
  frame[wire::kCouplingByte] =
      kMarkBit | (panel.Ch[0].Ac ? wire::kAcBit[0] : 0) | (panel.Ch[1].Ac ? wire::kAcBit[1] : 0);
  frame[wire::kTimeBaseByte] = kMarkBit | FieldCode(panel.TimeBaseIndex, wire::kTimeBaseMask);
  std::uint8_t trigger = kMarkBit;
  if (panel.TrigSourceIndex != 0) trigger |= wire::kTriggerSourceBit;
  if (panel.TrigSlopeIndex != 0) trigger |= wire::kTriggerSlopeBit;
  if (resetPending) trigger |= wire::kTriggerResetBit;
  trigger |= FieldCode(panel.TrigModeIndex, wire::kTriggerModeMask);
  frame[wire::kTriggerByte] = trigger;
  frame[wire::kTriggerLevelByte] = FieldCode(panel.TrigLevelPosition, wire::kTriggerLevelMask);
  for (int ch = 0; ch < 2; ++ch) {
    const scope::ChannelPanel& channel = panel.Ch[ch];
    frame[wire::kPositionByte[ch]] = SentCode(channel.PositionMax, channel.Position);
    frame[wire::kGainByte[ch]] = static_cast<std::uint8_t>(channel.GainCode);
  }
  frame[wire::kEndByte] = wire::kEndCode;
  return frame;
}

}  // namespace serial
