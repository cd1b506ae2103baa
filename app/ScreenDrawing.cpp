// SPDX-License-Identifier: GPL-3.0-or-later
// The scope screen's redraws: the panel's Pile, V-Mode and magnifier read into the renderer.

#include "app/KARUmain.h"
#include "app/panel/VModeRule.h"
#include "app/screen/ScreenMenu.h"
#include "scope/MathTraceRenderer.h"
#include "scope/Measurements.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenRenderer.h"
#include "scope/SpectrumRenderer.h"
#include "scope/XyRenderer.h"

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

/// The spectrum (FFT CH1/CH2, which wins over XY) or XY take the traces' place.
bool TracesReplaced(const analysis::AnalysisOptions& options) {
  return options.FftChannel >= 0 || options.Xy;
}

/// Spectrum, XY and math, of the record every reading uses.
void DrawSpectrumXyMath(scope::ScreenPicture& picture, analysis::AnalysisChain& chain,
                        const TraceView& view, const ScreenColors& colors) {
  const analysis::AnalysisOptions& options = chain.Options();
  const std::uint32_t pens[2] = {colors.CH1Pen, colors.CH2Pen};
  if (options.FftChannel == 0 || options.FftChannel == 1) {
    const int channel = options.FftChannel;
    const analysis::Spectrum& spectrum = chain.SpectrumOf(channel);
    const analysis::SpectrumPeak peak = spectrum.Peak();
    const scope::ChannelMeasurement measurement =
        scope::MeasureChannel(chain.Reading().Channel(channel));
    const bool alias = analysis::AliasSignsOf(peak, measurement, chain.Reading(), channel).Any();
    scope::RenderSpectrum(picture, spectrum.Dbv(), analysis::kSpectrumBins, pens[channel]);
    scope::RenderSpectrumTexts(
        picture,
        scope::SpectrumTextsOf(channel, spectrum.Valid(), peak.FrequencyHz, peak.LevelDbv, alias),
        scope::ReadableTextColor(colors.Screen, pens[channel]), colors.Screen);
    return;
  }
  const scope::AcquisitionRecord& record = chain.Reading();
  if (options.Xy) {
    scope::RenderXy(picture, record.Channel(0), record.Channel(1), colors.CH2Pen);
    return;
  }
  if (options.MathShown) {
    const analysis::MathTrace& math = chain.MathOf(options.Math);
    const std::uint32_t pen = scope::ReadableTextColor(colors.Screen, scope::kMathPen);
    scope::RenderMathTrace(picture, math.Samples(), view.Magnify, view.MagnifyStart, pen);
    scope::RenderMathLabel(picture, math.Samples(), view.Magnify ? view.MagnifyStart : 0,
                           analysis::MathName(options.Math), pen, colors.Screen);
  }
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

void TForm1::DrawGrid(ScreenImage* image, bool keepLayers) {
  if (CB_PILE->Checked()) return;  // persistence: earlier traces stay
  // Resizing, even to the same size, makes Qt recompute which parts of the window are covered.
  if (image->size() != QSize(kScreenWidth, kScreenHeight))
    image->resize(kScreenWidth, kScreenHeight);
  grid_.Render(image->Picture(), ColorsOf(*this), keepLayers);
  image->MarkDrawn();
}

void TForm1::DrawTraces(ScreenImage* image, const TraceView& view) {
  if (!TracesReplaced(Instrument.Analysis().Options())) {
    References.Draw(image->Picture(), view);  // under the live traces
    // While averaging, the mean of the last records in place of the frame.
    scope::SampleStore* averaged = Instrument.Analysis().AveragedTraces();
    RenderTraces(image->Picture(), averaged ? *averaged : Instrument.Samples(), view,
                 ColorsOf(*this));
    if (averaged) {
      // Shown as far as the measurements go.
      Instrument.Samples().Ch1.Visible = averaged->Ch1.Visible;
      Instrument.Samples().Ch2.Visible = averaged->Ch2.Visible;
    }
  } else {
    // Not drawn, yet shown as far as the measurements go.
    Instrument.Samples().Ch1.Visible = view.ShowCh1 ? 1 : 0;
    Instrument.Samples().Ch2.Visible = view.ShowCh2 ? 1 : 0;
  }
  // The analysis functions' drawings, each a call into its own renderer in scope/.
  DrawSpectrumXyMath(image->Picture(), Instrument.Analysis(), view, ColorsOf(*this));
  AutoSet.DrawMessage(image->Picture(), ColorGrid, ColorScreen);
  image->MarkDrawn();
  if (ScreenMenu) ScreenMenu->DrawOverlay(image, true, Inks());
}

TraceView TForm1::CurrentTraceView() const {
  return TraceViewOf(CB_VMODE->Text(), CB_HX5->Checked(), TB_HX5->Position());
}

void TForm1::RefreshScreen() {
  RedrawTraces(nullptr, CurrentTraceView());
}

void TForm1::RedrawTraces(const scope::PictureArea* area, const TraceView& view) {
  // The channels shown, as the traces will show them, before the overlay reads them.
  Instrument.Samples().Ch1.Visible = view.ShowCh1 ? 1 : 0;
  Instrument.Samples().Ch2.Visible = view.ShowCh2 ? 1 : 0;
  const bool keepLayers = ScreenMenu != nullptr && ScreenMenu->PrepareOverlay(Inks());
  if (area != nullptr && keepLayers && !CB_PILE->Checked()) {
    grid_.RenderWithin(Image1->Picture(), ColorsOf(*this), *area);
    DrawTraces(Image1, view);
    Image1->Picture().EndClip();
  } else {
    DrawGrid(Image1, keepLayers);
    DrawTraces(Image1, view);
  }
  Image1->Present();  // only the picture changed, and only where its pixels did
}

namespace {

/// The columns in which the traces drawn change when the frame's samples grow from `before` to
/// `now` slots (LastIndex), each channel's new lines with a slot to spare on both sides; none
/// when no shown channel grew.
scope::PictureArea GrownColumns(const std::int32_t before[2], const std::int32_t now[2],
                                const bool shown[2]) {
  scope::PictureArea columns = scope::PictureArea::None();
  for (int ch = 0; ch < 2; ++ch) {
    if (!shown[ch] || now[ch] <= before[ch]) continue;
    const int left = std::max(scope::SampleToX(std::max(before[ch] - 2, 0)), 0);
    const int right = std::min(scope::SampleToX(now[ch]), kScreenWidth - 1);
    columns.Add({left, 0, right, kScreenHeight - 1});
  }
  return columns;
}

}  // namespace

void TForm1::RefreshGrowingFrame() {
  // A tick that stored nothing, found the knobs, colours and Pile as they were and nobody drawing
  // since would draw the picture the screen has; only what changes with time alone differs. One
  // that only added samples to the frame changes the picture only where the new lines go.
  const TraceView view = CurrentTraceView();
  const scope::SampleStore& samples = Instrument.Samples();
  const GrowingPicture now{true,
                           {Instrument.Panel(),
                            ColorsOf(*this),
                            {view.ShowCh1, view.ShowCh2},
                            view.Magnify,
                            view.MagnifyStart,
                            CB_PILE->Checked(),
                            Image1->Drawings()},
                           Instrument.StoreChanges(),
                           Instrument.FrameStarts(),
                           {samples.Ch1.LastIndex, samples.Ch2.LastIndex}};
  const bool timed = (ScreenMenu != nullptr && ScreenMenu->DrawsByTime()) ||
                     AutoSet.Run().ShowsNoSignal() || AutoSet.MessageOnScreen();
  if (!timed && now == lastGrowing_) return;
  analysis::AnalysisChain& analysis = Instrument.Analysis();
  const bool grown = !timed && lastGrowing_.Valid && now.Scene == lastGrowing_.Scene &&
                     now.FrameStarts == lastGrowing_.FrameStarts && !view.Magnify &&
                     !TracesReplaced(analysis.Options()) && !analysis.Options().MathShown &&
                     analysis.AveragedTraces() == nullptr;
  const scope::PictureArea columns =
      grown ? GrownColumns(lastGrowing_.LastIndex, now.LastIndex, now.Scene.Traces)
            : scope::PictureArea::None();
  const bool shrunk =
      now.LastIndex[0] < lastGrowing_.LastIndex[0] || now.LastIndex[1] < lastGrowing_.LastIndex[1];
  if (grown && !shrunk && columns.Empty()) {
    lastGrowing_ = now;  // what came was held, or is on a channel not shown
    return;
  }
  RedrawTraces(grown && !shrunk ? &columns : nullptr, view);
  lastGrowing_ = now;
  lastGrowing_.Scene.Drawings = Image1->Drawings();
}

void TForm1::ClearScreen() {
  // With no signal the screen is cleared on every tick. When nothing has drawn on the picture
  // since the last clear, from the same colours and Pile, it already is that clear.
  const ClearedPicture now{true, CB_PILE->Checked(), ColorsOf(*this), Image1->Drawings()};
  const bool overlay = ScreenMenu != nullptr && ScreenMenu->DrawsOverlay();
  // Auto-set's "no signal" is drawn while it shows, and cleared once when it goes.
  const bool message = AutoSet.Run().ShowsNoSignal() || AutoSet.MessageOnScreen();
  if (!overlay && !message && lastClear_.Valid && lastClear_.Pile == now.Pile &&
      lastClear_.Colors == now.Colors && lastClear_.Drawings == now.Drawings) {
    return;
  }
  const bool keepLayers = overlay && ScreenMenu->PrepareOverlay(Inks());
  DrawGrid(Image1, keepLayers);
  AutoSet.DrawMessage(Image1->Picture(), ColorGrid, ColorScreen);
  if (AutoSet.MessageOnScreen()) Image1->MarkDrawn();
  if (ScreenMenu) ScreenMenu->DrawOverlay(Image1, false, Inks());
  Image1->Present();
  lastClear_ = now;
  lastClear_.Drawings = Image1->Drawings();
}

}  // namespace app
