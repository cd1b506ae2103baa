// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of the front panel, as one table, checked against the window that start-up builds:
// name, parent, place, size, text or items, ranges, steps, ticks, fonts, tab order, and the order
// in which overlapping controls lie.

#include <QFontInfo>
#include <QSet>
#include <QSlider>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/FormFixture.h"

using namespace app::panel;
using namespace app::platform;
using namespace app;

namespace {

// The kind selects the expected class in KindClass, the place where ShownText finds the caption,
// and which checks apply. StaticText and Label are both QLabel but stay apart, because labels must
// lie beneath their sibling controls.
enum class Kind {
  Panel,
  Image,
  PageControl,
  TabSheet,
  StaticText,
  Label,
  EditCombo,
  DropDown,
  Button,
  CheckBox,
  Radio,
  TrackBar,
  GroupBox
};

// Family and pixel size are both compared exactly. The family is checked twice, as the name asked
// for and as the face the system really supplies.
struct FontSpec {
  const char* family;
  int pixels;
};
constexpr FontSpec kWindowFont{"IPAPGothic", 12};  // "Default": the proportional Gothic face
constexpr FontSpec kProp11{"IPAPGothic", 11};
constexpr FontSpec kProp12{"IPAPGothic", 12};
constexpr FontSpec kFixed12{"IPAGothic", 12};
constexpr FontSpec kFixed13{"IPAGothic", 13};

// The ranges, page step and orientation hold after a normal start. The position is compared only
// in the design-state test, because the settings move the bars afterwards.
struct BarSpec {
  Qt::Orientation orientation;
  int minimum, maximum, position, pageStep;
};

// Marks a row whose control must have no TabOrder property at all. It cannot be 0, since 0 is the
// first real tab place.
constexpr int kNoTab = -1;

// One expected control. Designated initialisers must follow the order of these fields, so a new
// field belongs where the rows below can still name it in sequence. Fields left out take the
// defaults given here, and several of those switch a check off.
struct ControlRow {
  const char* name;
  // Fetches the control from the window passed in, because each test builds a window of its own. A
  // lambda without captures converts to this plain pointer.
  QWidget* (*member)(TForm1&);
  const char* parent;
  Kind kind;
  QRect geometry;
  // For an editable box this is compared only when start-up stops before the settings; a drop-down
  // list's text is not compared at all.
  const char* text = "";  ///< caption, or the design text of an editable box
  // Compared in order and with padding, so "  1 mS" needs its two leading spaces. ComboBox1 is
  // left out after a normal start and must be empty in the design state.
  std::vector<std::string> items = {};
  // Counts within one parent only: each group box or page starts again at 0.
  int tab = kNoTab;
  FontSpec font = kWindowFont;
  // Filled in for track bars alone; its presence is what turns on the range, step and tick checks.
  std::optional<BarSpec> bar = {};
  int visibleItems = 0;  ///< items shown when dropped down; 0: not given
  /// Labels, borderless static texts and the strip's check boxes grow from their design size to
  /// their caption in the face in use (right and down; the place stays). Empty: no growth.
  QSize grown = {};
  bool textOfTheLine = false;  ///< a status the program writes as the line changes, not a caption
};

// The member of that name, which must carry the same object name.
#define MEMBER(m) .name = #m, .member = [](TForm1& f) -> QWidget* { return f.m; }

// Shared by the CH1 and CH2 range lists, so a changed range alters the expectation for both.
const std::vector<std::string> kRanges = {"20mV",  "50mV", "100mV", "200mV",
                                          "500mV", "1V",   "2V",    "5V"};

// The table is built on the first call and then shared by reference, which lets callers keep
// pointers to its rows. MEMBER makes the name and the accessor from one token, so the two cannot
// drift apart. Rows name their parent by object name, and the tests use that name to group
// siblings.
const std::vector<ControlRow>& Controls() {
  static const std::vector<ControlRow> rows = {
      // Direct children of the window.
      {MEMBER(PanelBezel), .parent = "Form1", .kind = Kind::Panel, .geometry = {4, 4, 325, 265},
       .text = "PanelBezel", .tab = 0},
      {MEMBER(GB_TRIG), .parent = "Form1", .kind = Kind::GroupBox, .geometry = {334, 4, 115, 128},
       .text = "Trigger", .tab = 1},
      {MEMBER(GB_CH1), .parent = "Form1", .kind = Kind::GroupBox, .geometry = {334, 136, 100, 176},
       .text = "CH1", .tab = 2},
      {MEMBER(GB_CH2), .parent = "Form1", .kind = Kind::GroupBox, .geometry = {438, 136, 100, 176},
       .text = "CH2", .tab = 3},
      {MEMBER(GB_HOR), .parent = "Form1", .kind = Kind::GroupBox, .geometry = {454, 4, 84, 88},
       .text = "Horizontal", .tab = 4},
      {MEMBER(GB_VMODE), .parent = "Form1", .kind = Kind::GroupBox, .geometry = {456, 96, 82, 36},
       .text = "V-Mode", .tab = 5},
      {MEMBER(GB_MISC), .parent = "Form1", .kind = Kind::GroupBox, .geometry = {4, 272, 326, 40},
       .text = "Miscellaneous", .tab = 6},

      // The bezel: the screen (250 high in the design, 251 from its first drawing on) and the
      // setup panel over it.
      {MEMBER(Image1), .parent = "PanelBezel", .kind = Kind::Image, .geometry = {7, 7, 312, 251}},
      {MEMBER(Panel1), .parent = "PanelBezel", .kind = Kind::Panel, .geometry = {16, 24, 177, 225},
       .text = "Panel1", .tab = 0},
      {MEMBER(PageControl1), .parent = "Panel1", .kind = Kind::PageControl,
       .geometry = {8, 8, 161, 209}, .tab = 0},
      {MEMBER(TabSheet1), .parent = "PageControl1", .kind = Kind::TabSheet, .geometry = {},
       .text = "COM Port"},
      {MEMBER(TabSheet2), .parent = "PageControl1", .kind = Kind::TabSheet, .geometry = {},
       .text = "Color"},

      // Page "COM Port".
      {MEMBER(StaticText1), .parent = "TabSheet1", .kind = Kind::StaticText,
       .geometry = {8, 11, 57, 16}, .text = " Port No.", .tab = 0},
      {MEMBER(ComboBox1), .parent = "TabSheet1", .kind = Kind::EditCombo,
       .geometry = {72, 10, 73, 20}, .text = "ttyUSB0", .tab = 1},
      {MEMBER(StaticText2), .parent = "TabSheet1", .kind = Kind::StaticText,
       .geometry = {8, 34, 57, 19}, .text = " Baud", .tab = 2, .font = kFixed12},
      {MEMBER(CB_Br1), .parent = "TabSheet1", .kind = Kind::EditCombo, .geometry = {72, 34, 73, 20},
       .text = "CB_Br1", .items = {"38400", "57600"}, .tab = 3},
      {MEMBER(L_PORT_STATUS), .parent = "TabSheet1", .kind = Kind::Label,
       .geometry = {8, 62, 137, 114}, .textOfTheLine = true},

      // Page "Color": swatches and their buttons row by row.
      {MEMBER(Panel_CH1_PEN), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 8, 49, 15}, .tab = 2},
      {MEMBER(PB_COL_CH1), .parent = "TabSheet2", .kind = Kind::Button, .geometry = {64, 8, 73, 17},
       .text = "CH1 Pen", .tab = 4},
      {MEMBER(Panel_CH2_PEN), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 25, 49, 15}, .tab = 11},
      {MEMBER(PB_COL_CH2), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 25, 73, 17}, .text = "CH2 Pen", .tab = 5},
      {MEMBER(Panel_COL_BODY), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 48, 49, 15}, .tab = 6},
      {MEMBER(PB_COL_BODY), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 48, 73, 17}, .text = "Body", .tab = 12},
      {MEMBER(Panel_COL_KNOB), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 65, 49, 15}, .tab = 14},
      {MEMBER(PB_COL_KNOB), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 65, 73, 17}, .text = "Knob Frame", .tab = 13},
      {MEMBER(Panel_COL_BEZEL), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 82, 49, 15}, .tab = 10},
      {MEMBER(PB_COL_VEZEL), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 82, 73, 17}, .text = "Bezel", .tab = 9},
      {MEMBER(Panel_COL_SCREEN), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 99, 49, 15}, .tab = 7},
      {MEMBER(PB_COL_SCREEN), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 99, 73, 17}, .text = "Screen", .tab = 0},
      {MEMBER(Panel_COL_GRID), .parent = "TabSheet2", .kind = Kind::Panel,
       .geometry = {8, 116, 49, 15}, .tab = 3},
      {MEMBER(PB_COL_GRID), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 116, 73, 17}, .text = "Grid", .tab = 1},
      {MEMBER(PB_COL_DEF), .parent = "TabSheet2", .kind = Kind::Button,
       .geometry = {64, 138, 73, 17}, .text = "Default", .tab = 8},

      // "Trigger".
      {MEMBER(StaticText5), .parent = "GB_TRIG", .kind = Kind::StaticText,
       .geometry = {4, 12, 31, 16}, .text = "Level", .tab = 6, .font = kProp12},
      {MEMBER(TB_TRGL), .parent = "GB_TRIG", .kind = Kind::TrackBar, .geometry = {8, 20, 32, 106},
       .tab = 3, .bar = BarSpec{Qt::Vertical, 5, 250, 5, 2}},
      {MEMBER(L_TRGP), .parent = "GB_TRIG", .kind = Kind::Label, .geometry = {3, 28, 6, 12},
       .text = "+", .grown = {8, 13}},
      {MEMBER(L_TRGZ), .parent = "GB_TRIG", .kind = Kind::Label, .geometry = {3, 67, 6, 12},
       .text = "0", .grown = {8, 13}},
      {MEMBER(L_TRGN), .parent = "GB_TRIG", .kind = Kind::Label, .geometry = {3, 107, 6, 12},
       .text = "-", .grown = {6, 13}},
      {MEMBER(L_TRG_SRC), .parent = "GB_TRIG", .kind = Kind::Label, .geometry = {50, 8, 36, 12},
       .text = "Source", .font = kFixed12, .grown = {36, 13}},
      {MEMBER(CB_TRG_CH), .parent = "GB_TRIG", .kind = Kind::DropDown, .geometry = {43, 20, 68, 20},
       .items = {"CH1", "CH2"}, .tab = 0},
      {MEMBER(L_TRG_SLOPE), .parent = "GB_TRIG", .kind = Kind::Label, .geometry = {50, 40, 30, 12},
       .text = "Slope", .font = kFixed12, .grown = {30, 13}},
      {MEMBER(CB_TRG_EG), .parent = "GB_TRIG", .kind = Kind::DropDown, .geometry = {43, 52, 68, 20},
       .items = {"(+)Rise", "(-)Fall"}, .tab = 1},
      {MEMBER(L_TRG_MODE), .parent = "GB_TRIG", .kind = Kind::Label, .geometry = {50, 73, 27, 12},
       .text = "Mode", .font = kProp12, .grown = {33, 13}},
      {MEMBER(CB_TRG_MD), .parent = "GB_TRIG", .kind = Kind::DropDown, .geometry = {43, 85, 68, 20},
       .items = {"AUTO", "NORM", "SINGLE"}, .tab = 2},
      {MEMBER(RB_TRGD), .parent = "GB_TRIG", .kind = Kind::Radio, .geometry = {41, 107, 43, 17},
       .text = "Trg", .tab = 4, .font = kFixed12},
      {MEMBER(PB_RES), .parent = "GB_TRIG", .kind = Kind::Button, .geometry = {81, 107, 28, 17},
       .text = "Res.", .tab = 5},

      // "CH1".
      {MEMBER(PanelCH1), .parent = "GB_CH1", .kind = Kind::Panel, .geometry = {40, 3, 41, 7},
       .tab = 2},
      {MEMBER(L_CH1_RANGE), .parent = "GB_CH1", .kind = Kind::Label, .geometry = {8, 12, 67, 12},
       .text = "Range (/Div)", .font = kProp12, .grown = {71, 13}},
      {MEMBER(CB_RNG1), .parent = "GB_CH1", .kind = Kind::DropDown, .geometry = {8, 24, 73, 21},
       .items = kRanges, .tab = 0, .font = kFixed13},
      {MEMBER(StaticText3), .parent = "GB_CH1", .kind = Kind::StaticText,
       .geometry = {4, 45, 45, 16}, .text = "Position", .tab = 4, .grown = {46, 16}},
      {MEMBER(StaticText6), .parent = "GB_CH1", .kind = Kind::StaticText,
       .geometry = {68, 45, 27, 16}, .text = "Gain", .tab = 7},
      {MEMBER(TB_OFS1), .parent = "GB_CH1", .kind = Kind::TrackBar, .geometry = {8, 53, 32, 110},
       .tab = 1, .bar = BarSpec{Qt::Vertical, 0, 200, 0, 10}},
      {MEMBER(L_CH1P), .parent = "GB_CH1", .kind = Kind::Label, .geometry = {3, 61, 6, 12},
       .text = "+", .grown = {8, 13}},
      {MEMBER(L_CH1Z), .parent = "GB_CH1", .kind = Kind::Label, .geometry = {3, 103, 6, 12},
       .text = "0", .grown = {8, 13}},
      {MEMBER(L_CH1N), .parent = "GB_CH1", .kind = Kind::Label, .geometry = {3, 144, 6, 12},
       .text = "-", .grown = {6, 13}},
      {MEMBER(TB_GAIN1), .parent = "GB_CH1", .kind = Kind::TrackBar, .geometry = {62, 53, 32, 110},
       .tab = 6, .bar = BarSpec{Qt::Vertical, 0, 150, 0, 10}},
      {MEMBER(L_CH1X25), .parent = "GB_CH1", .kind = Kind::Label, .geometry = {43, 62, 21, 11},
       .text = "X2.5", .font = kProp11, .grown = {25, 12}},
      {MEMBER(L_CH1X1), .parent = "GB_CH1", .kind = Kind::Label, .geometry = {49, 145, 13, 11},
       .text = "X1", .font = kProp11, .grown = {15, 12}},
      {MEMBER(PB_Z1), .parent = "GB_CH1", .kind = Kind::Button, .geometry = {8, 156, 32, 16},
       .text = "Home", .tab = 5, .font = kFixed12},
      {MEMBER(CB_ACC1), .parent = "GB_CH1", .kind = Kind::CheckBox, .geometry = {47, 156, 40, 17},
       .text = "AC", .tab = 3},

      // "CH2": as "CH1", but for the range list's size and font and two tab places.
      {MEMBER(PanelCH2), .parent = "GB_CH2", .kind = Kind::Panel, .geometry = {40, 3, 41, 7},
       .tab = 2},
      {MEMBER(L_CH2_RANGE), .parent = "GB_CH2", .kind = Kind::Label, .geometry = {8, 12, 67, 12},
       .text = "Range (/Div)", .font = kProp12, .grown = {71, 13}},
      {MEMBER(CB_RNG2), .parent = "GB_CH2", .kind = Kind::DropDown, .geometry = {8, 24, 73, 20},
       .items = kRanges, .tab = 0},
      {MEMBER(StaticText4), .parent = "GB_CH2", .kind = Kind::StaticText,
       .geometry = {4, 45, 45, 16}, .text = "Position", .tab = 5, .grown = {46, 16}},
      {MEMBER(StaticText7), .parent = "GB_CH2", .kind = Kind::StaticText,
       .geometry = {68, 45, 27, 16}, .text = "Gain", .tab = 7},
      {MEMBER(TB_OFS2), .parent = "GB_CH2", .kind = Kind::TrackBar, .geometry = {8, 53, 32, 110},
       .tab = 1, .bar = BarSpec{Qt::Vertical, 0, 200, 0, 10}},
      {MEMBER(L_CH2P), .parent = "GB_CH2", .kind = Kind::Label, .geometry = {3, 61, 6, 12},
       .text = "+", .grown = {8, 13}},
      {MEMBER(L_CH2Z), .parent = "GB_CH2", .kind = Kind::Label, .geometry = {3, 103, 6, 12},
       .text = "0", .grown = {8, 13}},
      {MEMBER(L_CH2N), .parent = "GB_CH2", .kind = Kind::Label, .geometry = {3, 144, 6, 12},
       .text = "-", .grown = {6, 13}},
      {MEMBER(TB_GAIN2), .parent = "GB_CH2", .kind = Kind::TrackBar, .geometry = {62, 53, 32, 110},
       .tab = 6, .bar = BarSpec{Qt::Vertical, 0, 150, 0, 10}},
      {MEMBER(L_CH2X25), .parent = "GB_CH2", .kind = Kind::Label, .geometry = {43, 62, 21, 11},
       .text = "X2.5", .font = kProp11, .grown = {25, 12}},
      {MEMBER(L_CH2X1), .parent = "GB_CH2", .kind = Kind::Label, .geometry = {49, 145, 13, 11},
       .text = "X1", .font = kProp11, .grown = {15, 12}},
      {MEMBER(PB_Z2), .parent = "GB_CH2", .kind = Kind::Button, .geometry = {8, 156, 32, 16},
       .text = "Home", .tab = 4, .font = kFixed12},
      {MEMBER(CB_ACC2), .parent = "GB_CH2", .kind = Kind::CheckBox, .geometry = {47, 156, 40, 17},
       .text = "AC", .tab = 3},

      // "Horizontal" and "V-Mode".
      {MEMBER(L_TIME_DIV), .parent = "GB_HOR", .kind = Kind::Label, .geometry = {8, 12, 60, 12},
       .text = "Time (/Div)", .grown = {64, 13}},
      {MEMBER(CB_TMDIV), .parent = "GB_HOR", .kind = Kind::DropDown, .geometry = {4, 26, 75, 20},
       .items = {"500 uS", "  1 mS", "  2 mS", "  5 mS", " 10 mS", " 20 mS", " 50 mS", "100 mS",
                 "200 mS", "500 mS", "  1  S"},
       .tab = 0, .visibleItems = 15},
      {MEMBER(CB_HX5), .parent = "GB_HOR", .kind = Kind::CheckBox, .geometry = {6, 47, 64, 17},
       .text = "x5 Mag.", .tab = 1, .font = kProp12},
      {MEMBER(TB_HX5), .parent = "GB_HOR", .kind = Kind::TrackBar, .geometry = {2, 60, 80, 22},
       .tab = 2, .bar = BarSpec{Qt::Horizontal, 0, 198, 0, 2}},
      {MEMBER(CB_VMODE), .parent = "GB_VMODE", .kind = Kind::DropDown, .geometry = {4, 12, 73, 20},
       .items = {"CH1", "CH2", "BOTH"}, .tab = 0, .font = kProp12},

      // "Miscellaneous": the SetUp button and three small panels, each holding one check box.
      {MEMBER(PB_SETTING), .parent = "GB_MISC", .kind = Kind::Button, .geometry = {4, 16, 81, 17},
       .text = "Open SetUp", .tab = 0},
      {MEMBER(Panel4), .parent = "GB_MISC", .kind = Kind::Panel, .geometry = {136, 16, 56, 16},
       .tab = 3},
      {MEMBER(CB_SNAP), .parent = "Panel4", .kind = Kind::CheckBox, .geometry = {3, 3, 45, 10},
       .text = "Snap", .tab = 0, .grown = {48, 12}},
      {MEMBER(Panel2), .parent = "GB_MISC", .kind = Kind::Panel, .geometry = {200, 16, 56, 17},
       .tab = 1},
      {MEMBER(CB_HOLD), .parent = "Panel2", .kind = Kind::CheckBox, .geometry = {3, 3, 45, 10},
       .text = "Hold", .tab = 0, .grown = {46, 10}},
      {MEMBER(Panel3), .parent = "GB_MISC", .kind = Kind::Panel, .geometry = {264, 16, 56, 17},
       .tab = 2},
      {MEMBER(CB_PILE), .parent = "Panel3", .kind = Kind::CheckBox, .geometry = {3, 3, 45, 10},
       .text = "Pile", .tab = 0},
  };
  return rows;
}

#undef MEMBER

// The names carry their namespaces because QObject::inherits compares with the full class name in
// the meta-object. It accepts base classes too, so "QWidget" for a tab sheet is met by any widget.
const char* KindClass(Kind kind) {
  // There is no default branch, so a compiler with switch warnings on points out a new Kind that
  // has no class here.
  switch (kind) {
    case Kind::Panel:
      return "app::panel::Panel";
    case Kind::Image:
      return "app::screen::ScreenImage";
    case Kind::PageControl:
      return "QTabWidget";
    case Kind::TabSheet:
      return "QWidget";
    case Kind::StaticText:
    case Kind::Label:
      return "QLabel";
    case Kind::EditCombo:
      return "app::panel::EditCombo";
    case Kind::DropDown:
      return "app::panel::DropDownList";
    case Kind::Button:
      return "QPushButton";
    case Kind::CheckBox:
      return "app::panel::CheckBox";
    case Kind::Radio:
      return "QRadioButton";
    case Kind::TrackBar:
      return "app::panel::TrackBar";
    case Kind::GroupBox:
      return "app::panel::GroupBox";
  }
  // Reached only by a value outside the enumeration; the empty name then matches no class.
  return "";
}

// The casts follow the row's kind without a check, so the kind must agree with the control's real
// class.
QString ShownText(const ControlRow& row, QWidget* widget, TForm1& form) {
  switch (row.kind) {
    case Kind::Panel:
      // A panel holds its caption as the window title, which a child widget does not display. Rows
      // without text, such as the colour swatches, therefore expect an empty title.
      return widget->windowTitle();
    case Kind::GroupBox:
      return static_cast<QGroupBox*>(widget)->title();
    case Kind::StaticText:
    case Kind::Label:
      return static_cast<QLabel*>(widget)->text();
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Radio:
      return static_cast<QAbstractButton*>(widget)->text();
    case Kind::TabSheet:
      // The page itself is a plain widget; its caption belongs to the tab widget and is found
      // through the page's index.
      return form.PageControl1->tabText(form.PageControl1->indexOf(widget));
    // Images, page controls and track bars have no caption, and the empty string equals the row's
    // default text. Both combo kinds would land here too, but the caller leaves them out.
    default:
      return QString();
  }
}

/// Left, top, width, height: printable when they differ.
std::array<int, 4> Edges(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

// What start-up leaves unchanged from the form description.
void ExpectDescribedControl(const ControlRow& row, TForm1& form) {
  QWidget* widget = row.member(form);
  // A failed ASSERT leaves only this function, so the loop in the caller still goes on to the next
  // row.
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->objectName().toStdString(), row.name);
  // The search covers the whole tree below the window, so this also proves the name is not used
  // twice.
  EXPECT_EQ(form.findChildren<QWidget*>(row.name).size(), 1);
  EXPECT_TRUE(widget->inherits(KindClass(row.kind))) << widget->metaObject()->className();

  // QTabWidget moves its pages into an inner stack, so a page's parent is not PageControl1 itself.
  // Belonging is tested by index, where -1 would mean a stranger, and the size is left to the tab
  // widget's layout.
  if (row.kind == Kind::TabSheet) {
    EXPECT_GE(form.PageControl1->indexOf(widget), 0);
  } else {
    ASSERT_NE(widget->parentWidget(), nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), row.parent);
    // A QSize that was not given is -1 by -1, which counts as empty: such a control must have
    // exactly its design geometry.
    if (row.grown.isEmpty()) {
      EXPECT_EQ(Edges(widget->geometry()), Edges(row.geometry));
    } else {
      // These two lines check the table and not the window: a grown size may not be smaller than
      // the design. Equality is allowed, as for CB_HOLD, which goes from 45 by 10 to 46 by 10.
      EXPECT_GE(row.grown.width(), row.geometry.width());
      EXPECT_GE(row.grown.height(), row.geometry.height());
      // Only the size changes, the corner stays. L_TRG_MODE is designed as 27 by 12 at (50, 73)
      // and must now be 33 by 13 at that same point.
      EXPECT_EQ(Edges(widget->geometry()), Edges(QRect(row.geometry.topLeft(), row.grown)));
    }
  }
  // The current text of a combo depends on the settings, and the status line on the port, so
  // neither has a fixed caption to compare.
  if (row.kind != Kind::EditCombo && row.kind != Kind::DropDown && !row.textOfTheLine) {
    EXPECT_EQ(ShownText(row, widget, form).toStdString(), row.text);
  }

  // TabOrder is a dynamic property, and reading one that was not set gives an invalid QVariant.
  // Validity is tested first because toInt would turn that into 0, which is a real tab place.
  const QVariant tab = widget->property("TabOrder");
  if (row.tab == kNoTab) {
    EXPECT_FALSE(tab.isValid()) << tab.toInt();
  } else {
    ASSERT_TRUE(tab.isValid());
    EXPECT_EQ(tab.toInt(), row.tab);
  }

  const QFont font = widget->font();
  EXPECT_EQ(font.family().toStdString(), row.font.family);
  EXPECT_EQ(font.pixelSize(), row.font.pixels);
  // The face is installed, not a stand-in.
  EXPECT_EQ(QFontInfo(font).family().toStdString(), row.font.family);

  // Catches both combo kinds through their common base; being editable is what tells EditCombo
  // from DropDown here.
  if (auto* box = qobject_cast<QComboBox*>(widget)) {
    EXPECT_EQ(box->isEditable(), row.kind == Kind::EditCombo);
    if (row.name != std::string("ComboBox1")) {  // the port list holds what the system has
      EXPECT_EQ(Items(box), row.items);
    }
    // Only CB_TMDIV gives a number: 15 places for its 11 entries, so the list opens without
    // scrolling.
    if (row.visibleItems) {
      EXPECT_EQ(box->maxVisibleItems(), row.visibleItems);
    }
  }
  if (row.bar) {
    auto* bar = static_cast<TrackBar*>(widget);
    EXPECT_EQ(bar->orientation(), row.bar->orientation);
    EXPECT_EQ(bar->minimum(), row.bar->minimum);
    // Read through Max(), the bar's own accessor, while the lower end comes from the plain Qt
    // getter.
    EXPECT_EQ(bar->Max(), row.bar->maximum);
    EXPECT_EQ(bar->pageStep(), row.bar->pageStep);
    EXPECT_EQ(bar->singleStep(), 1);
    EXPECT_EQ(bar->tickInterval(), 10);
    // Ticks lie left of a vertical bar and above a horizontal one. Qt gives both names the same
    // value, so the choice of name serves the reader.
    EXPECT_EQ(bar->tickPosition(),
              row.bar->orientation == Qt::Vertical ? QSlider::TicksLeft : QSlider::TicksAbove);
  }
  // Covers push buttons, tick boxes and the lamp alike: nothing is ticked or lit right after
  // start-up with default settings.
  if (auto* box = qobject_cast<QAbstractButton*>(widget)) {
    EXPECT_FALSE(box->isChecked());
  }
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    EXPECT_FALSE(radio->autoExclusive());  // the program switches the lamp off itself
  }
}

class FrontPanelTableTest : public FormTest {};

TEST_F(FrontPanelTableTest, EveryControlIsAsDescribed) {
  TForm1& window = MakeForm();
  for (const ControlRow& row : Controls()) {
    // Puts the row's name on each failure inside the helper, which otherwise reports only its own
    // lines.
    SCOPED_TRACE(row.name);
    ExpectDescribedControl(row, window);
  }
}

// The counterpart of the test above. That one goes from table to window and cannot notice an extra
// control; this one goes from window to table, so a control added without a row fails here.
TEST_F(FrontPanelTableTest, TheTableHoldsEveryNamedControl) {
  TForm1& window = MakeForm();
  QSet<QString> listed;
  for (const ControlRow& row : Controls()) listed.insert(row.name);
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    // Qt names the inner parts of its composite widgets itself.
    if (name.isEmpty() || name.startsWith("qt_") || name.startsWith("Scroll")) continue;
    EXPECT_TRUE(listed.contains(name)) << name.toStdString();
  }
}

// The state that start-up's settings replace, seen when start-up stops before loading them.
TEST_F(FrontPanelTableTest, DesignStateShowsWhenStartUpStopsBeforeTheSettings) {
  // Must be set before MakeForm, because start-up runs inside it. The exception ends start-up
  // before the settings are loaded and leaves the design values in view.
  Platform().ExecutablePath = []() -> std::string { throw std::runtime_error("no path"); };
  TForm1& window = MakeForm();
  // If start-up had finished after all, the checks below would be looking at values from the
  // settings, so the test stops here.
  ASSERT_FALSE(window.Ready);

  for (const ControlRow& row : Controls()) {
    SCOPED_TRACE(row.name);
    QWidget* widget = row.member(window);
    if (row.bar) {
      // The bars still stand at their design position, for instance TB_TRGL at 5, its lower end.
      EXPECT_EQ(static_cast<TrackBar*>(widget)->Position(), row.bar->position);
    }
    if (row.kind == Kind::DropDown) {
      // -1 means that no entry is selected; the settings make the first choice.
      EXPECT_EQ(static_cast<DropDownList*>(widget)->ItemIndex(), -1);
    }
    if (row.kind == Kind::EditCombo) {
      auto* box = static_cast<EditCombo*>(widget);
      // The design text need not be one of the items: CB_Br1 shows its own name while its list
      // holds 38400 and 57600.
      EXPECT_EQ(box->Text().toStdString(), row.text);
      EXPECT_EQ(Items(box), row.items);
    }
  }
  // One row less than the 251 in the table, which applies once the screen has been drawn.
  EXPECT_EQ(window.Image1->size(), QSize(312, 250));  // never drawn yet
  EXPECT_EQ(window.pos(), QPoint(297, 197));
  EXPECT_EQ(window.PanelCH1->palette().color(QPalette::Window), QColor(Qt::yellow));
  EXPECT_EQ(window.PanelCH2->palette().color(QPalette::Window), QColor(Qt::cyan));
}

TEST_F(FrontPanelTableTest, WindowIsFixedSizeWithMinimiseButNoMaximise) {
  TForm1& window = MakeForm();
  EXPECT_EQ(window.objectName(), "Form1");
  // With minimum and maximum both equal to the size, the window cannot be resized by the user or
  // by a layout.
  EXPECT_EQ(window.size(), QSize(542, 316));
  EXPECT_EQ(window.minimumSize(), QSize(542, 316));
  EXPECT_EQ(window.maximumSize(), QSize(542, 316));
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window.font().family(), kWindowFont.family);
  EXPECT_EQ(window.font().pixelSize(), kWindowFont.pixels);

  EXPECT_EQ(window.Timer1->objectName(), "Timer1");
  // The interval is in milliseconds, so a tick falls due 50 times a second once events are
  // processed.
  EXPECT_EQ(window.Timer1->interval(), 20);
  EXPECT_TRUE(window.Timer1->isActive());
}

TEST_F(FrontPanelTableTest, SetupPanelHasItsTwoPagesWithComPortInFront) {
  TForm1& window = MakeForm();
  ASSERT_EQ(window.PageControl1->count(), 2);
  // The pages are compared as pointers, so swapped pages would show even if the captions were
  // right.
  EXPECT_EQ(window.PageControl1->widget(0), window.TabSheet1);
  EXPECT_EQ(window.PageControl1->widget(1), window.TabSheet2);
  EXPECT_EQ(window.PageControl1->tabText(0), "COM Port");
  EXPECT_EQ(window.PageControl1->tabText(1), "Color");
  EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet1);
}

// Index of child among its parent's children, which Qt keeps in stacking order (last on top).
qsizetype StackIndex(const QWidget* child) {
  // The list may also hold children that are not widgets, so an index says nothing by itself; only
  // the order of two siblings counts. The const_cast merely matches the list's element type, and
  // nothing is changed through it.
  return child->parentWidget()->children().indexOf(const_cast<QWidget*>(child));
}

TEST_F(FrontPanelTableTest, LaterControlsLieOnTopWhereTheyOverlap) {
  TForm1& window = MakeForm();
  // In each pair the first control must cover the second. The overlaps can be small: RB_TRGD
  // reaches from column 41 to 83 and PB_RES starts at 81, so they share three columns.
  const std::pair<QWidget*, QWidget*> aboveBelow[] = {
      {window.StaticText5, window.TB_TRGL},  {window.StaticText3, window.TB_OFS1},
      {window.StaticText6, window.TB_GAIN1}, {window.StaticText4, window.TB_OFS2},
      {window.StaticText7, window.TB_GAIN2}, {window.PB_RES, window.RB_TRGD},
      {window.TB_HX5, window.CB_HX5},        {window.Panel1, window.Image1},
  };
  for (const auto& [above, below] : aboveBelow) {
    SCOPED_TRACE(above->objectName().toStdString() + " over " + below->objectName().toStdString());
    // Stack indices can be compared only under one parent, so a pair that was separated ends the
    // test.
    ASSERT_EQ(above->parentWidget(), below->parentWidget());
    // Guards the pair itself: if the two no longer touch, their order would be checked for
    // nothing.
    EXPECT_TRUE(above->geometry().intersects(below->geometry()));
    EXPECT_GT(StackIndex(above), StackIndex(below));
  }
}

// Compares each label with its non-label siblings, overlapping or not. It matters where they do
// meet: L_TRGP covers columns 3 to 10 while TB_TRGL starts at column 8, so the bar must stay on
// top.
TEST_F(FrontPanelTableTest, LabelsLieBeneathEveryOtherControlOfTheirParent) {
  TForm1& window = MakeForm();
  for (const ControlRow& label : Controls()) {
    if (label.kind != Kind::Label) continue;
    for (const ControlRow& other : Controls()) {
      // One side is made a std::string so that the names are compared by content and not by
      // address.
      if (other.kind == Kind::Label || std::string(other.parent) != label.parent) continue;
      SCOPED_TRACE(std::string(label.name) + " under " + other.name);
      EXPECT_LT(StackIndex(label.member(window)), StackIndex(other.member(window)));
    }
  }
}

TEST_F(FrontPanelTableTest, TabKeyVisitsEachParentsControlsInTheirTabOrder) {
  TForm1& window = MakeForm();
  // Place of each widget along the Tab key's path. Inner parts of composite widgets take places
  // too, so the numbers have gaps against the table and only their order is used.
  std::map<QWidget*, int> chainPlace;
  int place = 0;
  // The focus chain is a ring that contains the window, so the walk ends when it comes round to
  // its start.
  for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
    chainPlace.emplace(w, place++);
  }
  std::map<std::string, std::vector<const ControlRow*>> byParent;
  for (const ControlRow& row : Controls()) {
    // Labels and panels may have a tab number without taking focus by Tab. They are passed over
    // here; their number is still compared in EveryControlIsAsDescribed.
    if (row.tab != kNoTab && (row.member(window)->focusPolicy() & Qt::TabFocus)) {
      byParent[row.parent].push_back(&row);
    }
  }
  for (auto& [parent, rows] : byParent) {
    // The table is ordered by place on the panel and not by tab number: PB_COL_SCREEN has 0 but is
    // listed after PB_COL_CH1, which has 4.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->tab < b->tab; });
    // Checking neighbours is enough, since the order carries over along the row. A parent with a
    // single control has nothing to compare.
    for (std::size_t i = 1; i < rows.size(); ++i) {
      SCOPED_TRACE(std::string(rows[i - 1]->name) + " before " + rows[i]->name);
      // at() throws for a widget outside the chain, which fails the test; operator[] would quietly
      // insert place 0.
      EXPECT_LT(chainPlace.at(rows[i - 1]->member(window)), chainPlace.at(rows[i]->member(window)));
    }
  }
}

TEST_F(FrontPanelTableTest, ResButtonAndMagnifierBarShowUntilTheFirstTickDecides) {
  TForm1& window = MakeForm();
  for (const ControlRow& row : Controls()) {
    QWidget* widget = row.member(window);
    // Right after start-up two things are hidden: the closed setup panel and the page behind the
    // front one. PB_RES and TB_HX5 still count as shown.
    const bool shown = widget != window.Panel1 && widget != window.TabSheet2;
    // isVisibleTo asks whether the control would show if its parent did, so the answer does not
    // depend on the window being on the desktop.
    EXPECT_EQ(widget->isVisibleTo(widget->parentWidget()), shown) << row.name;
  }

  // Mode AUTO from the settings' defaults, and "x5 Mag." unticked.
  window.Timer1Timer(window.Timer1);
  // The tick was called directly, so the outcome does not wait for the timer. isHidden looks at
  // the control's own state, whatever its parents do.
  EXPECT_TRUE(window.PB_RES->isHidden());
  EXPECT_TRUE(window.TB_HX5->isHidden());

  // Index 2 is SINGLE in the list AUTO, NORM, SINGLE. Both conditions are changed before one tick,
  // which must then bring back the button and the bar together.
  window.CB_TRG_MD->SetItemIndex(2);
  window.CB_HX5->SetChecked(true);
  window.Timer1Timer(window.Timer1);
  EXPECT_FALSE(window.PB_RES->isHidden());
  EXPECT_FALSE(window.TB_HX5->isHidden());
}

}  // namespace
