// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the 20 ms cycle: the panel as the instrument reads it, and what the window
// draws and lights when the instrument tells it.

#include "app/KARUmain.h"
#include "wire/TriggerModes.h"

using app::instrument::ScopeInstrument;
using app::screen::TriggerLamp;
using serial::PanelSnapshot;

namespace app {

PanelSnapshot TForm1::PanelSettings() const {
  PanelSnapshot panel{};
  panel.RangeCh1Index = CB_RNG1->ItemIndex();
  panel.RangeCh2Index = CB_RNG2->ItemIndex();
  panel.AcCh1 = CB_ACC1->Checked();
  panel.AcCh2 = CB_ACC2->Checked();
  panel.TimeBaseIndex = CB_TMDIV->ItemIndex();
  panel.TrigSourceIndex = CB_TRG_CH->ItemIndex();
  panel.TrigSlopeIndex = CB_TRG_EG->ItemIndex();
  panel.TrigModeIndex = CB_TRG_MD->ItemIndex();
  panel.ResetPending = false;
  panel.TrigLevelPosition = TB_TRGL->Position();
  panel.PositionCh1Max = TB_OFS1->Max();
  panel.PositionCh1 = TB_OFS1->Position();
  panel.PositionCh2Max = TB_OFS2->Max();
  panel.PositionCh2 = TB_OFS2->Position();
  panel.GainCh1Max = TB_GAIN1->Max();
  panel.GainCh1 = TB_GAIN1->Position();
  panel.GainCh2Max = TB_GAIN2->Max();
  panel.GainCh2 = TB_GAIN2->Position();
  return panel;
}

bool TForm1::HoldTicked() const {
  return CB_HOLD->Checked();
}

bool TForm1::MagnifierTicked() const {
  return CB_HX5->Checked();
}

int TForm1::MagnifierStart() const {
  return TB_HX5->Position();
}

void TForm1::ConnectInstrument() {
  // Direct connections: each runs inside the tick that tells of it, in the tick's order.
  connect(&Instrument, &ScopeInstrument::LampState, RB_TRGD, &TriggerLamp::SetLit);
  connect(&Instrument, &ScopeInstrument::FrameCompleted, this, &TForm1::RefreshScreen);
  connect(&Instrument, &ScopeInstrument::FrameGrowing, this, &TForm1::RefreshScreen);
  connect(&Instrument, &ScopeInstrument::SignalLost, this, &TForm1::ClearScreen);
}

void TForm1::Timer1Timer(QObject*) {
  PB_RES->setVisible(CB_TRG_MD->ItemIndex() == wire::kTriggerModeSingle);
  TB_HX5->setVisible(CB_HX5->Checked());
  Instrument.Tick();
}

}  // namespace app
