// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel's small handlers, and the binding of every control event to its handler.

#include "app/KARUmain.h"
#include "app/platform/ExceptionDisplay.h"
#include "wire/TriggerModes.h"

using app::panel::CheckBox;
using app::panel::DropDownList;
using app::panel::EditCombo;
using app::panel::TrackBar;
using app::platform::RunGuarded;

namespace app {

namespace {

// Home: position in the middle of its bar (level with "0"), gain at its "X1" end.
void Home(TrackBar* position, TrackBar* gain) {
  position->SetPosition(position->Max() / 2);
  gain->SetPosition(gain->Max());
}

}  // namespace

void TForm1::ConnectHandlers() {
  // Every handler runs inside the exception guard, so that nothing unwinds through Qt's loop.
  auto bind = [this](auto* control, auto signal, void (TForm1::*handler)(QObject*)) {
    connect(control, signal, this,
            [this, control, handler] { RunGuarded([&] { (this->*handler)(control); }); });
  };
  bind(PB_Z1, &QPushButton::clicked, &TForm1::PB_Z1Click);
  bind(PB_Z2, &QPushButton::clicked, &TForm1::PB_Z2Click);
  bind(PB_RES, &QPushButton::clicked, &TForm1::PB_RESClick);
  bind(CB_TRG_MD, &DropDownList::Change, &TForm1::CB_TRG_MDChange);
  bind(PB_SETTING, &QPushButton::clicked, &TForm1::PB_SETTINGClick);
  bind(TB_HX5, &TrackBar::Change, &TForm1::TB_HX5Change);
  bind(CB_HX5, &CheckBox::Click, &TForm1::CB_HX5Click);
  bind(CB_SNAP, &CheckBox::Click, &TForm1::CB_SNAPClick);
  bind(ComboBox1, &EditCombo::Change, &TForm1::ComboBox1Change);
  bind(CB_Br1, &EditCombo::Change, &TForm1::CB_Br1Change);
  bind(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
  bind(PB_COL_CH1, &QPushButton::clicked, &TForm1::PB_COL_CH1Click);
  bind(PB_COL_CH2, &QPushButton::clicked, &TForm1::PB_COL_CH2Click);
  bind(PB_COL_BODY, &QPushButton::clicked, &TForm1::PB_COL_BODYClick);
  bind(PB_COL_KNOB, &QPushButton::clicked, &TForm1::PB_COL_KNOBClick);
  bind(PB_COL_VEZEL, &QPushButton::clicked, &TForm1::PB_COL_BEZELClick);
  bind(PB_COL_SCREEN, &QPushButton::clicked, &TForm1::PB_COL_SCREENClick);
  bind(PB_COL_GRID, &QPushButton::clicked, &TForm1::PB_COL_GRIDClick);
  bind(PB_COL_DEF, &QPushButton::clicked, &TForm1::PB_COL_DEFClick);
}

void TForm1::PB_Z1Click(QObject*) {
  Home(TB_OFS1, TB_GAIN1);
  PanelBezel->setFocus();
}

void TForm1::PB_Z2Click(QObject*) {
  Home(TB_OFS2, TB_GAIN2);
  PanelBezel->setFocus();
}

void TForm1::PB_RESClick(QObject*) {
  ClearScreen();
  Instrument.RequestReset();  // the next control frame carries the reset request once
  PanelBezel->setFocus();
}

void TForm1::CB_TRG_MDChange(QObject*) {
  if (CB_TRG_MD->ItemIndex() == wire::kTriggerModeSingle) ClearScreen();
}

void TForm1::PB_SETTINGClick(QObject*) {
  if (!Panel1->isHidden()) {
    Panel1->hide();
    PB_SETTING->setText(QStringLiteral("Open SetUp"));
  } else {
    Panel1->show();
    PB_SETTING->setText(QStringLiteral("Close SetUp"));
  }
  PanelBezel->setFocus();
}

void TForm1::TB_HX5Change(QObject*) {
  RefreshScreen();
}

void TForm1::CB_HX5Click(QObject*) {
  RefreshScreen();
}

}  // namespace app
