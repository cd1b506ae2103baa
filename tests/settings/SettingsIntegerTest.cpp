// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "settings/SettingsInteger.h"

using namespace settings;

namespace {

// Runs a table of texts through ParseSettingsInteger and checks whether each is taken as a 32-bit
// number, and as which one. One parameterized test body serves the whole table, so a new form
// needs only a new row. These two limits serve the rows at the edges of the range.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct IntegerCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters GoogleTest accepts there.
  const char* Name;
  std::string Text;
  std::optional<std::int32_t> Expected;  ///< nothing: no number
};

class SettingsIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(SettingsIntegerTest, ReadsTheNumberOrRefusesIt) {
  const IntegerCase& row = GetParam();
  // No row expects this start value, so a parser that reports success without storing a number
  // fails the comparison below.
  std::int32_t value = 12345;
  const bool parsed = ParseSettingsInteger(row.Text, value);
  // Stops here on a mismatch, with the text quoted so that blanks and an empty text show up in the
  // message.
  ASSERT_EQ(parsed, row.Expected.has_value()) << '"' << row.Text << '"';
  // Tests for presence, not for a nonzero number: the row expecting 0 is compared too. After a
  // refusal, the content of value is left unchecked.
  if (row.Expected) {
    EXPECT_EQ(value, *row.Expected);
  }
}

// Decimal is bounded by value, hex by 32 bits: 2147483648 is refused, while 0x80000000, the same
// magnitude, is read as a bit pattern and gives 2147483648 - 4294967296 = -2147483648. Leading
// zeros do not count towards either bound.
INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsIntegerTest,
    ::testing::Values(IntegerCase{"Decimal", "65280", 65280}, IntegerCase{"Zero", "0", 0},
                      IntegerCase{"PlusSign", "+7", 7}, IntegerCase{"MinusSign", "-30", -30},
                      IntegerCase{"LeadingZeros", "0000000000000000042", 42},
                      IntegerCase{"BlanksAround", " \t42 \t", 42},
                      IntegerCase{"HexLowerPrefix", "0x00FF00", 65280},
                      IntegerCase{"HexUpperPrefixLowerDigits", "0X00ff00", 65280},
                      IntegerCase{"HexDollar", "$FF00", 65280},
                      IntegerCase{"HexLeadingZeros", "0x0000000000000080", 128},
                      IntegerCase{"LargestInt", "2147483647", kMax},
                      IntegerCase{"SmallestInt", "-2147483648", kMin},
                      IntegerCase{"HexLargestPositive", "0x7FFFFFFF", kMax},
                      IntegerCase{"HexHighBitWraps", "0x80000000", kMin},
                      IntegerCase{"HexAllOnesIsMinusOne", "0xFFFFFFFF", -1},
                      IntegerCase{"OneAboveLargestInt", "2147483648", std::nullopt},
                      IntegerCase{"OneBelowSmallestInt", "-2147483649", std::nullopt},
                      IntegerCase{"TwoToThe32", "4294967296", std::nullopt},
                      IntegerCase{"ElevenNines", "99999999999", std::nullopt},
                      IntegerCase{"HexBeyond32Bits", "0x100000000", std::nullopt},
                      IntegerCase{"HexPrefixAlone", "0x", std::nullopt},
                      IntegerCase{"DollarAlone", "$", std::nullopt},
                      IntegerCase{"HexBadDigit", "0x12G4", std::nullopt},
                      IntegerCase{"SignedHex", "-0x10", std::nullopt},
                      IntegerCase{"TrailingText", "12abc", std::nullopt},
                      IntegerCase{"Word", "yes", std::nullopt},
                      IntegerCase{"Empty", "", std::nullopt},
                      IntegerCase{"SignAlone", "-", std::nullopt},
                      IntegerCase{"BlankAfterSign", "- 5", std::nullopt},
                      IntegerCase{"DecimalPoint", "1.5", std::nullopt}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return info.param.Name; });

}  // namespace
