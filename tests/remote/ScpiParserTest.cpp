// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/ScpiParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using remote::Parameter;
using remote::ParsedLine;
using remote::ParseLine;

namespace {

// A line's commands in one text: "*" or ":" as typed, words with suffixes, "?" for a query, and
// the parameters as N(value unit), W(word) or S(string); "!-102" for the fault that ended it.
std::string Describe(const ParsedLine& line) {
  std::string text;
  for (const auto& command : line.Commands) {
    if (!text.empty()) text += " | ";
    text += command.Common ? "*" : command.Absolute ? ":" : "";
    for (std::size_t i = 0; i < command.Header.size(); ++i) {
      if (i > 0) text += ':';
      text += command.Header[i].Name;
      if (command.Header[i].Suffix >= 0) text += std::to_string(command.Header[i].Suffix);
    }
    if (command.Query) text += '?';
    for (const Parameter& p : command.Parameters) {
      char number[40];
      std::snprintf(number, sizeof number, "%g", p.Number);
      switch (p.Type) {
        case Parameter::Kind::Number:
          text += " N(" + std::string(number) + p.Unit + ")";
          break;
        case Parameter::Kind::Word:
          text += " W(" + p.Text + ")";
          break;
        case Parameter::Kind::String:
          text += " S(" + p.Text + ")";
          break;
      }
    }
  }
  if (line.Error != 0) text += (text.empty() ? "!" : " !") + std::to_string(line.Error);
  return text;
}

struct LineCase {
  const char* What;
  const char* Line;
  const char* Expected;
};

class ScpiParserTest : public testing::TestWithParam<LineCase> {};

TEST_P(ScpiParserTest, ReadsTheLineIntoItsCommands) {
  EXPECT_EQ(Describe(ParseLine(GetParam().Line)), GetParam().Expected) << GetParam().Line;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, ScpiParserTest, testing::Values(
    LineCase{"common query",          "*idn?",                      "*IDN?"},
    LineCase{"words in any case",     "Tim:Div?",                   "TIM:DIV?"},
    LineCase{"suffix apart",          "ch2:rang 0.5",               "CH2:RANG N(0.5)"},
    LineCase{"absolute header",       ":TRIG:SOUR CH2",             ":TRIG:SOUR W(CH2)"},
    LineCase{"chain with blanks",     " HOLD ON ; PILE? ;;MAG 1 ",  "HOLD W(ON) | PILE? | MAG N(1)"},
    LineCase{"exponent",              "TIM:DIV 2E-3",               "TIM:DIV N(0.002)"},
    LineCase{"signed exponent",       "X -1.5e+2",                  "X N(-150)"},
    LineCase{"milli and unit",        "TIM:DIV 2ms",                "TIM:DIV N(0.002S)"},
    LineCase{"the panel's text",      "TIM:DIV   2 mS",             "TIM:DIV N(0.002S)"},
    LineCase{"micro",                 "TIM:DIV 500 uS",             "TIM:DIV N(0.0005S)"},
    LineCase{"millivolts",            "CH1:RANG 500mV",             "CH1:RANG N(0.5V)"},
    LineCase{"mega is MA",            "X 2MAHZ",                    "X N(2e+06HZ)"},
    LineCase{"multiplier alone",      "X 20m",                      "X N(0.02)"},
    LineCase{"E begins a suffix",     "X 1e",                       "!-131"},
    LineCase{"slope as the panel's",  "TRIG:SLOP (-)Fall",          "TRIG:SLOP W((-)FALL)"},
    LineCase{"parameters",            "A 1, two ,'x'",              "A N(1) W(TWO) S(x)"},
    LineCase{"doubled quote",         "SYST:PORT \"a\"\"b\"",       "SYST:PORT S(a\"b)"},
    LineCase{"cr before the end",     "*IDN?\r",                    "*IDN?"},
    LineCase{"empty line",            "",                           ""},
    // Faults end the line; the commands before them stay.
    LineCase{"open string",           "A 1;SYST:PORT \"ttyS0",      "A N(1) !-151"},
    LineCase{"unknown suffix",        "TIM:DIV 2 parsecs",          "!-131"},
    LineCase{"no separator",          "HOLD,ON",                    "!-103"},
    LineCase{"two colons",            "TRIG::SOUR CH1",             "!-102"},
    LineCase{"dangling comma",        "A 1,",                       "!-102"},
    LineCase{"bare sign",             "A -",                        "!-120"},
    LineCase{"too big a number",      "A 1e999",                    "!-120"},
    LineCase{"not a parameter",       "A #5",                       "!-104"},
    LineCase{"word too long",         "ABCDEFGHIJKLMN?",            "!-112"},
    LineCase{"control byte",          "HOLD\x01ON",                 "!-103"},
    LineCase{"too many parameters",   "A 1,2,3,4,5,6,7,8,9",        "!-108"}),
    [](const testing::TestParamInfo<LineCase>& info) {
      std::string name;
      for (const char* c = info.param.What; *c; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });
// clang-format on

}  // namespace
