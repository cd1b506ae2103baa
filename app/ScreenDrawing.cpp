// The scope screen's redraws: the panel's Pile, V-Mode and magnifier read into the renderer.

#include <algorithm>

#include "app/KARUmain.h"
#include "app/ScreenMenu.h"
#include "scope/ScreenRenderer.h"

namespace {

ScreenColors ColorsOf(const TForm1& form) {
  return {form.ColorScreen, form.ColorGrid, form.ColorCH1Pen, form.ColorCH2Pen};
}

}  // namespace

std::int32_t TForm1::SampleToX(std::int32_t s) const {
  return ::SampleToX(s);
}

std::int32_t TForm1::LevelToY(std::int32_t v) const {
  return ::LevelToY(v);
}

void TForm1::DrawGrid(ScreenImage* image) {
  if (CB_PILE->Checked()) return;  // persistence: earlier traces stay
  // Resizing, even to the same size, makes Qt recompute which parts of the window are covered.
  if (image->size() != QSize(kScreenWidth, kScreenHeight))
    image->resize(kScreenWidth, kScreenHeight);
  RenderGrid(image->Picture(), ColorsOf(*this));
  image->MarkDrawn();
}

void TForm1::DrawTraces(ScreenImage* image) {
  // The selected text, compared exactly by the renderer; "no selection" is an empty text. It is
  // copied into a small fixed buffer: every text the renderer knows is shorter than it.
  const QString selected = CB_VMODE->Text();
  char vmode[8];
  const auto length = static_cast<std::size_t>(std::min<qsizetype>(selected.size(), 8));
  for (std::size_t i = 0; i < length; ++i) {
    const QChar c = selected.at(static_cast<qsizetype>(i));
    vmode[i] = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f';
  }
  const TraceView view{std::string_view(vmode, length), CB_HX5->Checked(), TB_HX5->Position()};
  RenderTraces(image->Picture(), SampleStore, view, ColorsOf(*this));
  image->MarkDrawn();
  if (ScreenMenu) ScreenMenu->DrawOverlay(image, true);
}

void TForm1::RefreshScreen() {
  DrawGrid(Image1);
  DrawTraces(Image1);
  Image1->Present();  // only the picture changed, and only where its pixels did
}

void TForm1::ClearScreen() {
  DrawGrid(Image1);
  if (ScreenMenu) ScreenMenu->DrawOverlay(Image1, false);
  Image1->Present();
}
