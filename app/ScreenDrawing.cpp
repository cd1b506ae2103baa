// SPDX-License-Identifier: GPL-3.0-or-later
// The scope screen's redraws: the panel's Pile, V-Mode and magnifier read into the renderer.

#include "app/KARUmain.h"
#include "app/panel/VModeRule.h"
#include "app/screen/ScreenMenu.h"
#include "scope/ScreenRenderer.h"

using app::panel::TraceViewOf;
using app::screen::ScreenImage;
using app::screen::ScreenInks;
using scope::kScreenHeight;
using scope::kScreenWidth;
using scope::RenderTraces;
using scope::ScreenColors;
using scope::TraceView;

namespace app {

namespace {

ScreenColors ColorsOf(const TForm1& form) {
  return {form.ColorScreen, form.ColorGrid, form.ColorCH1Pen, form.ColorCH2Pen};
}

}  // namespace

ScreenInks TForm1::Inks() const {
  return {ColorScreen, ColorBody, ColorCH1Pen, ColorCH2Pen};
}

void TForm1::RedrawScreen(bool withTraces) {
  if (withTraces) {
    RefreshScreen();
  } else {
    ClearScreen();
  }
}

void TForm1::DrawGrid(ScreenImage* image) {
  if (CB_PILE->Checked()) return;  // persistence: earlier traces stay
  // Resizing, even to the same size, makes Qt recompute which parts of the window are covered.
  if (image->size() != QSize(kScreenWidth, kScreenHeight))
    image->resize(kScreenWidth, kScreenHeight);
  grid_.Render(image->Picture(), ColorsOf(*this));
  image->MarkDrawn();
}

void TForm1::DrawTraces(ScreenImage* image) {
  const TraceView view = TraceViewOf(CB_VMODE->Text(), CB_HX5->Checked(), TB_HX5->Position());
  RenderTraces(image->Picture(), Instrument.Samples(), view, ColorsOf(*this));
  image->MarkDrawn();
  if (ScreenMenu) ScreenMenu->DrawOverlay(image, true, Inks());
}

void TForm1::RefreshScreen() {
  DrawGrid(Image1);
  DrawTraces(Image1);
  Image1->Present();  // only the picture changed, and only where its pixels did
}

void TForm1::ClearScreen() {
  // With no signal the screen is cleared on every tick. When nothing has drawn on the picture
  // since the last clear, from the same colours and Pile, it already is that clear.
  const ClearedPicture now{true, CB_PILE->Checked(), ColorsOf(*this), Image1->Drawings()};
  const bool overlay = ScreenMenu != nullptr && ScreenMenu->DrawsOverlay();
  if (!overlay && lastClear_.Valid && lastClear_.Pile == now.Pile &&
      lastClear_.Colors == now.Colors && lastClear_.Drawings == now.Drawings) {
    return;
  }
  DrawGrid(Image1);
  if (ScreenMenu) ScreenMenu->DrawOverlay(Image1, false, Inks());
  Image1->Present();
  lastClear_ = now;
  lastClear_.Drawings = Image1->Drawings();
}

}  // namespace app
