// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings file: what a first run writes, what a hand-edited file gives on the
// panel, what a save keeps, and what happens when the file cannot be written.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/FormFixture.h"
#include "tests/support/WithoutPermissionOverride.h"

using namespace app;

namespace {

// The default file is split at its section headings, so that a test can expect the sections in
// another order, or only the ones a save has to add. Each block ends with a newline, so blocks
// join directly with no separator.
constexpr char kPositionBlock[] = R"([Position]
Left=0
Top=0
Snap=0
)";
constexpr char kCommPortBlock[] = R"([CommPort]
PortNo=ttyUSB0
Baud=57600
)";
constexpr char kPanelAndColorBlocks[] = R"([Panel_Setting]
TM_Div=2
V-Mode=0
Trig_Channel=0
Trig_Mode=0
Trig_Edge=0
Trig_Level=125
CH1_Range=4
CH2_Range=4
CH1_Position=100
CH2_Position=100
CH1_Gain=150
CH2_Gain=150
[Color]
Color_CH1Pen=65535
Color_CH2Pen=16776960
Color_Body=10082779
Color_Knob=11652541
Color_Bezel=16744576
Color_Screen=4194304
Color_Grid=128
)";

// The first block is made a std::string because two character arrays cannot be joined with +; the
// rest then append to it. The order is the one a save uses when no file exists.
std::string FirstRunFile() {
  return std::string(kPositionBlock) + kCommPortBlock + kPanelAndColorBlocks;
}

// Every key away from its default; colours with the high byte set go through unchanged.
constexpr char kCustomFile[] = R"([Position]
Left=100
Top=50
Snap=1
[CommPort]
PortNo=ttyUSB3
Baud=38400
[Panel_Setting]
TM_Div=7
V-Mode=2
Trig_Channel=1
Trig_Mode=2
Trig_Edge=1
Trig_Level=40
CH1_Range=0
CH2_Range=7
CH1_Position=0
CH2_Position=200
CH1_Gain=3
CH2_Gain=77
[Color]
Color_CH1Pen=255
Color_CH2Pen=65280
Color_Body=1193046
Color_Knob=0
Color_Bezel=16777215
Color_Screen=-16777216
Color_Grid=8421504
)";

/// The value written for key in INI text, or none when the key is not there.
std::optional<std::string> ValueOf(const std::string& text, const std::string& key) {
  // The "=" belongs to the searched text, so a key that is only the beginning of a longer one does
  // not match.
  const std::string start = key + "=";
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    // A last line without a newline still counts: its end is the text's end, and the step past it
    // then ends the loop.
    if (lineEnd == std::string::npos) lineEnd = text.size();
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    // rfind from position 0 matches at the line's start only. Section headings are not looked at,
    // so the first line with the key wins, whichever section holds it. For "PortNo=" the result is
    // an empty string, which differs from none.
    if (line.rfind(start, 0) == 0) return line.substr(start.size());
    lineStart = lineEnd + 1;
  }
  return std::nullopt;
}

using SettingsFileTest = FormTest;

TEST_F(SettingsFileTest, FirstRunWritesTheDefaultFileAtCloseAndNothingBefore) {
  TForm1& window = MakeForm();
  // Building the window must not create the file; this also shows that the test began without one.
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));

  ASSERT_TRUE(window.close());
  EXPECT_EQ(ReadSettings(), FirstRunFile());
}

TEST_F(SettingsFileTest, NonDefaultValuesReachThePanelAndAreWrittenBackUnchanged) {
  // Each value differs from its default, so a key that was not read would show on the panel as the
  // default and fail below.
  WriteSettings(kCustomFile);
  TForm1& window = MakeForm();

  EXPECT_EQ(window.pos(), QPoint(100, 50));
  EXPECT_TRUE(window.CB_SNAP->Checked());
  EXPECT_EQ(window.ComboBox1->Text(), QStringLiteral("ttyUSB3"));
  EXPECT_EQ(window.CB_Br1->Text(), QStringLiteral("38400"));
  // The file holds the list index, 7, while the box shows that item's text; the other lists
  // checked by text work the same way.
  EXPECT_EQ(window.CB_TMDIV->Text(), QStringLiteral("100 mS"));
  EXPECT_EQ(window.CB_VMODE->Text(), QStringLiteral("BOTH"));
  EXPECT_EQ(window.CB_TRG_CH->Text(), QStringLiteral("CH2"));
  EXPECT_EQ(window.CB_TRG_MD->Text(), QStringLiteral("SINGLE"));
  EXPECT_EQ(window.CB_TRG_EG->Text(), QStringLiteral("(-)Fall"));
  EXPECT_EQ(window.TB_TRGL->Position(), 40);
  EXPECT_EQ(window.CB_RNG1->Text(), QStringLiteral("20mV"));
  EXPECT_EQ(window.CB_RNG2->Text(), QStringLiteral("5V"));
  EXPECT_EQ(window.TB_OFS1->Position(), 0);
  EXPECT_EQ(window.TB_OFS2->Position(), 200);
  EXPECT_EQ(window.TB_GAIN1->Position(), 3);
  EXPECT_EQ(window.TB_GAIN2->Position(), 77);
  EXPECT_EQ(window.ColorCH1Pen, 255u);
  EXPECT_EQ(window.ColorCH2Pen, 65280u);
  EXPECT_EQ(window.ColorBody, 1193046u);
  EXPECT_EQ(window.ColorKnob, 0u);
  EXPECT_EQ(window.ColorBezel, 16777215u);
  // The file's -16777216 is the signed reading of the same 32 bits: 4294967296 - 16777216 =
  // 4278190080, which is 0xFF000000. The comparison of the whole file below expects the signed
  // form again.
  EXPECT_EQ(window.ColorScreen, 0xFF000000u);
  EXPECT_EQ(window.ColorGrid, 8421504u);

  // Written from the panel, not left over from the file that was read.
  std::filesystem::remove(SettingsPath());
  ASSERT_TRUE(window.close());
  EXPECT_EQ(ReadSettings(), kCustomFile);
}

// One key followed through a whole round: read from file, seen on the panel, written by the next
// save. The two expectations are separate because the panel and the file may spell a value
// differently, as with "ticked" and "1".
struct ReadCase {
  const char* name;
  const char* file;
  std::function<std::string(TForm1&)> shown;  ///< what the panel shows for the key
  const char* expectedShown;
  const char* key;
  const char* expectedSaved;  ///< what the next save writes for the key
};

// Gives the colour as decimal text so that it compares with the table: 0x00FF00 is 255 * 256 =
// 65280. Reading a drawn pixel shows that the colour reached the picture and not just a field.
std::string GridPixel(TForm1& window) {
  return std::to_string(window.Image1->Picture().ColorAt(0, 0));  // the top-left corner is grid
}
std::string SnapTicked(TForm1& window) {
  return window.CB_SNAP->Checked() ? "ticked" : "clear";
}
std::string TriggerLevel(TForm1& window) {
  return std::to_string(window.TB_TRGL->Position());
}
std::string PortText(TForm1& window) {
  return window.ComboBox1->Text().toStdString();
}
std::string SpeedText(TForm1& window) {
  return window.CB_Br1->Text().toStdString();
}
std::string TimeBase(TForm1& window) {
  return window.CB_TMDIV->Text().toStdString();
}
// The index is given instead of the text because the row that uses it is about having no
// selection.
std::string Ch1RangeIndex(TForm1& window) {
  return std::to_string(window.CB_RNG1->ItemIndex());
}

// Each file sets a single key and leaves the others to their defaults. What is saved is the
// panel's state, not the text that was read: Snap=2 comes back as 1, 999 as 250, and hexadecimal
// as decimal.
const ReadCase kReadCases[] = {
    {"HexGridColourIsGreen", "[Color]\nColor_Grid=0x00FF00\n", GridPixel, "65280", "Color_Grid",
     "65280"},
    {"DecimalGridColourIsGreen", "[Color]\nColor_Grid=65280\n", GridPixel, "65280", "Color_Grid",
     "65280"},
    {"SnapYesIsFalse", "[Position]\nSnap=yes\n", SnapTicked, "clear", "Snap", "0"},
    {"SnapTwoIsTrue", "[Position]\nSnap=2\n", SnapTicked, "ticked", "Snap", "1"},
    {"TriggerLevelAboveRangeClampsTo250", "[Panel_Setting]\nTrig_Level=999\n", TriggerLevel, "250",
     "Trig_Level", "250"},
    {"TriggerLevelBelowRangeClampsTo5", "[Panel_Setting]\nTrig_Level=3\n", TriggerLevel, "5",
     "Trig_Level", "5"},
    {"EmptyPortNameLeavesThePortBoxEmpty", "[CommPort]\nPortNo=\n", PortText, "", "PortNo", ""},
    {"EmptyTimeBaseGivesTheThirdItem", "[Panel_Setting]\nTM_Div=\n", TimeBase, "  2 mS", "TM_Div",
     "2"},
    {"SpeedOutsideTheListIsShown", "[CommPort]\nBaud=9600\n", SpeedText, "9600", "Baud", "9600"},
    // The list keeps no selection for an index beyond its items and reports -1.
    {"RangeIndexBeyondTheListSelectsNothing", "[Panel_Setting]\nCH1_Range=12\n", Ch1RangeIndex,
     "-1", "CH1_Range", "-1"},
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as the row type.
void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.name;
}

// FormTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class SettingsReadTest : public FormTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsReadTest, StoredValueReachesThePanelAndTheNextSave) {
  const ReadCase& row = GetParam();
  WriteSettings(row.file);
  TForm1& window = MakeForm();
  EXPECT_EQ(row.shown(window), row.expectedShown);

  ASSERT_TRUE(window.close());
  // Comparing optionals keeps a missing key apart from an empty value: the empty port name passes
  // only if the line "PortNo=" is really written.
  EXPECT_EQ(ValueOf(ReadSettings(), row.key), std::optional<std::string>(row.expectedSaved));
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, SaveKeepsCommentsAndUnknownSectionsAndAddsMissingKeysInPlace) {
  const std::string handWritten =
      "; written by hand\n[Extra]\nfoo=bar\n[Position]\nLeft=5\nCustom=7\n";
  WriteSettings(handWritten);
  TForm1& window = MakeForm();
  ASSERT_TRUE(window.close());

  // Top and Snap go to the end of the existing [Position], after the unknown Custom key, while the
  // sections that are missing altogether follow at the end of the file. Left=5 stays where it was.
  const std::string expected =
      "; written by hand\n[Extra]\nfoo=bar\n[Position]\nLeft=5\nCustom=7\n"
      "Top=0\nSnap=0\n" +
      std::string(kCommPortBlock) + kPanelAndColorBlocks;
  EXPECT_EQ(ReadSettings(), expected);
}

TEST_F(SettingsFileTest, SaveWithoutPortLeavesPortAndSpeedAsTheFileHasThem) {
  WriteSettings("[CommPort]\nPortNo=COM9\nBaud=1200\n");
  TForm1& window = MakeForm();
  // Both boxes are given values unlike the file's, so a save that wrote them in spite of the false
  // argument would be noticed.
  window.ComboBox1->SetText(QStringLiteral("ttyS1"));
  window.CB_Br1->SetText(QStringLiteral("38400"));

  window.SaveSettings(SettingsPath(), false);
  // [CommPort] is already there and keeps its place at the top, so [Position] is added after it,
  // unlike in a first-run file.
  EXPECT_EQ(ReadSettings(), "[CommPort]\nPortNo=COM9\nBaud=1200\n" + std::string(kPositionBlock) +
                                kPanelAndColorBlocks);
}

TEST_F(SettingsFileTest, FailedSaveShowsTheErrorKeepsTheWindowOpenAndTheOldFile) {
  WriteSettings(kCustomFile);
  TForm1& window = MakeForm();
  window.show();
  // A level other than the file's 40 lets the end of the test tell the retried save from the
  // untouched old file.
  window.TB_TRGL->SetPosition(60);
  // Without write permission on the folder, no new file can be created in it or renamed into
  // place.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  {
    // The guard covers the close alone and ends with this block, before the folder's mode is put
    // back.
    const WithoutPermissionOverride asPlainUser;
    EXPECT_FALSE(window.close());
  }
  // The folder must be writable again for the second close below to succeed.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

  EXPECT_TRUE(window.isVisible());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind("error:", 0), 0u) << shown.back();
  EXPECT_NE(shown.back().find(SettingsPath()), std::string::npos) << shown.back();
  EXPECT_NE(shown.back().find(": Permission denied."), std::string::npos) << shown.back();
  EXPECT_EQ(ReadSettings(), kCustomFile);

  // The next close tries the save again, and now it goes through.
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(ValueOf(ReadSettings(), "Trig_Level"), std::optional<std::string>("60"));
}

struct PlacementCase {
  const char* name;
  int storedLeft;
  int storedTop;
  bool centred;
  QPoint expected;  ///< where the window shows when it is not centred
};

// The limits lie 64 pixels inside the screen's right and bottom edges: 1024 - 64 = 960 and 768 -
// 64 = 704 are the first values that centre. One coordinate past its limit centres both, even when
// the other is negative, as the last row shows; a negative value alone only becomes 0.
const PlacementCase kPlacementCases[] = {
    {"LeftAtTheLimitStays", 959, 0, false, {959, 0}},
    {"LeftPastTheLimitCentres", 960, 0, true, {}},
    {"TopAtTheLimitStays", 0, 703, false, {0, 703}},
    {"TopPastTheLimitCentres", 0, 704, true, {}},
    {"NegativeLeftIsRaisedToZero", -30, 40, false, {0, 40}},
    {"FarRightAndAboveCentres", 2000, -10, true, {}},
};

void PrintTo(const PlacementCase& row, std::ostream* out) {
  *out << row.name;
}

class WindowPlacementFormTest : public FormTest,
                                public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(WindowPlacementFormTest, StoredPositionAgainstA1024By768Screen) {
  const PlacementCase& row = GetParam();
  WriteSettings("[Position]\nLeft=" + std::to_string(row.storedLeft) +
                "\nTop=" + std::to_string(row.storedTop) + "\n");
  TForm1& window = MakeForm();
  window.show();

  // Taken after show() and with the frame included, since the expected centre depends on the
  // window's real outer size; the table therefore holds no point for centred rows.
  const QSize size = window.frameGeometry().size();
  const QPoint centre((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
  EXPECT_EQ(window.pos(), row.centred ? centre : row.expected);

  // Only the first showing is centred.
  window.hide();
  // A position that is neither the stored nor the centred one, so a second placement on showing
  // would be seen.
  window.move(12, 34);
  window.show();
  EXPECT_EQ(window.pos(), QPoint(12, 34));
}

INSTANTIATE_TEST_SUITE_P(Screen, WindowPlacementFormTest, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, StoredSnapTicksTheBoxButDoesNotMoveTheWindowAtStartUp) {
  // Within 20 pixels of the top-left corner: snapping would pull the window into it.
  WriteSettings("[Position]\nLeft=10\nTop=12\nSnap=1\n");
  TForm1& window = MakeForm();
  window.show();

  EXPECT_TRUE(window.CB_SNAP->Checked());
  // The stored point must hold exactly; snapping would have given (0, 0).
  EXPECT_EQ(window.pos(), QPoint(10, 12));
}

// A file saved by an editor that puts a UTF-8 byte-order mark first: its first section is read,
// and the save keeps the mark and adds no second [Position].
TEST_F(SettingsFileTest, ByteOrderMarkIsSkippedOnReadingAndKeptOnSaving) {
  // A hexadecimal escape takes in every hexadecimal digit that follows, so the mark can stand
  // directly before the text only because "[" is not one.
  WriteSettings("\xEF\xBB\xBF[Position]\nLeft=10\nTop=12\nSnap=1\n");
  TForm1& window = MakeForm();
  window.show();
  EXPECT_EQ(window.pos(), QPoint(10, 12));
  EXPECT_TRUE(window.CB_SNAP->Checked());

  ASSERT_TRUE(window.close());
  // The mark must be the first three bytes and occur once, with the missing sections added after
  // the [Position] that was read.
  EXPECT_EQ(ReadSettings(), "\xEF\xBB\xBF[Position]\nLeft=10\nTop=12\nSnap=1\n" +
                                std::string(kCommPortBlock) + kPanelAndColorBlocks);
}

}  // namespace
