// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/screen/MenuHooks.h"

using app::screen::SuffixOfFileType;

TEST(FileTypeSuffixTest, ATypeNamingOneSuffixGivesItAndAnyOtherNone) {
  const struct {
    const char* type;
    const char* suffix;
  } cases[] = {
      {"CSV files (*.csv)", "csv"},
      {"sigrok sessions (*.sr)", "sr"},
      {"WAV files, 16-bit stereo (*.wav)", "wav"},
      {"KARU recordings (*.krec)", "krec"},
      {"Images (*.png *.xpm)", ""},  // two suffixes: none is the type's
      {"All files (*)", ""},
      {"Anything", ""},
      {"", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SuffixOfFileType(QString::fromUtf8(row.type)), QString::fromUtf8(row.suffix))
        << row.type;
  }
}
