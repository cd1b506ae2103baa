// Painting the panel in the seven colours, and changing them.

#include <QApplication>

#include "app/KARUmain.h"
#include "app/PanelColorMembers.h"
#include "app/PlatformHooks.h"
#include "settings/ColorScheme.h"

namespace {

constexpr int kDarkLuma = 128;  ///< below this luma (0 to 255) a ground counts as dark

/// Caption text on a ground of that colour: the window-text colour on a light ground, white on a
/// dark one, so that a dark scheme keeps its captions readable.
QColor CaptionColorOn(std::uint32_t ground) {
  const int luma = (299 * RedOf(ground) + 587 * GreenOf(ground) + 114 * BlueOf(ground)) / 1000;
  return luma < kDarkLuma ? QColor(Qt::white) : QApplication::palette().color(QPalette::WindowText);
}

}  // namespace

void TForm1::ApplyColors() {
  Panel_CH1_PEN->SetColor(ColorCH1Pen);
  Panel_CH2_PEN->SetColor(ColorCH2Pen);
  PanelCH1->SetColor(ColorCH1Pen);
  PanelCH2->SetColor(ColorCH2Pen);
  Panel_COL_BODY->SetColor(ColorBody);
  QPalette body = Form1->palette();
  body.setColor(QPalette::Window, QColor(RedOf(ColorBody), GreenOf(ColorBody), BlueOf(ColorBody)));
  Form1->setPalette(body);
  Form1->setAutoFillBackground(true);
  Panel_COL_KNOB->SetColor(ColorKnob);
  const QColor captions = CaptionColorOn(ColorKnob);
  for (GroupBox* box : {GB_TRIG, GB_HOR, GB_VMODE, GB_CH1, GB_CH2, GB_MISC}) {
    box->SetColor(ColorKnob);
    // The captions inside, and the box's title, are written on the knob colour.
    QPalette text = box->palette();
    text.setColor(QPalette::WindowText, captions);
    box->setPalette(text);
  }
  // The bars inside the group boxes repaint over their new background; the tick frequency ends
  // where it was.
  for (TrackBar* bar : {TB_TRGL, TB_OFS1, TB_GAIN1, TB_OFS2, TB_GAIN2}) {
    bar->SetFrequency(bar->Frequency() * 2);
    bar->SetFrequency(bar->Frequency() / 2);
  }
  Panel_COL_BEZEL->SetColor(ColorBezel);
  PanelBezel->SetColor(ColorBezel);
  Panel_COL_SCREEN->SetColor(ColorScreen);
  Panel_COL_GRID->SetColor(ColorGrid);
  DrawGrid(Image1);
  DrawTraces(Image1);
  Form1->update();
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
  for (std::size_t i = 0; i < panel_keys::kColorKeys.size(); ++i) {
    this->*kColorMembers[i] = panel_keys::kColorKeys[i].Default;
  }
  ApplyColors();
}
