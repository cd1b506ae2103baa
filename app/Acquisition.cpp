// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the 20 ms cycle: the panel's value given to the instrument as the controls
// change, and what the window draws and lights when the instrument tells it.

#include "app/KARUmain.h"
#include "app/PanelBinding.h"
#include "wire/TriggerModes.h"

using app::instrument::ScopeInstrument;
using app::panel::CheckBox;
using app::panel::DropDownList;
using app::panel::TrackBar;
using app::screen::TriggerLamp;

namespace app {

void TForm1::PushPanel() {
  Instrument.SetPanel(ReadPanelValue(*this));
}

void TForm1::ConnectInstrument() {
  // Every control's change reaches the instrument's value before the control's own handlers run.
  for (const PanelBinding& binding : PanelBindings()) {
    if (binding.List)
      connect(this->*binding.List, &DropDownList::ValueChanged, this, &TForm1::PushPanel);
    if (binding.Slider)
      connect(this->*binding.Slider, &TrackBar::ValueChanged, this, &TForm1::PushPanel);
    if (binding.Tick)
      connect(this->*binding.Tick, &CheckBox::ValueChanged, this, &TForm1::PushPanel);
  }
  PushPanel();
  // Direct connections: each runs inside the tick that tells of it, in the tick's order.
  connect(&Instrument, &ScopeInstrument::LampState, RB_TRGD, &TriggerLamp::SetLit);
  connect(&Instrument, &ScopeInstrument::FrameCompleted, this, &TForm1::RefreshScreen);
  connect(&Instrument, &ScopeInstrument::FrameGrowing, this, &TForm1::RefreshGrowingFrame);
  connect(&Instrument, &ScopeInstrument::SignalLost, this, &TForm1::ClearScreen);
}

void TForm1::Timer1Timer(QObject*) {
  PB_RES->setVisible(CB_TRG_MD->ItemIndex() == wire::kTriggerModeSingle);
  TB_HX5->setVisible(CB_HX5->Checked());
  Instrument.Tick();
}

}  // namespace app
