// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of commands as a client sends it, read into its parts: "TIM:DIV 2ms;:CH1:RANG?" is two
// commands. Headers are matched later; here they are only cut into their words.

#include <string>
#include <string_view>
#include <vector>

namespace remote {

/// One word of a header: "CH1" is the mnemonic "CH" with the suffix 1.
struct Mnemonic {
  std::string Name;  ///< upper case, without its trailing digits
  int Suffix = -1;   ///< the trailing number, -1 when there is none
};

struct Parameter {
  enum class Kind { Number, Word, String };
  Kind Type = Kind::Word;
  double Number = 0;  ///< for Number: the value with its multiplier applied ("2ms" is 0.002)
  std::string Unit;   ///< for Number: the unit after the multiplier, upper case ("S", "V", "")
  std::string Text;   ///< for Word: upper case; for String: the text between the quotes
};

struct ParsedCommand {
  bool Common = false;    ///< "*IDN?": a common command, outside every subsystem
  bool Absolute = false;  ///< a leading ':' starts the header at the root
  bool Query = false;
  std::vector<Mnemonic> Header;
  std::vector<Parameter> Parameters;
};

struct ParsedLine {
  /// The commands before the first fault, in their order; they run.
  std::vector<ParsedCommand> Commands;
  int Error = 0;       ///< the fault's number (-102 syntax error, ...), 0 when the line was good
  std::string Detail;  ///< what was wrong, for the error queue
};

/// The longest header word and the most parameters a command may have: longer means a fault.
constexpr std::size_t kMaxMnemonicLength = 12;
constexpr std::size_t kMaxParameters = 8;

/// Reads a line (without its line end). Blanks are allowed around every part; an empty command
/// between two ';' is skipped. The first fault ends the line: the commands after it are dropped.
ParsedLine ParseLine(std::string_view line);

}  // namespace remote
