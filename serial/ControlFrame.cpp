// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ControlFrame.h"

namespace serial {

// The bytes are laid out as wire/ControlFrameLayout.h shows.
ControlFrame EncodeControlFrame(const PanelSnapshot& panel) {
  using wire::FieldCode;
  using wire::kMarkBit;
  using wire::SentCode;
  ControlFrame frame{};
  frame[wire::kStartByte] = wire::kStartCode;
  frame[wire::kRangeByte] =
      kMarkBit | (FieldCode(panel.RangeCh1Index, wire::kRangeMask) << wire::kRangeShift[0]) |
      (FieldCode(panel.RangeCh2Index, wire::kRangeMask) << wire::kRangeShift[1]);
  frame[wire::kCouplingByte] =
      kMarkBit | (panel.AcCh1 ? wire::kAcBit[0] : 0) | (panel.AcCh2 ? wire::kAcBit[1] : 0);
  frame[wire::kTimeBaseByte] = kMarkBit | FieldCode(panel.TimeBaseIndex, wire::kTimeBaseMask);
  std::uint8_t trigger = kMarkBit;
  if (panel.TrigSourceIndex != 0) trigger |= wire::kTriggerSourceBit;
  if (panel.TrigSlopeIndex != 0) trigger |= wire::kTriggerSlopeBit;
  if (panel.ResetPending) trigger |= wire::kTriggerResetBit;
  trigger |= FieldCode(panel.TrigModeIndex, wire::kTriggerModeMask);
  frame[wire::kTriggerByte] = trigger;
  frame[wire::kTriggerLevelByte] = FieldCode(panel.TrigLevelPosition, wire::kTriggerLevelMask);
  frame[wire::kPositionByte[0]] = SentCode(panel.PositionCh1Max, panel.PositionCh1);
  frame[wire::kPositionByte[1]] = SentCode(panel.PositionCh2Max, panel.PositionCh2);
  frame[wire::kGainByte[0]] = SentCode(panel.GainCh1Max, panel.GainCh1);
  frame[wire::kGainByte[1]] = SentCode(panel.GainCh2Max, panel.GainCh2);
  frame[wire::kEndByte] = wire::kEndCode;
  return frame;
}

}  // namespace serial
