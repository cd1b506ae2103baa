// SPDX-License-Identifier: GPL-3.0-or-later
// Painting the panel in the seven colours, and changing them.

#include "app/KARUmain.h"
#include "app/panel/PanelPalette.h"
#include "app/platform/PlatformHooks.h"
#include "settings/ColorScheme.h"

using app::panel::GroupBox;
using app::panel::InkOn;
using app::panel::TrackBar;
using app::platform::Platform;
using settings::BlueOf;
using settings::GreenOf;
using settings::RedOf;

namespace app {

const std::array<std::uint32_t TForm1::*, settings::panel_keys::kColorKeys.size()>
    TForm1::kColorMembers = {
        &TForm1::ColorCH1Pen, &TForm1::ColorCH2Pen, &TForm1::ColorBody, &TForm1::ColorKnob,
        &TForm1::ColorBezel,  &TForm1::ColorScreen, &TForm1::ColorGrid,
};

void TForm1::ApplyColors() {
  Panel_CH1_PEN->SetColor(ColorCH1Pen);
  Panel_CH2_PEN->SetColor(ColorCH2Pen);
  PanelCH1->SetColor(ColorCH1Pen);
  PanelCH2->SetColor(ColorCH2Pen);
  Panel_COL_BODY->SetColor(ColorBody);
  const QColor bodyColor(RedOf(ColorBody), GreenOf(ColorBody), BlueOf(ColorBody));
  QPalette body = palette();
  body.setColor(QPalette::Window, bodyColor);
  body.setColor(QPalette::WindowText, InkOn(bodyColor));
  setPalette(body);
  setAutoFillBackground(true);
  Panel_COL_KNOB->SetColor(ColorKnob);
  // The captions inside, the boxes' titles and the bars' tick marks take the ink of the knob
  // colour with it.
  for (GroupBox* box : {GB_TRIG, GB_HOR, GB_VMODE, GB_CH1, GB_CH2, GB_MISC}) {
    box->SetColor(ColorKnob);
  }
  // The bars inside the group boxes repaint over their new background, their tick marks in the
  // new ink.
  for (TrackBar* bar : {TB_TRGL, TB_OFS1, TB_GAIN1, TB_OFS2, TB_GAIN2}) {
    bar->update();
  }
  Panel_COL_BEZEL->SetColor(ColorBezel);
  PanelBezel->SetColor(ColorBezel);
  Panel_COL_SCREEN->SetColor(ColorScreen);
  Panel_COL_GRID->SetColor(ColorGrid);
  DrawGrid(Image1);
  DrawTraces(Image1, CurrentTraceView());
  update();
}

void TForm1::ChangeColor(std::uint32_t& color) {
  if (const auto chosen = Platform().PickColor(color)) {
    color = *chosen;
    ApplyColors();  // even an unchanged colour repaints
  }
}

void TForm1::PB_COL_CH1Click(QObject*) {
  ChangeColor(ColorCH1Pen);
}
void TForm1::PB_COL_CH2Click(QObject*) {
  ChangeColor(ColorCH2Pen);
}
void TForm1::PB_COL_BODYClick(QObject*) {
  ChangeColor(ColorBody);
}
void TForm1::PB_COL_KNOBClick(QObject*) {
  ChangeColor(ColorKnob);
}
void TForm1::PB_COL_BEZELClick(QObject*) {
  ChangeColor(ColorBezel);
}
void TForm1::PB_COL_SCREENClick(QObject*) {
  ChangeColor(ColorScreen);
}
void TForm1::PB_COL_GRIDClick(QObject*) {
  ChangeColor(ColorGrid);
}

void TForm1::PB_COL_DEFClick(QObject*) {
  if (!Platform().AskOkCancel(QStringLiteral("     Are You Sure ?"),
                              QStringLiteral(" Set the Default Color."))) {
    return;
  }
  for (std::size_t i = 0; i < settings::panel_keys::kColorKeys.size(); ++i) {
    this->*kColorMembers[i] = settings::panel_keys::kColorKeys[i].Default;
  }
  ApplyColors();
}

}  // namespace app
