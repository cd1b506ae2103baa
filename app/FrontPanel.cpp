// SPDX-License-Identifier: GPL-3.0-or-later
// The front panel's construction: every control with its place, size, text, items, ranges and
// fonts. Places are in the parent's client pixels; the window is not rescaled for the screen's DPI.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/KARUmain.h"
#include "app/panel/PanelPalette.h"
#include "app/screen/TriggerLamp.h"
#include "scope/AcquisitionCycle.h"
#include "scope/Readouts.h"
#include "serial/PortFailureText.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"
#include "wire/TriggerModes.h"

using app::instrument::ScopeInstrument;
using app::panel::CheckBox;
using app::panel::DropDownList;
using app::panel::EditCombo;
using app::panel::GroupBox;
using app::panel::MakeLabel;
using app::panel::Panel;
using app::panel::PanelPalette;
using app::panel::TrackBar;
using app::screen::ScreenImage;
using app::screen::TriggerLamp;
using scope::kTimerIntervalMs;
using scope::LineState;
using serial::PortStatusText;

namespace app {

namespace {

constexpr char kFixedGothic[] = "IPAGothic";          // fixed-pitch Japanese Gothic face
constexpr char kProportionalGothic[] = "IPAPGothic";  // proportional Gothic; also the window's face

QFont GothicFont(const char* face, int pixelHeight) {
  QFont font(QString::fromLatin1(face));
  font.setPixelSize(pixelHeight);
  font.setStyleHint(face == kFixedGothic ? QFont::Monospace : QFont::SansSerif);
  return font;
}

QFont FixedGothic(int px) {
  return GothicFont(kFixedGothic, px);
}
QFont ProportionalGothic(int px) {
  return GothicFont(kProportionalGothic, px);
}

template <class W>
W* Place(W* widget, const char* name, int left, int top, int width, int height, int tab = -1) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  if (tab >= 0) widget->setProperty("TabOrder", tab);
  return widget;
}

// A label lies beneath every other control of its parent. It keeps its place and at least its
// design size, and grows to its text in the face in use, so that no caption is cut.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height, const std::optional<QFont>& font = std::nullopt) {
  QLabel* label = Place(MakeLabel(parent, text), name, left, top, width, height);
  if (font) label->setFont(*font);
  label->resize(label->sizeHint().expandedTo(label->size()));
  label->lower();
  return label;
}

// A static text: a small windowed text with its own tab stop; it lies over what came before it.
// One without a border is sized to its text: at least its design size, and as much more as its
// text needs in the face in use.
QLabel* StaticText(QWidget* parent, const char* name, const QString& text, int left, int top,
                   int width, int height, int tab, bool sunken,
                   const std::optional<QFont>& font = std::nullopt) {
  QLabel* text_ = Place(MakeLabel(parent, text), name, left, top, width, height, tab);
  if (font) text_->setFont(*font);
  if (sunken) {
    text_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  } else {
    text_->resize(text_->sizeHint().expandedTo(text_->size()));
  }
  return text_;
}

// A list's items, in code order, from one of the tables that both ends of the line share.
template <class Table, class TextOf>
QStringList ListItems(const Table& table, TextOf textOf) {
  QStringList items;
  for (const auto& row : table) {
    const std::string_view text = textOf(row);
    items.append(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  }
  return items;
}

template <class Table>
QStringList ListItems(const Table& table) {
  return ListItems(table, [](std::string_view text) { return text; });
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left, int top,
                    int width, int height, int tab) {
  auto* button = Place(new QPushButton(text, parent), name, left, top, width, height, tab);
  button->setAutoDefault(false);
  return button;
}

// A member of the window and the object name it carries.
template <class W>
struct Slot {
  W*& member;
  const char* name;
};

// A check box of the "Miscellaneous" strip: its design size is a little small for its caption in
// the face in use ("Snap" loses its "p"). It grows right and down until the whole caption shows,
// while the tick and the text stay centred on the design height, where they were.
class StripCheckBox : public CheckBox {
 public:
  StripCheckBox(QWidget* parent, const QString& text, QSize designSize)
      : CheckBox(parent, text), designHeight_(designSize.height()) {
    resize(designSize);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const QFontMetricsF metrics(font());
    const qreal baseline = (designHeight_ - metrics.height()) / 2 + metrics.ascent();
    const QRectF ink = metrics.tightBoundingRect(text);
    const int width =
        textRect.left() + static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
    const int height = static_cast<int>(std::ceil(baseline + ink.bottom()));
    captionSize_ = designSize.expandedTo(QSize(width, height));
  }
  /// The design size grown to the caption.
  QSize CaptionSize() const { return captionSize_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Reach as far above the box as it grew below: the same centre, and no clip before the
    // widget's own lower edge.
    option.rect.setTop(option.rect.top() - (height() - designHeight_));
    painter.drawControl(QStyle::CE_CheckBox, option);
  }

 private:
  int designHeight_;
  QSize captionSize_;
};

// The status line of the "COM Port" page. Its text wraps at its words, and inside a word longer
// than a line (a device's stable link under /dev/serial/by-id/) where the line is full, so that
// all of it shows within the page.
class StatusLine : public QLabel {
 public:
  explicit StatusLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    QTextLayout layout(text(), font());
    return static_cast<int>(std::ceil(LayOut(layout, width)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout(text(), font());
    LayOut(layout, contentsRect().width());
    layout.draw(&painter, contentsRect().topLeft());
  }

 private:
  /// Breaks the text into lines of `width` pixels; their height in all.
  static qreal LayOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, height));
      height += line.height();
    }
    layout.endLayout();
    return height;
  }
};

}  // namespace

void TForm1::BuildFrontPanel() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("KARU"));
  setFont(ProportionalGothic(12));
  // The panel's own colours, whatever the desktop's palette: a dark one would light up its text.
  setPalette(PanelPalette());
  // Single fixed border, system menu and minimise only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(542, 316);
  move(297, 197);

  PanelBezel =
      Place(new Panel(this, QStringLiteral("PanelBezel")), "PanelBezel", 4, 4, 325, 265, 0);
  PanelBezel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PanelBezel->setFocusPolicy(Qt::ClickFocus);
  Image1 = Place(new ScreenImage(PanelBezel), "Image1", 7, 7, 312, 250);
  BuildSetupPanel();

  GB_TRIG = Place(new GroupBox(this, QStringLiteral("Trigger")), "GB_TRIG", 334, 4, 115, 128, 1);
  BuildTriggerGroup();
  GB_CH1 = Place(new GroupBox(this, QStringLiteral("CH1")), "GB_CH1", 334, 136, 100, 176, 2);
  BuildChannelGroup(1);
  GB_CH2 = Place(new GroupBox(this, QStringLiteral("CH2")), "GB_CH2", 438, 136, 100, 176, 3);
  BuildChannelGroup(2);
  GB_HOR = Place(new GroupBox(this, QStringLiteral("Horizontal")), "GB_HOR", 454, 4, 84, 88, 4);
  GB_VMODE = Place(new GroupBox(this, QStringLiteral("V-Mode")), "GB_VMODE", 456, 96, 82, 36, 5);
  BuildHorizontalGroups();
  GB_MISC =
      Place(new GroupBox(this, QStringLiteral("Miscellaneous")), "GB_MISC", 4, 272, 326, 40, 6);
  BuildMiscGroup();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTimerIntervalMs);
  Timer1->setTimerType(Qt::PreciseTimer);

  SetTabOrders();
}

void TForm1::BuildSetupPanel() {
  Panel1 = Place(new Panel(PanelBezel, QStringLiteral("Panel1")), "Panel1", 16, 24, 177, 225, 0);
  Panel1->hide();
  // It hides the part of the screen it lies over: an opaque panel in the face colour, with the
  // text colour of that face rather than the ink of the bezel around it.
  const QPalette panel = PanelPalette();
  QPalette face = Panel1->palette();
  face.setColor(QPalette::Window, panel.color(QPalette::Window));
  face.setColor(QPalette::WindowText, panel.color(QPalette::WindowText));
  Panel1->setPalette(face);
  Panel1->setAutoFillBackground(true);
  PageControl1 = Place(new QTabWidget(Panel1), "PageControl1", 8, 8, 161, 209, 0);

  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  PageControl1->addTab(TabSheet1, QStringLiteral("COM Port"));
  StaticText1 =
      StaticText(TabSheet1, "StaticText1", QStringLiteral(" Port No."), 8, 11, 57, 16, 0, true);
  ComboBox1 = Place(new EditCombo(TabSheet1, QStringLiteral("ttyUSB0"), {}), "ComboBox1", 72, 10,
                    73, 20, 1);
  StaticText2 = StaticText(TabSheet1, "StaticText2", QStringLiteral(" Baud"), 8, 34, 57, 19, 2,
                           true, FixedGothic(12));
  CB_Br1 = Place(new EditCombo(TabSheet1, QStringLiteral("CB_Br1"),
                               {QStringLiteral("38400"), QStringLiteral("57600")}),
                 "CB_Br1", 72, 34, 73, 20, 3);
  // Under the boxes: the state of the line, and after a failed open the device and why, in the
  // words of the line on standard error, which a user started from the desktop never sees.
  L_PORT_STATUS = Place(new StatusLine(TabSheet1), "L_PORT_STATUS", 8, 62, 137, 114);
  L_PORT_STATUS->lower();
  connect(&Instrument, &ScopeInstrument::LineStateChanged, L_PORT_STATUS, [this](LineState state) {
    L_PORT_STATUS->setText(
        QString::fromStdString(PortStatusText(Instrument.Port(), state == LineState::Receiving)));
  });

  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Color"));
  struct ColorRow {
    Panel*& swatch;
    const char* swatchName;
    int swatchTab;
    QPushButton*& button;
    const char* buttonName;
    int buttonTab;
    const char* text;
    int top;
  };
  const ColorRow rows[] = {
      {Panel_CH1_PEN, "Panel_CH1_PEN", 2, PB_COL_CH1, "PB_COL_CH1", 4, "CH1 Pen", 8},
      {Panel_CH2_PEN, "Panel_CH2_PEN", 11, PB_COL_CH2, "PB_COL_CH2", 5, "CH2 Pen", 25},
      {Panel_COL_BODY, "Panel_COL_BODY", 6, PB_COL_BODY, "PB_COL_BODY", 12, "Body", 48},
      {Panel_COL_KNOB, "Panel_COL_KNOB", 14, PB_COL_KNOB, "PB_COL_KNOB", 13, "Knob Frame", 65},
      {Panel_COL_BEZEL, "Panel_COL_BEZEL", 10, PB_COL_VEZEL, "PB_COL_VEZEL", 9, "Bezel", 82},
      {Panel_COL_SCREEN, "Panel_COL_SCREEN", 7, PB_COL_SCREEN, "PB_COL_SCREEN", 0, "Screen", 99},
      {Panel_COL_GRID, "Panel_COL_GRID", 3, PB_COL_GRID, "PB_COL_GRID", 1, "Grid", 116},
  };
  for (const ColorRow& row : rows) {
    row.swatch = Place(new Panel(TabSheet2), row.swatchName, 8, row.top, 49, 15, row.swatchTab);
    row.swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row.button = Button(TabSheet2, row.buttonName, QString::fromLatin1(row.text), 64, row.top, 73,
                        17, row.buttonTab);
  }
  PB_COL_DEF = Button(TabSheet2, "PB_COL_DEF", QStringLiteral("Default"), 64, 138, 73, 17, 8);
}

void TForm1::BuildTriggerGroup() {
  QWidget* box = GB_TRIG;
  TB_TRGL = Place(new TrackBar(box, Qt::Vertical, 5, 250, 2), "TB_TRGL", 8, 20, 32, 106, 3);
  L_TRGP = Label(box, "L_TRGP", QStringLiteral("+"), 3, 28, 6, 12);
  L_TRGZ = Label(box, "L_TRGZ", QStringLiteral("0"), 3, 67, 6, 12);
  L_TRGN = Label(box, "L_TRGN", QStringLiteral("-"), 3, 107, 6, 12);
  L_TRG_SRC = Label(box, "L_TRG_SRC", QStringLiteral("Source"), 50, 8, 36, 12, FixedGothic(12));
  CB_TRG_CH = Place(new DropDownList(box, ListItems(wire::kTriggerSources)), "CB_TRG_CH", 43, 20,
                    68, 20, 0);
  L_TRG_SLOPE = Label(box, "L_TRG_SLOPE", QStringLiteral("Slope"), 50, 40, 30, 12, FixedGothic(12));
  CB_TRG_EG =
      Place(new DropDownList(box, ListItems(wire::kTriggerSlopes)), "CB_TRG_EG", 43, 52, 68, 20, 1);
  L_TRG_MODE =
      Label(box, "L_TRG_MODE", QStringLiteral("Mode"), 50, 73, 27, 12, ProportionalGothic(12));
  CB_TRG_MD =
      Place(new DropDownList(box, ListItems(wire::kTriggerModes)), "CB_TRG_MD", 43, 85, 68, 20, 2);
  RB_TRGD = Place(new TriggerLamp(QStringLiteral("Trg"), box), "RB_TRGD", 41, 107, 43, 17, 4);
  RB_TRGD->setFont(FixedGothic(12));
  PB_RES = Button(box, "PB_RES", QStringLiteral("Res."), 81, 107, 28, 17, 5);
  // Created after the bar, so it covers the bar's upper end.
  StaticText5 = StaticText(box, "StaticText5", QStringLiteral("Level"), 4, 12, 31, 16, 6, false,
                           ProportionalGothic(12));
}

void TForm1::BuildChannelGroup(int channel) {
  // One channel's controls: where each goes in the window, and its object name.
  struct ChannelControls {
    QWidget* box;
    std::uint32_t stripColor;  ///< until the colours load
    Slot<Panel> strip;
    Slot<QLabel> rangeLabel;
    Slot<DropDownList> range;
    int rangeHeight;
    Slot<TrackBar> position, gain;
    Slot<QLabel> plus, zero, minus, x25, x1;
    Slot<QPushButton> home;
    int homeTab;
    Slot<CheckBox> ac;
    Slot<QLabel> positionText;
    int positionTextTab;
    Slot<QLabel> gainText;
  };
  const ChannelControls ch1{GB_CH1,
                            0x0000FFFF,
                            {PanelCH1, "PanelCH1"},
                            {L_CH1_RANGE, "L_CH1_RANGE"},
                            {CB_RNG1, "CB_RNG1"},
                            21,
                            {TB_OFS1, "TB_OFS1"},
                            {TB_GAIN1, "TB_GAIN1"},
                            {L_CH1P, "L_CH1P"},
                            {L_CH1Z, "L_CH1Z"},
                            {L_CH1N, "L_CH1N"},
                            {L_CH1X25, "L_CH1X25"},
                            {L_CH1X1, "L_CH1X1"},
                            {PB_Z1, "PB_Z1"},
                            5,
                            {CB_ACC1, "CB_ACC1"},
                            {StaticText3, "StaticText3"},
                            4,
                            {StaticText6, "StaticText6"}};
  const ChannelControls ch2{GB_CH2,
                            0x00FFFF00,
                            {PanelCH2, "PanelCH2"},
                            {L_CH2_RANGE, "L_CH2_RANGE"},
                            {CB_RNG2, "CB_RNG2"},
                            20,
                            {TB_OFS2, "TB_OFS2"},
                            {TB_GAIN2, "TB_GAIN2"},
                            {L_CH2P, "L_CH2P"},
                            {L_CH2Z, "L_CH2Z"},
                            {L_CH2N, "L_CH2N"},
                            {L_CH2X25, "L_CH2X25"},
                            {L_CH2X1, "L_CH2X1"},
                            {PB_Z2, "PB_Z2"},
                            4,
                            {CB_ACC2, "CB_ACC2"},
                            {StaticText4, "StaticText4"},
                            5,
                            {StaticText7, "StaticText7"}};
  const ChannelControls& c = channel == 1 ? ch1 : ch2;
  QWidget* box = c.box;

  c.strip.member = Place(new Panel(box), c.strip.name, 40, 3, 41, 7, 2);
  c.strip.member->setFrameStyle(QFrame::NoFrame);
  c.strip.member->SetColor(c.stripColor);  // yellow and aqua

  c.rangeLabel.member = Label(box, c.rangeLabel.name, QStringLiteral("Range (/Div)"), 8, 12, 67, 12,
                              ProportionalGothic(12));
  const QStringList ranges =
      ListItems(wire::kRanges, [](const wire::Range& range) { return range.Text; });
  c.range.member = Place(new DropDownList(box, ranges), c.range.name, 8, 24, 73, c.rangeHeight, 0);
  if (channel == 1) c.range.member->setFont(FixedGothic(13));

  c.position.member =
      Place(new TrackBar(box, Qt::Vertical, 0, 200, 10), c.position.name, 8, 53, 32, 110, 1);
  c.gain.member =
      Place(new TrackBar(box, Qt::Vertical, 0, 150, 10), c.gain.name, 62, 53, 32, 110, 6);

  c.plus.member = Label(box, c.plus.name, QStringLiteral("+"), 3, 61, 6, 12);
  c.zero.member = Label(box, c.zero.name, QStringLiteral("0"), 3, 103, 6, 12);
  c.minus.member = Label(box, c.minus.name, QStringLiteral("-"), 3, 144, 6, 12);
  c.x25.member =
      Label(box, c.x25.name, QStringLiteral("X2.5"), 43, 62, 21, 11, ProportionalGothic(11));
  c.x1.member =
      Label(box, c.x1.name, QStringLiteral("X1"), 49, 145, 13, 11, ProportionalGothic(11));

  c.home.member = Button(box, c.home.name, QStringLiteral("Home"), 8, 156, 32, 16, c.homeTab);
  c.home.member->setFont(FixedGothic(12));
  c.ac.member = Place(new CheckBox(box, QStringLiteral("AC")), c.ac.name, 47, 156, 40, 17, 3);

  // Created after the bars, so they cover the bars' upper ends.
  c.positionText.member = StaticText(box, c.positionText.name, QStringLiteral("Position"), 4, 45,
                                     45, 16, c.positionTextTab, false);
  c.gainText.member =
      StaticText(box, c.gainText.name, QStringLiteral("Gain"), 68, 45, 27, 16, 7, false);
}

void TForm1::BuildHorizontalGroups() {
  L_TIME_DIV = Label(GB_HOR, "L_TIME_DIV", QStringLiteral("Time (/Div)"), 8, 12, 60, 12);
  const QStringList timeBases =
      ListItems(wire::kTimeBases, [](const wire::TimeBase& timeBase) { return timeBase.Text; });
  CB_TMDIV = Place(new DropDownList(GB_HOR, timeBases), "CB_TMDIV", 4, 26, 75, 20, 0);
  CB_TMDIV->setMaxVisibleItems(15);
  CB_HX5 = Place(new CheckBox(GB_HOR, QStringLiteral("x5 Mag.")), "CB_HX5", 6, 47, 64, 17, 1);
  CB_HX5->setFont(ProportionalGothic(12));
  // Created after the check box, so it covers the box's lower edge.
  TB_HX5 = Place(new TrackBar(GB_HOR, Qt::Horizontal, 0, 198, 2), "TB_HX5", 2, 60, 80, 22, 2);

  CB_VMODE = Place(new DropDownList(GB_VMODE, {QStringLiteral("CH1"), QStringLiteral("CH2"),
                                               QStringLiteral("BOTH")}),
                   "CB_VMODE", 4, 12, 73, 20, 0);
  CB_VMODE->setFont(ProportionalGothic(12));
}

void TForm1::BuildMiscGroup() {
  PB_SETTING = Button(GB_MISC, "PB_SETTING", QStringLiteral("Open SetUp"), 4, 16, 81, 17, 0);
  struct Holder {
    Panel*& panel;
    const char* panelName;
    int left, height, tab;
    CheckBox*& box;
    const char* boxName;
    const char* text;
  };
  const Holder holders[] = {
      {Panel4, "Panel4", 136, 16, 3, CB_SNAP, "CB_SNAP", "Snap"},
      {Panel2, "Panel2", 200, 17, 1, CB_HOLD, "CB_HOLD", "Hold"},
      {Panel3, "Panel3", 264, 17, 2, CB_PILE, "CB_PILE", "Pile"},
  };
  for (const Holder& h : holders) {
    h.panel = Place(new Panel(GB_MISC), h.panelName, h.left, 16, 56, h.height, h.tab);
    auto* box = new StripCheckBox(h.panel, QString::fromLatin1(h.text), QSize(45, 10));
    h.box = Place(box, h.boxName, 3, 3, box->CaptionSize().width(), box->CaptionSize().height(), 0);
  }
}

// Qt keeps one tab chain for the window: walk the controls depth first, each parent's children in
// their tab order, the way the panel's keyboard order reads.
void TForm1::SetTabOrders() {
  std::vector<QWidget*> chain;
  auto walk = [&chain](auto&& self, QWidget* parent) -> void {
    std::vector<QWidget*> children;
    for (QObject* object : parent->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child && child->property("TabOrder").isValid()) children.push_back(child);
    }
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
      return a->property("TabOrder").toInt() < b->property("TabOrder").toInt();
    });
    for (QWidget* child : children) {
      if (child->focusPolicy() & Qt::TabFocus) chain.push_back(child);
      if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
        for (int i = 0; i < tabs->count(); ++i) self(self, tabs->widget(i));
      } else {
        self(self, child);
      }
    }
  };
  walk(walk, this);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace app
