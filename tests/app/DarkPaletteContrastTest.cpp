// SPDX-License-Identifier: GPL-3.0-or-later
// The panel keeps its own colours whatever the desktop's palette: under a dark one it looks as
// under the light default, and every caption, label, title, tick mark and the text of every box and
// button stands out from what lies behind it by at least 4.5:1 (the WCAG contrast ratio), with any
// knob and body colours.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTabBar>
#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "tests/support/FormFixture.h"

using namespace app;

namespace {

constexpr double kLeastContrast = 4.5;
constexpr int kScale = 4;  ///< text drawn this much larger has solid strokes in its very ink

double RelativeLuminance(QRgb color) {
  auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) +
         0.0722 * linear(qBlue(color));
}

double Contrast(QRgb a, QRgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// A dark desktop palette as a dark theme gives it: light text on dark grounds in every role.
QPalette DarkDesktopPalette() {
  const QColor text(0xe8, 0xe8, 0xe8);
  QPalette dark(/*windowText=*/text, /*button=*/QColor(0x45, 0x45, 0x45),
                /*light=*/QColor(0x60, 0x60, 0x60), /*dark=*/QColor(0x20, 0x20, 0x20),
                /*mid=*/QColor(0x35, 0x35, 0x35), /*text=*/text, /*bright_text=*/Qt::white,
                /*base=*/QColor(0x2a, 0x2a, 0x2a), /*window=*/QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  dark.setColor(QPalette::HighlightedText, Qt::black);
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  return dark;
}

/// The application's palette for as long as it lives; the platform's default comes back after.
class DesktopPalette {
 public:
  explicit DesktopPalette(const QPalette& palette) { QApplication::setPalette(palette); }
  ~DesktopPalette() { QApplication::setPalette(QPalette()); }
  DesktopPalette(const DesktopPalette&) = delete;
  DesktopPalette& operator=(const DesktopPalette&) = delete;
};

/// Where a widget's text and marks lie in the window: the whole widget, but only the title strip
/// of a group box (its children have their own turn).
QRect AreaInWindow(QWidget& window, QWidget* widget) {
  QRect area = widget->rect();
  if (qobject_cast<QGroupBox*>(widget)) {
    area.setHeight(QFontMetrics(widget->font()).height() + 2);
  }
  return QRect(widget->mapTo(&window, area.topLeft()), area.size()) & window.rect();
}

struct Ink {
  int pixels = 0;       ///< pixels that this colour role paints over the ground
  double contrast = 0;  ///< of the strongest of them against the ground beneath it
  QRgb color = 0, ground = 0;
};

/// The window over an area, children included, drawn that many times larger.
QImage Rendered(QWidget& window, const QRect& area, int scale) {
  QImage image(area.size() * scale, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  window.render(&image, QPoint(), QRegion(area));
  return image;
}

/// What a widget paints in one text colour role, as the window shows it: the window drawn over the
/// widget as it is, and with that role made transparent, which leaves the ground. The strongest
/// pixel is the ink itself, the others its smoothed edges: a thin stroke may have no pixel of pure
/// ink at the real size (a crisp line has), so the window is drawn four times larger too.
Ink InkOf(QWidget& window, QWidget* widget, QPalette::ColorRole role) {
  const QRect area = AreaInWindow(window, widget);
  const QPalette before = widget->palette();
  QPalette clear = before;
  clear.setColor(role, Qt::transparent);
  Ink ink;
  for (int scale : {1, kScale}) {
    widget->setPalette(before);
    const QImage with = Rendered(window, area, scale);
    widget->setPalette(clear);
    const QImage without = Rendered(window, area, scale);
    for (int y = 0; y < with.height(); ++y) {
      for (int x = 0; x < with.width(); ++x) {
        const QRgb painted = with.pixel(x, y);
        const QRgb ground = without.pixel(x, y);
        if (painted == ground) continue;
        ++ink.pixels;
        const double contrast = Contrast(painted, ground);
        if (contrast > ink.contrast) ink = Ink{ink.pixels, contrast, painted, ground};
      }
    }
  }
  widget->setPalette(before);
  return ink;
}

/// The widgets that carry text or marks: labels and static texts, buttons, check boxes and the
/// lamp, the lists and edit boxes, the group boxes' titles, the page tabs and the track bars.
bool CarriesText(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return !label->text().isEmpty();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return !button->text().isEmpty();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return !box->title().isEmpty();
  return qobject_cast<QComboBox*>(widget) || qobject_cast<QTabBar*>(widget) ||
         qobject_cast<QSlider*>(widget);
}

/// Checks every visible widget with text that was not checked before, in each text colour role:
/// a role that paints anything paints it at least 4.5:1 against its ground, and each widget paints
/// in one role at least.
void ExpectReadable(QWidget& window, std::set<QWidget*>& checked) {
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!CarriesText(widget) || !widget->isVisibleTo(&window) || checked.count(widget)) continue;
    checked.insert(widget);
    SCOPED_TRACE(widget->objectName().toStdString() + " (" + widget->metaObject()->className() +
                 ")");
    int inked = 0;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
      const Ink ink = InkOf(window, widget, role);
      if (ink.pixels == 0) continue;
      ++inked;
      EXPECT_GE(ink.contrast, kLeastContrast)
          << "role " << role << ": ink " << QColor(ink.color).name().toStdString() << " on "
          << QColor(ink.ground).name().toStdString();
    }
    EXPECT_GT(inked, 0) << "nothing of it is painted in a text colour";
  }
}

/// Checks the whole panel: the controls beside the screen, then the setup panel's two pages.
void ExpectEveryTextReadable(TForm1& window) {
  std::set<QWidget*> checked;
  window.show();
  window.PB_SETTINGClick(window.PB_SETTING);
  for (int page : {0, 1}) {
    window.PageControl1->setCurrentIndex(page);
    QCoreApplication::sendPostedEvents();  // the page takes its place before it is drawn
    ExpectReadable(window, checked);
  }
  window.PB_SETTINGClick(window.PB_SETTING);
  // 27 labels and static texts (the "COM Port" page's status line among them), 12 push buttons,
  // 6 check boxes, the lamp, 9 lists and edit boxes, 6 group boxes, the page tabs, 6 track bars.
  EXPECT_EQ(checked.size(), 68u);
}

struct ContrastCase {
  const char* name;
  bool darkBeforeStart;   ///< the desktop's palette is dark when the window is built
  bool darkWhileRunning;  ///< the desktop turns dark after the window is built
  std::optional<std::uint32_t> knob, body;  ///< 0x00BBGGRR; the defaults when empty
};

void PrintTo(const ContrastCase& row, std::ostream* out) {
  *out << row.name;
}

const ContrastCase kContrastCases[] = {
    {"LightDesktopDefaultColours", false, false, {}, {}},
    {"DarkDesktopDefaultColours", true, false, {}, {}},
    {"DesktopTurnsDarkWhileRunning", false, true, {}, {}},
    // Tick marks and captions on a dark panel.
    {"DarkDesktopDarkKnobAndBody", true, false, 0x00303030, 0x00202020},
    {"DarkDesktopBlackKnobAndBody", true, false, 0x00000000, 0x00000000},
    {"DarkDesktopWhiteKnobAndBody", true, false, 0x00FFFFFF, 0x00FFFFFF},
    // Bright red is dark by luma (76 of 255) but takes black ink: white on it reaches only 4:1.
    {"DarkDesktopRedKnob", true, false, 0x000000FF, 0x00FF0000},
    // The grey where black and white ink stand out equally, at the least either can give.
    {"DarkDesktopMidGreyKnob", true, false, 0x00767676, 0x00777777},
};

class DarkPaletteContrastTest : public FormTest,
                                public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(DarkPaletteContrastTest, EveryTextAndTickMarkStandsOutFromItsGround) {
  const ContrastCase& row = GetParam();
  std::optional<DesktopPalette> desktop;
  if (row.darkBeforeStart) desktop.emplace(DarkDesktopPalette());
  TForm1& window = MakeForm();
  if (row.darkWhileRunning) desktop.emplace(DarkDesktopPalette());
  ASSERT_EQ(QApplication::palette().color(QPalette::WindowText).lightness() > 128,
            row.darkBeforeStart || row.darkWhileRunning);
  if (row.knob) window.ColorKnob = *row.knob;
  if (row.body) window.ColorBody = *row.body;
  window.ApplyColors();
  ExpectEveryTextReadable(window);
}

INSTANTIATE_TEST_SUITE_P(Palettes, DarkPaletteContrastTest, ::testing::ValuesIn(kContrastCases),
                         [](const auto& info) { return std::string(info.param.name); });

/// The whole window as it shows, with the setup panel closed and open.
std::pair<QImage, QImage> LooksOf(TForm1& window) {
  window.show();
  const QImage closed = window.grab().toImage();
  window.PB_SETTINGClick(window.PB_SETTING);
  QCoreApplication::sendPostedEvents();
  const QImage open = window.grab().toImage();
  window.PB_SETTINGClick(window.PB_SETTING);
  return {closed, open};
}

class DarkDesktopLookTest : public FormTest {
 protected:
  TForm1& BuildAgain() {
    form.reset();
    return MakeForm();
  }
};

// Nothing of the desktop's palette shows on the panel: built under a dark palette, or seeing the
// desktop turn dark while it runs, the window is pixel for pixel what it is under the light one.
TEST_F(DarkDesktopLookTest, TheWindowLooksAsUnderTheLightDefaultPalette) {
  const auto light = LooksOf(MakeForm());
  {
    const DesktopPalette dark(DarkDesktopPalette());
    ASSERT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0xe8, 0xe8, 0xe8));
    EXPECT_TRUE(LooksOf(*form) == light) << "the desktop turned dark while the window ran";
    EXPECT_TRUE(LooksOf(BuildAgain()) == light) << "built under the dark palette";
  }
  EXPECT_TRUE(LooksOf(BuildAgain()) == light) << "built again under the light palette";
}

}  // namespace
