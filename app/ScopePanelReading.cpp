/*
 * Turns the form's controls into a plain ScopePanel, from one panel snapshot plus two checkboxes
 * read directly.
 */
#include "app/ScopePanelReading.h"

#include "app/KARUmain.h"

ScopePanel ReadScopePanel(const TForm1& form) {
  const PanelSnapshot panel = form.ReadPanel();
  ScopePanel scope{};
  // Gain is counted down from its maximum: with a maximum of 100, a control at 30 gives 70.
  scope.Ch[0] = {panel.RangeCh1Index, panel.AcCh1, panel.GainCh1Max - panel.GainCh1,
                 panel.GainCh1Max};
  scope.Ch[1] = {panel.RangeCh2Index, panel.AcCh2, panel.GainCh2Max - panel.GainCh2,
                 panel.GainCh2Max};
  scope.TimeBaseIndex = panel.TimeBaseIndex;
  scope.Magnify = form.CB_HX5->Checked();
  scope.TrigSourceIndex = panel.TrigSourceIndex;
  scope.TrigSlopeIndex = panel.TrigSlopeIndex;
  scope.TrigModeIndex = panel.TrigModeIndex;
  scope.TrigLevelPosition = panel.TrigLevelPosition;
  scope.Hold = form.CB_HOLD->Checked();
  return scope;
}
