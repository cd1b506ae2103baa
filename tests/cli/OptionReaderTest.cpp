// SPDX-License-Identifier: GPL-3.0-or-later
// The shared command-line loop over a program of two flags and two options with a value, whose
// Apply refuses the value "bad": what reaches the program, in which order, and the first fault.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/OptionReader.h"

namespace {

using Applied = std::vector<std::pair<std::string, std::string>>;

struct ReadCase {
  const char* Name;
  std::vector<std::string_view> Args;
  bool TellsArgumentsFromOptions;
  std::vector<std::string> Flags;  ///< the flags set, in order
  Applied Values;                  ///< the options applied with their values, in order
  std::string Fault;
};

void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.Name;
}

class OptionReaderTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(OptionReaderTest, HandsEachOptionOverInOrderAndStopsAtTheFirstFault) {
  const ReadCase& row = GetParam();
  std::vector<std::string> flags;
  Applied values;
  const cli::OptionHandlers handlers{
      .SetFlag =
          [&flags](std::string_view name) {
            if (name != "-f" && name != "--flag") return false;
            flags.emplace_back(name);
            return true;
          },
      .TakesValue = [](std::string_view name) { return name == "--name" || name == "--n"; },
      .Apply = [&values](std::string_view name, std::string_view value) -> std::string {
        values.emplace_back(name, value);
        if (value == "bad") return std::string(name) + " refuses " + cli::Quoted(value);
        return {};
      },
      .TellsArgumentsFromOptions = row.TellsArgumentsFromOptions,
  };
  EXPECT_EQ(cli::ReadOptions(row.Args, handlers), row.Fault);
  EXPECT_EQ(flags, row.Flags);
  EXPECT_EQ(values, row.Values);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionReaderTest,
    ::testing::Values(
        ReadCase{"Nothing", {}, false, {}, {}, ""},
        ReadCase{"FlagsAndValuesMixed",
                 {"-f", "--name", "x", "--flag", "--n=y"},
                 false,
                 {"-f", "--flag"},
                 {{"--name", "x"}, {"--n", "y"}},
                 ""},
        ReadCase{"RepeatedOptionAppliedEachTime",
                 {"--name", "a", "--name=b"},
                 false,
                 {},
                 {{"--name", "a"}, {"--name", "b"}},
                 ""},
        ReadCase{"EqualsInsideTheValueStays", {"--name=a=b"}, false, {}, {{"--name", "a=b"}}, ""},
        ReadCase{
            "EmptyValueAfterEqualsGoesToTheProgram", {"--name="}, false, {}, {{"--name", ""}}, ""},
        ReadCase{"NextArgumentIsTheValueWhateverItBeginsWith",
                 {"--name", "--flag", "--n", "-5"},
                 false,
                 {},
                 {{"--name", "--flag"}, {"--n", "-5"}},
                 ""},
        ReadCase{"FlagTakesNoValue", {"--flag=yes"}, false, {}, {}, "unknown option '--flag'"},
        ReadCase{"SingleDashIsNotSplitAtEquals", {"-n=x"}, false, {}, {}, "unknown option '-n=x'"},
        ReadCase{
            "ValueMissingAtTheEnd", {"-f", "--name"}, false, {"-f"}, {}, "--name needs a value"},
        ReadCase{"UnknownOptionStopsBeforeWhatFollows",
                 {"--speed", "9600", "--name", "x"},
                 false,
                 {},
                 {},
                 "unknown option '--speed'"},
        ReadCase{"ArgumentAsAnUnknownOption", {"pts/3"}, false, {}, {}, "unknown option 'pts/3'"},
        ReadCase{"ArgumentToldApart", {"pts/3"}, true, {}, {}, "unexpected argument 'pts/3'"},
        ReadCase{"DashedNameStaysAnOptionWhenArgumentsAreToldApart",
                 {"-x"},
                 true,
                 {},
                 {},
                 "unknown option '-x'"},
        ReadCase{"ProgramsFaultEndsTheLine",
                 {"--name", "bad", "--flag", "--bogus"},
                 false,
                 {},
                 {{"--name", "bad"}},
                 "--name refuses 'bad'"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
