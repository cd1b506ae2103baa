// SPDX-License-Identifier: GPL-3.0-or-later
// The panel read into the plain values of the screen's arithmetic.

#include "app/instrument/PanelView.h"

#include "wire/ControlFrameLayout.h"

using scope::ScopePanel;
using serial::PanelSnapshot;

namespace app::instrument {

ScopePanel ReadScopePanel(const PanelView& view) {
  ScopePanel scope = ScalesOfSettings(view.PanelSettings());
  scope.Magnify = view.MagnifierTicked();
  scope.MagnifyStart = view.MagnifierStart();
  scope.Hold = view.HoldTicked();
  return scope;
}

ScopePanel ScalesOfSettings(const PanelSnapshot& panel) {
  ScopePanel scope{};
  // The gain codes as the control frame sends them.
  scope.Ch[0] = {
      panel.RangeCh1Index, panel.AcCh1,       wire::SentCode(panel.GainCh1Max, panel.GainCh1),
      panel.GainCh1Max,    panel.PositionCh1, panel.PositionCh1Max};
  scope.Ch[1] = {
      panel.RangeCh2Index, panel.AcCh2,       wire::SentCode(panel.GainCh2Max, panel.GainCh2),
      panel.GainCh2Max,    panel.PositionCh2, panel.PositionCh2Max};
  scope.TimeBaseIndex = panel.TimeBaseIndex;
  scope.TrigSourceIndex = panel.TrigSourceIndex;
  scope.TrigSlopeIndex = panel.TrigSlopeIndex;
  scope.TrigModeIndex = panel.TrigModeIndex;
  scope.TrigLevelPosition = panel.TrigLevelPosition;
  return scope;
}

}  // namespace app::instrument
