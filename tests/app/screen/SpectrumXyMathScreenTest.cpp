// SPDX-License-Identifier: GPL-3.0-or-later
// The "FFT", "XY" and "Math" ticks in the real window offscreen: at most one spectrum and one
// math trace at a time, and the screen drawn with the spectrum or XY in place of the traces, or
// with the math trace over them, of the frame the device sent.

#include <QAction>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/MathTrace.h"
#include "analysis/Spectrum.h"
#include "app/panel/VModeRule.h"
#include "app/screen/ScreenMenu.h"
#include "scope/MathTraceRenderer.h"
#include "scope/Measurements.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenRenderer.h"
#include "scope/SpectrumRenderer.h"
#include "scope/XyRenderer.h"
#include "tests/app/screen/AnalysisSubmenuFixture.h"
#include "tests/support/PseudoTerminal.h"

using namespace app;

namespace {

class SpectrumXyMathScreenTest : public AnalysisSubmenuTest {
 protected:
  /// The window on its own device, after one frame: a 1 kHz sine of 60 levels on CH1 and a
  /// cosine of 40 levels on CH2, at 1 ms a division.
  void OpenWithAFrame() {
    ASSERT_TRUE(device.Ready());
    TForm1& window = MakeForm();
    window.Instrument.SetClock(clock);
    ASSERT_TRUE(window.Instrument.OpenPort(device.PortName(), "57600"));
    window.Instrument.SendControlFrame();
    std::vector<std::uint8_t> frame{0xFF};
    for (int slot = 0; slot < 250; ++slot) {
      const double phase = 2 * std::numbers::pi * slot / 25.0;
      frame.push_back(static_cast<std::uint8_t>(128 + std::lround(60 * std::sin(phase))));
      frame.push_back(static_cast<std::uint8_t>(128 + std::lround(40 * std::cos(phase))));
    }
    frame.push_back(0x00);
    ASSERT_TRUE(device.Send(frame));
    ASSERT_TRUE(AwaitWaitingAtPort(window.Instrument.Port().Handle, frame.size()));
    window.Instrument.PumpReceive();
    ASSERT_EQ(window.Instrument.Analysis().Reading().Count[0], 250);
  }

  scope::ScreenColors Colors() const {
    return {form->ColorScreen, form->ColorGrid, form->ColorCH1Pen, form->ColorCH2Pen};
  }
  /// The picture as the renderers draw the parts named, over the grid.
  scope::ScreenPicture Expected(bool traces, bool spectrum, bool xy, bool math) {
    const scope::ScreenColors colors = Colors();
    const scope::AcquisitionRecord& record = form->Instrument.Analysis().Reading();
    scope::ScreenPicture picture;
    scope::RenderGrid(picture, colors);
    if (traces) {
      scope::SampleStore store = form->Instrument.Samples();
      scope::RenderTraces(picture, store, panel::TraceViewOf(form->CB_VMODE->Text(), false, 0),
                          colors);
    }
    if (spectrum) {
      analysis::Spectrum s;
      s.Compute(record, 0);
      const analysis::SpectrumPeak peak = s.Peak();
      scope::RenderSpectrum(picture, s.Dbv(), analysis::kSpectrumBins, colors.CH1Pen);
      scope::RenderSpectrumTexts(
          picture, scope::SpectrumTextsOf(0, true, peak.FrequencyHz, peak.LevelDbv, false),
          scope::ReadableTextColor(colors.Screen, colors.CH1Pen), colors.Screen);
    }
    if (xy) scope::RenderXy(picture, record.Channel(0), record.Channel(1), colors.CH2Pen);
    if (math) {
      analysis::MathTrace m;
      m.Compute(record, analysis::MathOperation::Subtract);
      const std::uint32_t pen = scope::ReadableTextColor(colors.Screen, scope::kMathPen);
      scope::RenderMathTrace(picture, m.Samples(), false, 0, pen);
      scope::RenderMathLabel(picture, m.Samples(), 0, "CH1-CH2", pen, colors.Screen);
    }
    return picture;
  }
  bool Shows(const scope::ScreenPicture& expected) {
    return std::memcmp(form->Image1->Picture().Bits(), expected.Bits(),
                       sizeof(std::uint32_t) * scope::kScreenWidth * scope::kScreenHeight) == 0;
  }

  PseudoTerminal device;
};

TEST_F(SpectrumXyMathScreenTest, TheTicksFollowMoreMeasurementsAndAtMostOneOfEachKindIsOn) {
  MakeForm();
  QStringList texts;
  for (QAction* action : Analysis().Submenu().actions()) texts << action->text();
  const QStringList mine{"FFT CH1",      "FFT CH2",      "XY",
                         "Math CH1+CH2", "Math CH1-CH2", "Math CH1xCH2"};
  const qsizetype first = texts.indexOf(QStringLiteral("FFT CH1"));
  ASSERT_GT(first, texts.indexOf(QStringLiteral("More Measurements")));
  EXPECT_EQ(texts.mid(first, mine.size()), mine);

  Item("FFT CH1")->trigger();
  Item("FFT CH2")->trigger();
  EXPECT_EQ(Ticked(), QStringList{"FFT CH2"});
  EXPECT_EQ(Options().FftChannel, 1);
  Item("FFT CH2")->trigger();
  EXPECT_EQ(Options().FftChannel, -1);

  Item("Math CH1+CH2")->trigger();
  Item("Math CH1xCH2")->trigger();
  EXPECT_EQ(Ticked(), QStringList{"Math CH1xCH2"});
  EXPECT_TRUE(Options().MathShown);
  EXPECT_EQ(Options().Math, analysis::MathOperation::Multiply);
  Item("Math CH1xCH2")->trigger();
  EXPECT_FALSE(Options().MathShown);

  Item("XY")->trigger();
  EXPECT_TRUE(Options().Xy);
  EXPECT_EQ(Ticked(), QStringList{"XY"});
  Item("XY")->trigger();
  EXPECT_TRUE(Ticked().isEmpty());
  // All off again; the math's operation stays as last chosen, for MATH:OPER? and the next tick.
  analysis::AnalysisOptions off;
  off.Math = analysis::MathOperation::Multiply;
  EXPECT_EQ(Options(), off);
}

TEST_F(SpectrumXyMathScreenTest, EachTickDrawsItsPictureAndUntickedTheTracesComeBack) {
  OpenWithAFrame();
  EXPECT_TRUE(Shows(Expected(true, false, false, false)));  // as without the ticks
  Item("FFT CH1")->trigger();
  EXPECT_TRUE(Shows(Expected(false, true, false, false)));
  EXPECT_FALSE(Shows(Expected(false, false, false, false)));  // not the bare grid
  Item("XY")->trigger();                                      // the spectrum wins
  EXPECT_TRUE(Shows(Expected(false, true, false, false)));
  Item("FFT CH1")->trigger();
  EXPECT_TRUE(Shows(Expected(false, false, true, false)));
  EXPECT_FALSE(Shows(Expected(false, false, false, false)));
  Item("XY")->trigger();
  Item("Math CH1-CH2")->trigger();
  EXPECT_TRUE(Shows(Expected(true, false, false, true)));
  EXPECT_FALSE(Shows(Expected(true, false, false, false)));
  Item("Math CH1-CH2")->trigger();
  EXPECT_TRUE(Shows(Expected(true, false, false, false)));
}

}  // namespace
