// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 11-byte control frame that carries the front panel's settings to the device.

#include "wire/ControlFrameLayout.h"

namespace serial {

/// The encoder's result, named without its namespace on KARU's side.
using wire::ControlFrame;

/// The panel as the control frame sees it. Indexes are the lists' selected items, -1 for none.
struct PanelSnapshot {
  int RangeCh1Index;
  int RangeCh2Index;
  bool AcCh1;
  bool AcCh2;
  int TimeBaseIndex;
  int TrigSourceIndex;
  int TrigSlopeIndex;
  int TrigModeIndex;
  bool ResetPending;  ///< "Res." was pressed since the last frame
  int TrigLevelPosition;
  int PositionCh1Max, PositionCh1;
  int PositionCh2Max, PositionCh2;
  int GainCh1Max, GainCh1;
  int GainCh2Max, GainCh2;
};

ControlFrame EncodeControlFrame(const PanelSnapshot& panel);

}  // namespace serial
