// SPDX-License-Identifier: GPL-3.0-or-later
// --play FILE: the recording to play in place of the port, taken as a file name like --record.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/platform/CommandLine.h"

using app::platform::ParseCommandLine;

namespace {

TEST(PlayCommandLine, TakesAFileNameAndNamesAMissingOrBadOne) {
  struct Row {
    std::vector<std::string_view> Args;
    std::optional<std::string> PlayFile;
    std::string Error;
  };
  const Row rows[] = {
      {{"--play", "bench.krec"}, "bench.krec", ""},
      {{"--play=/tmp/a b.krec", "--port", "pts/3"}, "/tmp/a b.krec", ""},
      {{"--play", "one.krec", "--play", "two.krec"}, "two.krec", ""},
      {{"--play"}, std::nullopt, "--play needs a value"},
      {{"--play="}, std::nullopt, "--play needs a file name, not ''"},
      {{"--play", "a\nb"}, std::nullopt, "--play needs a file name, not "},
  };
  for (const Row& row : rows) {
    const auto parsed = ParseCommandLine(row.Args);
    EXPECT_EQ(parsed.Error.substr(0, row.Error.size()), row.Error) << row.Args.front();
    EXPECT_EQ(parsed.Error.empty(), row.Error.empty()) << parsed.Error;
    if (row.Error.empty()) {
      EXPECT_EQ(parsed.Options.PlayFile, row.PlayFile);
      EXPECT_FALSE(parsed.Options.RecordFile);
    }
  }
}

}  // namespace
