// SPDX-License-Identifier: GPL-3.0-or-later
// The seven colours on the panel: where ApplyColors puts each, the colour buttons with OK and
// Cancel, the Default question, and Pile holding the screen back.

#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <ostream>
#include <set>
#include <string>

#include "app/platform/QuestionBox.h"
#include "settings/ColorScheme.h"
#include "tests/support/FormFixture.h"

using namespace app::panel;
using namespace app::platform;
using namespace app;
using namespace scope;
using namespace settings;

namespace {

/// The background colour a widget paints itself in, as 0x00BBGGRR.
std::uint32_t BackgroundOf(const QWidget* widget) {
  // backgroundRole gives the role the widget really fills with, inherited from its parent when it
  // sets none of its own. ColorFromRgb keeps red in the lowest byte, so pure red reads as
  // 0x000000FF.
  const QColor color = widget->palette().color(widget->backgroundRole());
  return ColorFromRgb(color.red(), color.green(), color.blue());
}

/// Names of the widgets, the window included, that fill their own background with color.
std::set<std::string> FilledWith(TForm1& window, std::uint32_t color) {
  // Names are collected in a set so that the order of creation does not matter. A filled widget
  // without a name would add an empty string and so fail the exact comparisons below.
  std::set<std::string> names;
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  // findChildren returns descendants only. Without this line "Form1" could not turn up among the
  // widgets in the body colour.
  widgets.prepend(&window);
  for (const QWidget* widget : widgets) {
    // A child can carry the colour in its palette without painting it, because palettes pass down
    // from the parent. Only widgets that fill their own ground count.
    if (widget->autoFillBackground() && BackgroundOf(widget) == color) {
      names.insert(widget->objectName().toStdString());
    }
  }
  return names;
}

// Points of the scope screen: one on the plain background, one on the graticule.
constexpr QPoint kBackgroundPixel{10, 10};
constexpr QPoint kGridPixel{0, 0};
// Differs from the seven default colours, so a pixel that still holds it after an action was not
// drawn again.
constexpr std::uint32_t kMarker = 0x00ABCDEF;  ///< painted over the screen to see a redraw

/// Ten samples per channel: channel 1 flat at +50 (row 75), channel 2 at -50 (row 175).
void PutFlatTraces(TForm1& window) {
  // The two levels sit symmetrically about row 125: 125 - 50 = 75 for channel 1 and 125 + 50 = 175
  // for channel 2. The two trace points are therefore far apart, and neither can pick up the other
  // channel's pen.
  for (int slot = 0; slot < 10; ++slot) {
    window.Instrument.Samples().Ch1.Samples[slot] = 50;
    window.Instrument.Samples().Ch2.Samples[slot] = -50;
  }
  window.Instrument.Samples().Ch1.LastIndex = 10;
  window.Instrument.Samples().Ch2.LastIndex = 10;
  window.CB_VMODE->SetItemIndex(2);  // BOTH
}
// Column 5 lies inside the ten samples written by PutFlatTraces, so these two points mean
// something only after that call.
constexpr QPoint kCh1TracePixel{5, 75};
constexpr QPoint kCh2TracePixel{5, 175};

// Reads the stored picture and not the widget on the desktop, so the window need not be shown
// first.
std::uint32_t PixelAt(TForm1& window, QPoint point) {
  return window.Image1->Picture().ColorAt(point.x(), point.y());
}

// Writes straight into the picture, past the window's own drawing. The next full redraw covers the
// marker, which is how the tests tell a redraw from none.
void PaintMarkerOverScreen(TForm1& window) {
  ScreenPicture& picture = window.Image1->Picture();
  picture.SetBrushColor(kMarker);
  picture.FillRect(0, 0, kScreenWidth, kScreenHeight);
}

using ColorSchemeTest = FormTest;

// Each field gets a value of its own, so a control painted from the wrong field lands in the wrong
// set. The sets are compared whole: a control too many fails as surely as one missing.
TEST_F(ColorSchemeTest, ApplyColorsPaintsEachColourOnItsOwnControlsOnly) {
  TForm1& window = MakeForm();
  // The samples have to be in place before ApplyColors, since the trace pixels are read from the
  // drawing it causes.
  PutFlatTraces(window);
  window.ColorCH1Pen = 0x00000011;
  window.ColorCH2Pen = 0x00000022;
  window.ColorBody = 0x00000033;
  window.ColorKnob = 0x00000044;
  window.ColorBezel = 0x00000055;
  window.ColorScreen = 0x00000066;
  window.ColorGrid = 0x00000077;
  window.ApplyColors();

  using Names = std::set<std::string>;
  EXPECT_EQ(FilledWith(window, 0x11), (Names{"Panel_CH1_PEN", "PanelCH1"}));
  EXPECT_EQ(FilledWith(window, 0x22), (Names{"Panel_CH2_PEN", "PanelCH2"}));
  EXPECT_EQ(FilledWith(window, 0x33), (Names{"Form1", "Panel_COL_BODY"}));
  EXPECT_EQ(FilledWith(window, 0x44), (Names{"Panel_COL_KNOB", "GB_TRIG", "GB_HOR", "GB_VMODE",
                                             "GB_CH1", "GB_CH2", "GB_MISC"}));
  EXPECT_EQ(FilledWith(window, 0x55), (Names{"Panel_COL_BEZEL", "PanelBezel"}));
  // The scope image is missing here on purpose: it does not fill itself with the screen colour, so
  // only the swatch is expected.
  EXPECT_EQ(FilledWith(window, 0x66), (Names{"Panel_COL_SCREEN"}));
  EXPECT_EQ(FilledWith(window, 0x77), (Names{"Panel_COL_GRID"}));

  // The screen takes its colours only through its own drawing.
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), 0x66u);
  EXPECT_EQ(PixelAt(window, kGridPixel), 0x77u);
  EXPECT_EQ(PixelAt(window, kCh1TracePixel), 0x11u);
  EXPECT_EQ(PixelAt(window, kCh2TracePixel), 0x22u);

  // Recolouring must leave the spacing of the tick marks alone on all six bars.
  for (const TrackBar* bar : {window.TB_TRGL, window.TB_OFS1, window.TB_GAIN1, window.TB_OFS2,
                              window.TB_GAIN2, window.TB_HX5}) {
    EXPECT_EQ(bar->tickInterval(), 10) << bar->objectName().toStdString();
  }
}

// Neither writes settings nor calls ApplyColors, so the colours seen are those start-up itself
// puts on the bars.
TEST_F(ColorSchemeTest, ChannelBarsFollowTheDefaultPenColoursAtStartUp) {
  TForm1& window = MakeForm();
  EXPECT_EQ(BackgroundOf(window.PanelCH1), kDefaultColorCH1Pen);
  EXPECT_EQ(BackgroundOf(window.PanelCH2), kDefaultColorCH2Pen);
}

// Members are named by pointer to member because the table exists before any window does. Each
// test applies them to its own window, as in window.*row.color.
struct ButtonCase {
  const char* name;
  QPushButton* TForm1::*button;
  std::uint32_t TForm1::*color;
  Panel* TForm1::*swatch;
};

// A row ties a button to the field it changes and the swatch that shows it. The name becomes part
// of the test's name, so it must be unique and hold only letters, digits or underscores.
const ButtonCase kButtonCases[] = {
    {"CH1Pen", &TForm1::PB_COL_CH1, &TForm1::ColorCH1Pen, &TForm1::Panel_CH1_PEN},
    {"CH2Pen", &TForm1::PB_COL_CH2, &TForm1::ColorCH2Pen, &TForm1::Panel_CH2_PEN},
    {"Body", &TForm1::PB_COL_BODY, &TForm1::ColorBody, &TForm1::Panel_COL_BODY},
    {"Knob", &TForm1::PB_COL_KNOB, &TForm1::ColorKnob, &TForm1::Panel_COL_KNOB},
    {"Bezel", &TForm1::PB_COL_VEZEL, &TForm1::ColorBezel, &TForm1::Panel_COL_BEZEL},
    {"Screen", &TForm1::PB_COL_SCREEN, &TForm1::ColorScreen, &TForm1::Panel_COL_SCREEN},
    {"Grid", &TForm1::PB_COL_GRID, &TForm1::ColorGrid, &TForm1::Panel_COL_GRID},
};

// GoogleTest finds this overload by argument type. Without it a failing row would be printed as
// raw bytes.
void PrintTo(const ButtonCase& row, std::ostream* out) {
  *out << row.name;
}

class ColorButtonTest : public FormTest, public ::testing::WithParamInterface<ButtonCase> {};

// An empty colors queue makes the dialog answer Cancel; one queued value makes it answer OK with
// that value. The same button is clicked both ways, and the marker shows whether the screen was
// drawn again.
TEST_P(ColorButtonTest, CancelKeepsEverythingAndOkTakesTheChosenColour) {
  const ButtonCase& row = GetParam();
  TForm1& window = MakeForm();
  const std::uint32_t before = window.*row.color;
  PaintMarkerOverScreen(window);
  // The last check compares the whole list, so anything recorded during start-up has to go first.
  shown.clear();

  (window.*row.button)->click();  // Cancel
  EXPECT_EQ(window.*row.color, before);
  EXPECT_EQ(BackgroundOf(window.*row.swatch), before);
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), kMarker);  // nothing redrawn

  colors.push_back(0x00102030);
  (window.*row.button)->click();  // OK
  EXPECT_EQ(window.*row.color, 0x00102030u);
  EXPECT_EQ(BackgroundOf(window.*row.swatch), 0x00102030u);
  // Compared with the fields and not with the defaults, because in the Screen and Grid rows the
  // click has just changed one of them: for Screen both sides are 0x00102030.
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), window.ColorScreen);  // redrawn
  EXPECT_EQ(PixelAt(window, kGridPixel), window.ColorGrid);

  // The dialog opened on the colour in force both times.
  EXPECT_EQ(shown, (std::vector<std::string>{"color:" + std::to_string(before),
                                             "color:" + std::to_string(before)}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ColorButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Choosing the colour already in force changes no field, so only the vanished marker can prove
// that OK redraws without comparing old and new.
TEST_F(ColorSchemeTest, OkWithTheSameColourStillRedrawsTheScreen) {
  TForm1& window = MakeForm();
  PaintMarkerOverScreen(window);
  colors.push_back(window.ColorGrid);

  window.PB_COL_GRID->click();
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), kDefaultColorScreen);
  EXPECT_EQ(PixelAt(window, kGridPixel), kDefaultColorGrid);
}

TEST_F(ColorSchemeTest, DefaultAsksFirstAndRestoresTheSevenOnlyAfterOk) {
  TForm1& window = MakeForm();
  for (QPushButton* button :
       {window.PB_COL_CH1, window.PB_COL_CH2, window.PB_COL_BODY, window.PB_COL_KNOB,
        window.PB_COL_VEZEL, window.PB_COL_SCREEN, window.PB_COL_GRID}) {
    // One answer is queued for each click, so all seven fields end up at 0x00010203, which is none
    // of the defaults. Any field that Default missed would stand out.
    colors.push_back(0x00010203);
    button->click();
  }
  // Drops the seven colour dialogs recorded above, leaving the list to the question alone.
  shown.clear();

  answers.push_back(false);
  window.PB_COL_DEF->click();
  // The entry joins caption and text with a bar. The blank after "ask:" is the caption's own
  // leading space.
  const std::string question = "ask: Set the Default Color.|     Are You Sure ?";
  EXPECT_EQ(shown, std::vector<std::string>{question});
  for (std::uint32_t color :
       {window.ColorCH1Pen, window.ColorCH2Pen, window.ColorBody, window.ColorKnob,
        window.ColorBezel, window.ColorScreen, window.ColorGrid}) {
    EXPECT_EQ(color, 0x00010203u);
  }

  answers.push_back(true);
  window.PB_COL_DEF->click();
  // The list was not cleared in between, so it holds the refused question and the accepted one.
  EXPECT_EQ(shown, (std::vector<std::string>{question, question}));
  EXPECT_EQ(BackgroundOf(window.Panel_COL_KNOB), kDefaultColorKnob);
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), kDefaultColorScreen);

  // Settings are written at close, so the file is read only after it succeeds.
  ASSERT_TRUE(window.close());
  const std::string saved = ReadSettings();
  // The numbers are 0x00BBGGRR in decimal: 65535 is 0x00FFFF, full red and green, thus yellow;
  // 4194304 is 0x400000, blue at 64. One joined string also fixes the order of the keys.
  EXPECT_NE(saved.find("[Color]\n"
                       "Color_CH1Pen=65535\n"
                       "Color_CH2Pen=16776960\n"
                       "Color_Body=10082779\n"
                       "Color_Knob=11652541\n"
                       "Color_Bezel=16744576\n"
                       "Color_Screen=4194304\n"
                       "Color_Grid=128\n"),
            std::string::npos)
      << saved;
}

// Caption text in the window-text colour on the default (light) knob colour; light on a dark one.
TEST_F(ColorSchemeTest, CaptionsStayReadableOnADarkKnobColour) {
  TForm1& window = MakeForm();
  const QColor windowText = QApplication::palette().color(QPalette::WindowText);
  // A sample of labels, a static text, check boxes and a group title, all lying on the knob
  // colour.
  const QWidget* captions[] = {window.L_TRG_MODE, window.L_CH1_RANGE, window.StaticText3,
                               window.CB_SNAP,    window.CB_HX5,      window.GB_TRIG};
  for (const QWidget* caption : captions) {
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), windowText)
        << caption->objectName().toStdString();
  }

  window.ColorKnob = 0x00303030;
  window.ApplyColors();
  for (const QWidget* caption : captions) {
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::white))
        << caption->objectName().toStdString();
  }
  // The setup panel keeps its own light face and dark text.
  EXPECT_EQ(window.StaticText1->palette().color(QPalette::WindowText), windowText);

  // Going back to the light colour shows that the white ink is worked out anew each time and does
  // not stick.
  window.ColorKnob = kDefaultColorKnob;
  window.ApplyColors();
  EXPECT_EQ(window.L_TRG_MODE->palette().color(QPalette::WindowText), windowText);
}

TEST_F(ColorSchemeTest, DefaultQuestionBoxIsWideEnoughForItsWholeCaption) {
  // No form is made here, yet widgets and font metrics need a running QApplication.
  TestApplication();
  const QString caption = QStringLiteral(" Set the Default Color.");
  const auto box = MakeQuestionBox(QStringLiteral("     Are You Sure ?"), caption);
  // The message box settles its size when it is shown, so its width may be read only after this.
  box->show();
  EXPECT_EQ(box->windowTitle(), caption);
  EXPECT_EQ(box->text(), QStringLiteral("     Are You Sure ?"));
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
  // Wider than the caption's bold title text together with the title bar's icon and buttons.
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(box->width(), TitleBarWidth(caption));
  EXPECT_GT(TitleBarWidth(caption), QFontMetrics(bold).horizontalAdvance(caption) + 64);
  // Without the room the box would be narrower: the caption is what sets its width.
  QMessageBox plain(QMessageBox::NoIcon, caption, QStringLiteral("     Are You Sure ?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
  plain.show();
  EXPECT_LT(plain.width(), TitleBarWidth(caption));
}

TEST_F(ColorSchemeTest, WithPileANewScreenColourShowsOnItsSwatchButNotOnTheScreen) {
  TForm1& window = MakeForm();
  PutFlatTraces(window);
  // Draws the screen in the default colours before Pile is ticked; this is the picture that must
  // then stay.
  window.RefreshScreen();
  window.CB_PILE->SetChecked(true);

  colors.push_back(0x00102030);
  window.PB_COL_SCREEN->click();
  EXPECT_EQ(BackgroundOf(window.Panel_COL_SCREEN), 0x00102030u);
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), kDefaultColorScreen);

  // Traces are drawn over the held screen in a new pen colour at once.
  colors.push_back(0x00405060);
  window.PB_COL_CH1->click();
  EXPECT_EQ(PixelAt(window, kCh1TracePixel), 0x00405060u);

  // The screen colour arrives with the first grid drawn after Pile is cleared.
  window.CB_PILE->SetChecked(false);
  // Clearing Pile alone is not relied on: the new ground is looked for after a full refresh.
  window.RefreshScreen();
  EXPECT_EQ(PixelAt(window, kBackgroundPixel), 0x00102030u);
}

}  // namespace
