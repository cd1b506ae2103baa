// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "settings/SettingsStore.h"
#include "tests/settings/SettingsTestFiles.h"

using namespace settings;

namespace {

// Each row reads one key from a file that holds the row's text.
template <typename Value>
struct ReadCase {
  const char* Name;
  std::string FileText;
  const char* Section;
  const char* Key;
  Value Default;
  Value Expected;
};

template <typename Value>
class ReadTest : public SettingsFolder, public ::testing::WithParamInterface<ReadCase<Value>> {
 protected:
  SettingsStore StoreWithRowFile() {
    const std::string path = PathOf("karu.ini");
    WriteText(path, this->GetParam().FileText);
    return SettingsStore(path);
  }
};

template <typename Value>
std::string RowName(const ::testing::TestParamInfo<ReadCase<Value>>& info) {
  return info.param.Name;
}

using ReadIntegerTest = ReadTest<std::int32_t>;
using ReadBoolTest = ReadTest<bool>;
using ReadStringTest = ReadTest<std::string>;
using IntegerRow = ReadCase<std::int32_t>;
using BoolRow = ReadCase<bool>;
using StringRow = ReadCase<std::string>;

TEST_P(ReadIntegerTest, GivesTheValueOrTheDefault) {
  const IntegerRow& row = GetParam();
  EXPECT_EQ(StoreWithRowFile().ReadInteger(row.Section, row.Key, row.Default), row.Expected);
}

TEST_P(ReadBoolTest, GivesTheValueOrTheDefault) {
  const BoolRow& row = GetParam();
  EXPECT_EQ(StoreWithRowFile().ReadBool(row.Section, row.Key, row.Default), row.Expected);
}

TEST_P(ReadStringTest, GivesTheValueOrTheDefault) {
  const StringRow& row = GetParam();
  EXPECT_EQ(StoreWithRowFile().ReadString(row.Section, row.Key, row.Default), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadIntegerTest,
    ::testing::Values(
        IntegerRow{"HexColour", "[Color]\nColor_Grid=0x00FF00\n", "Color", "Color_Grid", 128,
                   65280},
        IntegerRow{"DecimalColour", "[Color]\nColor_Grid=65280\n", "Color", "Color_Grid", 128,
                   65280},
        IntegerRow{"ColourWithHighByte", "[Color]\nColor_Grid=0xFF000080\n", "Color", "Color_Grid",
                   128, static_cast<std::int32_t>(0xFF000080u)},
        IntegerRow{"AboveSliderRange", "[Panel_Setting]\nTrig_Level=999\n", "Panel_Setting",
                   "Trig_Level", 125, 999},
        IntegerRow{"BelowSliderRange", "[Panel_Setting]\nTrig_Level=3\n", "Panel_Setting",
                   "Trig_Level", 125, 3},
        IntegerRow{"Negative", "[Position]\nLeft=-30\n", "Position", "Left", 0, -30},
        IntegerRow{"EmptyValue", "[Panel_Setting]\nTM_Div=\n", "Panel_Setting", "TM_Div", 2, 2},
        IntegerRow{"NotANumber", "[Panel_Setting]\nTM_Div=two\n", "Panel_Setting", "TM_Div", 2, 2},
        IntegerRow{"TwoToThe32", "[Position]\nLeft=4294967296\n", "Position", "Left", 7, 7},
        IntegerRow{"ElevenNines", "[Position]\nLeft=99999999999\n", "Position", "Left", 7, 7},
        IntegerRow{"AbsentKey", "[Position]\nTop=5\n", "Position", "Left", 7, 7},
        IntegerRow{"AbsentSection", "[Color]\nLeft=5\n", "Position", "Left", 7, 7},
        IntegerRow{"EmptyFile", "", "Position", "Left", 7, 7},
        IntegerRow{"NamesInOtherCase", "[pOSITION]\nleft=5\n", "Position", "LEFT", 0, 5},
        IntegerRow{"BlanksAroundNamesAndValue", "  [ Position ]  \n \t Left \t=\t 5 \t\n",
                   "Position", "Left", 0, 5},
        IntegerRow{"QuotedNumber", "[Position]\nLeft=\"12\"\n", "Position", "Left", 0, 12},
        IntegerRow{"CrLfLineEnds", "[Position]\r\nLeft=12\r\nTop=34\r\n", "Position", "Left", 0,
                   12},
        IntegerRow{"LastLineWithoutLineEnd", "[Position]\nLeft=12", "Position", "Left", 0, 12},
        IntegerRow{"CommentedOutKey", "[Position]\n;Left=12\n# Left=13\n", "Position", "Left", 0,
                   0},
        IntegerRow{"KeyBeforeAnySection", "Left=12\n[Position]\n", "Position", "Left", 0, 0},
        IntegerRow{"KeyOfAnotherSection", "[Position]\nTop=1\n[Other]\nLeft=12\n", "Position",
                   "Left", 0, 0},
        IntegerRow{"FirstOfTwoLinesWins", "[Position]\nLeft=1\nLeft=2\n", "Position", "Left", 0, 1},
        IntegerRow{"SectionWithoutClosingBracket", "[Position\nLeft=12\n", "Position", "Left", 0,
                   12},
        // A UTF-8 byte-order mark, as some editors put at the start, is no part of the first line.
        IntegerRow{"FirstSectionAfterByteOrderMark", "\xEF\xBB\xBF[Position]\nLeft=12\n",
                   "Position", "Left", 0, 12},
        IntegerRow{"KeyBeforeAnySectionAfterByteOrderMark", "\xEF\xBB\xBFLeft=12\n[Position]\n",
                   "Position", "Left", 0, 0},
        IntegerRow{"ByteOrderMarkOnlyAtTheStart", "[Position]\n\xEF\xBB\xBFLeft=12\n", "Position",
                   "Left", 0, 0}),
    RowName<std::int32_t>);

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadBoolTest,
    ::testing::Values(
        BoolRow{"One", "[Position]\nSnap=1\n", "Position", "Snap", false, true},
        BoolRow{"Two", "[Position]\nSnap=2\n", "Position", "Snap", false, true},
        BoolRow{"MinusOne", "[Position]\nSnap=-1\n", "Position", "Snap", false, true},
        BoolRow{"Zero", "[Position]\nSnap=0\n", "Position", "Snap", true, false},
        BoolRow{"YesGivesFalseDefault", "[Position]\nSnap=yes\n", "Position", "Snap", false, false},
        BoolRow{"YesGivesTrueDefault", "[Position]\nSnap=yes\n", "Position", "Snap", true, true},
        BoolRow{"Empty", "[Position]\nSnap=\n", "Position", "Snap", true, true},
        BoolRow{"Absent", "[Position]\n", "Position", "Snap", true, true}),
    RowName<bool>);

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadStringTest,
    ::testing::Values(
        StringRow{"Unchanged", "[CommPort]\nPortNo=ttyUSB0\n", "CommPort", "PortNo", "COM1",
                  "ttyUSB0"},
        StringRow{"SpaceInside", "[CommPort]\nPortNo= pts/3 x \n", "CommPort", "PortNo", "COM1",
                  "pts/3 x"},
        StringRow{"EmptyValue", "[CommPort]\nPortNo=\n", "CommPort", "PortNo", "COM1", ""},
        StringRow{"AbsentKey", "[CommPort]\nBaud=9600\n", "CommPort", "PortNo", "COM1", "COM1"},
        StringRow{"DoubleQuotes", "[CommPort]\nPortNo=\"COM7\"\n", "CommPort", "PortNo", "COM1",
                  "COM7"},
        StringRow{"SingleQuotes", "[CommPort]\nBaud='9600'\n", "CommPort", "Baud", "57600", "9600"},
        StringRow{"QuotedBlanksKept", "[CommPort]\nPortNo=\" COM7 \"\n", "CommPort", "PortNo",
                  "COM1", " COM7 "},
        StringRow{"MismatchedQuotesKept", "[CommPort]\nPortNo=\"COM7'\n", "CommPort", "PortNo",
                  "COM1", "\"COM7'"},
        StringRow{"LoneQuoteKept", "[CommPort]\nPortNo=\"\n", "CommPort", "PortNo", "COM1", "\""},
        StringRow{"EqualsInValue", "[CommPort]\nPortNo=a=b\n", "CommPort", "PortNo", "COM1", "a=b"},
        StringRow{"Utf8Text", "[CommPort]\nPortNo=ポート\n", "CommPort", "PortNo", "COM1",
                  "ポート"},
        StringRow{"LongValueCut", "[CommPort]\nPortNo=" + std::string(3000, 'x') + "\n", "CommPort",
                  "PortNo", "COM1", std::string(2047, 'x')},
        StringRow{"LongValueNotCutInsideACharacter",
                  "[CommPort]\nPortNo=" + std::string(2046, 'x') + "\xC3\xA9yz\n", "CommPort",
                  "PortNo", "COM1", std::string(2046, 'x')}),
    RowName<std::string>);

class SettingsStoreReadFileTest : public SettingsFolder {};

// An absent or unreadable file reads like an empty one: every read gives its default.
TEST_F(SettingsStoreReadFileTest, MissingOrUnreadableFileGivesDefaults) {
  std::filesystem::create_directory(PathOf("folder.ini"));
  ASSERT_EQ(::mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);  // opening it must not wait
  for (const std::string& path : {PathOf("absent.ini"), PathOf("folder.ini"), PathOf("fifo.ini")}) {
    const SettingsStore store(path);
    EXPECT_EQ(store.ReadInteger("Position", "Left", -4), -4) << path;
    EXPECT_TRUE(store.ReadBool("Position", "Snap", true)) << path;
    EXPECT_EQ(store.ReadString("CommPort", "PortNo", "COM1"), "COM1") << path;
  }
}

}  // namespace
