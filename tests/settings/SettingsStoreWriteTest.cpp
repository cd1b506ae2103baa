// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "settings/SettingsStore.h"
#include "tests/settings/SettingsTestFiles.h"

using namespace settings;

namespace {

// Each row writes one text key into a file holding Before and expects After, byte for byte.
struct WriteCase {
  const char* Name;
  std::string Before;
  const char* Section;
  const char* Key;
  std::string Value;
  std::string After;
};

class SettingsStoreWriteTest : public SettingsFolder,
                               public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SettingsStoreWriteTest, ChangesOnlyTheKeyLine) {
  const WriteCase& row = GetParam();
  const std::string path = PathOf("karu.ini");
  WriteText(path, row.Before);
  SettingsStore store(path);
  store.WriteString(row.Section, row.Key, row.Value);
  store.Commit();
  EXPECT_EQ(ReadText(path), row.After);
}

// Text kept around the written keys: comments, blank lines, unknown keys and sections, a key
// before the first section, odd spacing and quotes.
const std::string kForeignLines =
    "; written by hand\n"
    "orphan = 1\n"
    "\n"
    "[Position]\n"
    "  Left =  12  \n"
    "# keep me\n"
    "Unknown_Key=\"quoted\"\n"
    "Top=4\n"
    "\n"
    "[Extra Section]\n"
    "Whatever=x=y\n"
    "just some words\n"
    "\n";

INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsStoreWriteTest,
    ::testing::Values(
        WriteCase{"ReplaceInPlace", "[Position]\nLeft=5\nTop=7\n", "Position", "Left", "10",
                  "[Position]\nLeft=10\nTop=7\n"},
        WriteCase{"ReplaceKeyInOtherCase", "[position]\nLEFT = 5\nTop=7\n", "Position", "Left",
                  "10", "[position]\nLeft=10\nTop=7\n"},
        WriteCase{"ReplaceOnlyTheFirstOfTwoLines", "[Position]\nLeft=1\nLeft=2\n", "Position",
                  "Left", "3", "[Position]\nLeft=3\nLeft=2\n"},
        WriteCase{"AddAfterLastKeyBeforeBlankLines",
                  "[Position]\nLeft=5\n\n\n[Color]\nColor_Grid=1\n", "Position", "Top", "3",
                  "[Position]\nLeft=5\nTop=3\n\n\n[Color]\nColor_Grid=1\n"},
        WriteCase{"AddAfterLastKeyBeforeComment", "[Position]\nLeft=5\n; about Color\n[Color]\n",
                  "Position", "Top", "3", "[Position]\nLeft=5\nTop=3\n; about Color\n[Color]\n"},
        WriteCase{"AddToSectionWithoutKeys", "[Position]\n\n[Color]\n", "Position", "Top", "3",
                  "[Position]\nTop=3\n\n[Color]\n"},
        WriteCase{"AddToLastSection", "[A]\nx=1\n[Position]\nLeft=5", "Position", "Top", "3",
                  "[A]\nx=1\n[Position]\nLeft=5\nTop=3\n"},
        WriteCase{"NewSectionAfterTheOthers", "[A]\nx=1\n[B]\ny=2\n", "Color", "Color_Grid", "128",
                  "[A]\nx=1\n[B]\ny=2\n[Color]\nColor_Grid=128\n"},
        WriteCase{"NewSectionAfterLastLineWithoutLineEnd", "[A]\nx=1", "Color", "Color_Grid", "128",
                  "[A]\nx=1\n[Color]\nColor_Grid=128\n"},
        WriteCase{"NewSectionIntoEmptyFile", "", "Color", "Color_Grid", "128",
                  "[Color]\nColor_Grid=128\n"},
        WriteCase{"ForeignLinesSurviveReplace", kForeignLines, "Position", "Left", "99",
                  "; written by hand\norphan = 1\n\n[Position]\nLeft=99\n# keep me\n"
                  "Unknown_Key=\"quoted\"\nTop=4\n\n[Extra Section]\nWhatever=x=y\n"
                  "just some words\n\n"},
        WriteCase{"ForeignLinesSurviveAdd", kForeignLines, "Position", "Snap", "1",
                  "; written by hand\norphan = 1\n\n[Position]\n  Left =  12  \n# keep me\n"
                  "Unknown_Key=\"quoted\"\nTop=4\nSnap=1\n\n[Extra Section]\nWhatever=x=y\n"
                  "just some words\n\n"},
        WriteCase{"ForeignLinesSurviveNewSection", kForeignLines, "Color", "Color_Grid", "128",
                  kForeignLines + "[Color]\nColor_Grid=128\n"},
        WriteCase{"CrLfFileRewrittenWithLf", "[Position]\r\nLeft=5\r\n", "Position", "Top", "3",
                  "[Position]\nLeft=5\nTop=3\n"},
        // The CR that ends the line's own text (before the CR LF line end) survives the save.
        WriteCase{"CrAtTheEndOfALineKept", "[A]\r\nx=1\r\r\n[Position]\r\n", "Position", "Top", "3",
                  "[A]\nx=1\r\r\n[Position]\nTop=3\n"},
        WriteCase{"ByteOrderMarkKeptAndItsSectionFound", "\xEF\xBB\xBF[Position]\r\nLeft=5\r\n",
                  "Position", "Top", "3", "\xEF\xBB\xBF[Position]\nLeft=5\nTop=3\n"},
        WriteCase{"ByteOrderMarkKeptBeforeNewSection", "\xEF\xBB\xBF", "Color", "Color_Grid", "128",
                  "\xEF\xBB\xBF[Color]\nColor_Grid=128\n"},
        WriteCase{"LineBreaksInTextBecomeBlanks", "[CommPort]\nPortNo=COM1\nBaud=57600\n",
                  "CommPort", "PortNo", "a\r\nb\nc\rd\n",
                  "[CommPort]\nPortNo=a b c d \nBaud=57600\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.Name; });

class SettingsStoreFirstRunTest : public SettingsFolder {};

// Writing the 24 keys in their order into a missing file gives the first-run file exactly.
TEST_F(SettingsStoreFirstRunTest, DefaultsWrittenToMissingFileGiveTheFirstRunFile) {
  const std::string path = PathOf("karu.ini");
  SettingsStore store(path);
  store.WriteInteger("Position", "Left", 0);
  store.WriteInteger("Position", "Top", 0);
  store.WriteBool("Position", "Snap", false);
  store.WriteString("CommPort", "PortNo", "COM1");
  store.WriteString("CommPort", "Baud", "57600");
  for (const auto& [key, value] : {std::pair{"TM_Div", 2},
                                   {"V-Mode", 0},
                                   {"Trig_Channel", 0},
                                   {"Trig_Mode", 0},
                                   {"Trig_Edge", 0},
                                   {"Trig_Level", 125},
                                   {"CH1_Range", 4},
                                   {"CH2_Range", 4},
                                   {"CH1_Position", 100},
                                   {"CH2_Position", 100},
                                   {"CH1_Gain", 150},
                                   {"CH2_Gain", 150}}) {
    store.WriteInteger("Panel_Setting", key, value);
  }
  for (const auto& [key, value] : {std::pair{"Color_CH1Pen", 0x0000FFFF},
                                   {"Color_CH2Pen", 0x00FFFF00},
                                   {"Color_Body", 0x0099D9DB},
                                   {"Color_Knob", 0x00B1CDBD},
                                   {"Color_Bezel", 0x00FF8080},
                                   {"Color_Screen", 0x00400000},
                                   {"Color_Grid", 0x00000080}}) {
    store.WriteInteger("Color", key, value);
  }
  store.Commit();

  EXPECT_EQ(ReadText(path),
            "[Position]\nLeft=0\nTop=0\nSnap=0\n"
            "[CommPort]\nPortNo=COM1\nBaud=57600\n"
            "[Panel_Setting]\nTM_Div=2\nV-Mode=0\nTrig_Channel=0\nTrig_Mode=0\nTrig_Edge=0\n"
            "Trig_Level=125\nCH1_Range=4\nCH2_Range=4\nCH1_Position=100\nCH2_Position=100\n"
            "CH1_Gain=150\nCH2_Gain=150\n"
            "[Color]\nColor_CH1Pen=65535\nColor_CH2Pen=16776960\nColor_Body=10082779\n"
            "Color_Knob=11652541\nColor_Bezel=16744576\nColor_Screen=4194304\n"
            "Color_Grid=128\n");
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"karu.ini"});
}

// What is written reads back as the same value, the extremes and colours with a high byte
// included.
TEST_F(SettingsStoreFirstRunTest, WrittenValuesReadBackUnchanged) {
  SettingsStore store(PathOf("karu.ini"));
  for (const std::int32_t value :
       {std::numeric_limits<std::int32_t>::min(), -1, 0, static_cast<std::int32_t>(0xFF000080u),
        std::numeric_limits<std::int32_t>::max()}) {
    store.WriteInteger("Color", "Color_Grid", value);
    EXPECT_EQ(store.ReadInteger("Color", "Color_Grid", 128), value);
  }
  for (const bool value : {true, false}) {
    store.WriteBool("Position", "Snap", value);
    EXPECT_EQ(store.ReadBool("Position", "Snap", !value), value);
  }
  store.WriteString("CommPort", "PortNo", "pts/3");
  EXPECT_EQ(store.ReadString("CommPort", "PortNo", "COM1"), "pts/3");
}

}  // namespace
