// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "settings/SettingsStore.h"
#include "settings/SettingsText.h"
#include "tests/settings/SettingsTestFiles.h"

using namespace settings;

namespace {

struct Write {
  const char* Section;
  const char* Key;
  std::variant<std::string, std::int32_t, bool> Value;  ///< the form it is written in
};

// Each row starts from a file holding Before (none: no file) and makes the writes in order.
struct SaveCase {
  const char* Name;
  std::optional<std::string> Before;
  std::vector<Write> Writes;
};

template <class Settings>
void MakeWrites(Settings& settings, const std::vector<Write>& writes) {
  for (const Write& write : writes) {
    if (const auto* text = std::get_if<std::string>(&write.Value)) {
      settings.WriteString(write.Section, write.Key, *text);
    } else if (const auto* number = std::get_if<std::int32_t>(&write.Value)) {
      settings.WriteInteger(write.Section, write.Key, *number);
    } else {
      settings.WriteBool(write.Section, write.Key, std::get<bool>(write.Value));
    }
  }
}

class SettingsTextTest : public SettingsFolder, public ::testing::WithParamInterface<SaveCase> {};

// The bytes the in-memory form gives are the bytes a commit puts into the file, and it reads
// the keys as the store reads them from the file.
TEST_P(SettingsTextTest, GivesTheBytesTheStoreWritesToTheFile) {
  const SaveCase& row = GetParam();
  const std::string path = PathOf("karu.ini");
  if (row.Before) WriteText(path, *row.Before);

  SettingsText text(row.Before.value_or(""));
  {
    const SettingsStore store(path);
    for (const Write& write : row.Writes) {
      EXPECT_EQ(text.ReadString(write.Section, write.Key, "\x01"),
                store.ReadString(write.Section, write.Key, "\x01"))
          << write.Section << "/" << write.Key;
    }
  }
  SettingsStore store(path);
  MakeWrites(store, row.Writes);
  store.Commit();
  MakeWrites(text, row.Writes);

  EXPECT_TRUE(text.Written());
  EXPECT_EQ(text.Bytes(), ReadText(path));
}

// A file longer than any one read of it, with a value longer than a read hands back.
std::string LongFile() {
  std::string file = "[Position]\nLeft=1\n[Long]\nValue=" + std::string(3000, 'v') + "\n";
  for (int i = 0; i < 2000; ++i) file += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTextTest,
    ::testing::Values(
        SaveCase{"NoFile",
                 std::nullopt,
                 {{"Position", "Left", std::int32_t{0}},
                  {"Position", "Snap", false},
                  {"CommPort", "PortNo", std::string("COM1")},
                  {"Color", "Color_Grid", std::int32_t{128}}}},
        SaveCase{"EmptyFile", "", {{"Position", "Top", std::int32_t{-5}}}},
        SaveCase{"ForeignLinesAroundTheKeys",
                 "; written by hand\norphan = 1\n\n[Position]\n  Left =  12  \n# keep me\n"
                 "Unknown_Key=\"quoted\"\nTop=4\n\n[Extra Section]\nWhatever=x=y\n"
                 "just some words\n\n",
                 {{"Position", "Left", std::int32_t{99}},
                  {"Position", "Snap", true},
                  {"Color", "Color_Grid", std::int32_t{128}},
                  {"Extra Section", "whatever", std::string("z")}}},
        SaveCase{"ByteOrderMarkCrLfAndACrOfTheLineItself",
                 "\xEF\xBB\xBF[position]\r\nLEFT = 0x10 \r\n[A]\r\nx=1\r\r\n[Color\r\n",
                 {{"Position", "Left", std::int32_t{3}},
                  {"A", "y", std::string("2")},
                  {"Color", "Color_Body", std::int32_t{10082779}}}},
        SaveCase{"LastLineWithoutLineEnd",
                 "[A]\nx=1\n[Position]\nLeft=5",
                 {{"Position", "Top", std::int32_t{3}}, {"B", "z", std::string("")}}},
        SaveCase{"TextsWithLineBreaksAndTheSameValueAgain",
                 "[CommPort]\nPortNo=COM1\nBaud=57600\n",
                 {{"CommPort", "PortNo", std::string("a\r\nb\nc\rd\n")},
                  {"CommPort", "Baud", std::string("57600")},
                  {"CommPort", "Baud", std::string("57600")}}},
        SaveCase{"IntegerExtremes",
                 "[Color]\nColor_Grid=$FF\n",
                 {{"Color", "Color_Grid", std::numeric_limits<std::int32_t>::min()},
                  {"Color", "Color_Screen", std::numeric_limits<std::int32_t>::max()},
                  {"Color", "Color_Knob", static_cast<std::int32_t>(0xFF000080u)}}},
        SaveCase{"LongFile",
                 LongFile(),
                 {{"Long", "Value", std::string("short")}, {"Long", "Key1999", std::int32_t{7}}}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.Name; });

}  // namespace
